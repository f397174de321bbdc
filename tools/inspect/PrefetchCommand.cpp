// korvane-inspect prefetch FILE: a prefetch file's header (version, compression, executable,
// hash, run count, every stored run time), then one line per volume and per file name.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Inspect.h"
#include "formats/common/FileTimeText.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"
#include "support/Text.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
std::string quoted(const std::u16string& text) { return quoted(toUtf8(text)); }
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "\"0x%08x\"", value);
  return text;
}
std::string timeText(FileTime time) { return time == 0 ? "null" : quoted(fileTimeIso(time)); }

int fail(const std::string& file, const char* message) {
  std::fprintf(stderr, "korvane-inspect prefetch: %s: %s\n", file.c_str(), message);
  return 1;
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect prefetch FILE\n", stderr);
    return 1;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return fail(args[0], "cannot open the file");
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ByteView raw(bytes.data(), bytes.size());

  const auto mam = prefetch::readMamHeader(raw);
  const auto data = prefetch::uncompressedPrefetch(raw);
  if (!data) return fail(args[0], "the compressed data (MAM, Xpress Huffman) is damaged");
  const ByteView view(data->data(), data->size());
  if (view.size() <= prefetch::prefetchHeaderSize) return fail(args[0], "too short for a prefetch file (104 bytes or fewer)");
  const auto file = prefetch::readPrefetchFile(view);
  if (!file) return fail(args[0], "not a prefetch file (no SCCA signature at offset 4)");

  std::string line = "{\"record\":\"prefetch\",\"file\":" + quoted(args[0]) + ",\"version\":" + std::to_string(file->version) +
                     ",\"compressed\":" + (mam ? "true" : "false");
  if (mam) line += ",\"uncompressed_size\":" + std::to_string(mam->uncompressedSize);
  line += ",\"executable\":" + quoted(file->executableName) + ",\"hash\":" + hex(file->hash) + ",\"run_count\":" +
          (file->runCount ? std::to_string(*file->runCount) : std::string("null")) + ",\"last_run_times\":[";
  for (std::size_t i = 0; i < file->runTimes.size(); ++i) line += std::string(i ? "," : "") + timeText(file->runTimes[i]);
  line += "],\"volumes\":" + std::to_string(file->volumes.size()) + ",\"file_names\":" +
          std::to_string(file->fileNames.size()) + "}";
  std::puts(line.c_str());

  for (std::size_t i = 0; i < file->volumes.size(); ++i) {
    const auto& volume = file->volumes[i];
    std::puts(("{\"record\":\"volume\",\"index\":" + std::to_string(i) + ",\"device_path\":" + quoted(volume.devicePath) +
               ",\"serial\":" + hex(volume.serialNumber) + ",\"creation_time\":" + timeText(volume.creationTime) + "}")
                  .c_str());
  }
  for (std::size_t i = 0; i < file->fileNames.size(); ++i)
    std::puts(("{\"record\":\"file\",\"index\":" + std::to_string(i) + ",\"name\":" + quoted(file->fileNames[i]) + "}").c_str());
  return 0;
}

const Registration registration{Command{"prefetch", "prefetch FILE", run}};

}  // namespace
}  // namespace korvane::inspect
