// korvane-inspect prefetch FILE: a prefetch file's header (version, compression, executable,
// hash, run count, every stored run time), then one line per volume and per file name.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// This prints the message to stderr and returns 1, so run can return the call directly.
int fail(const std::string& file, const char* message) {
  std::fprintf(stderr, "korvane-inspect prefetch: %s: %s\n", file.c_str(), message);
  return 1;
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect prefetch FILE\n", stderr);
    return 1;
  }
  const auto contents = readFile(args[0]);
  if (!contents) return fail(args[0], "cannot open the file");
  const std::vector<std::uint8_t>& bytes = *contents;
  const ByteView raw(bytes.data(), bytes.size());

  // The MAM header is read from the raw file; whether it is present alone decides "compressed".
  const auto mam = prefetch::readMamHeader(raw);
  // No value here means decompression failed; the result is what gets parsed as the prefetch file.
  const auto data = prefetch::uncompressedPrefetch(raw);
  if (!data) return fail(args[0], "the compressed data (MAM, Xpress Huffman) is damaged");
  const ByteView view(data->data(), data->size());
  // Data no longer than the prefetch header is rejected before readPrefetchFile parses it.
  if (view.size() <= prefetch::prefetchHeaderSize) return fail(args[0], "too short for a prefetch file (104 bytes or fewer)");
  const auto file = prefetch::readPrefetchFile(view);
  if (!file) return fail(args[0], "not a prefetch file (no SCCA signature at offset 4)");

  std::string line = "{\"record\":\"prefetch\",\"file\":" + jsonQuoted(args[0]) +
                     ",\"version\":" + std::to_string(file->version) + ",\"compressed\":" + (mam ? "true" : "false");
  if (mam) line += ",\"uncompressed_size\":" + std::to_string(mam->uncompressedSize);
  line += ",\"executable\":" + jsonQuoted(file->executableName) + ",\"hash\":" + jsonHex(file->hash) +
          ",\"run_count\":" + (file->runCount ? std::to_string(*file->runCount) : std::string("null")) +
          ",\"last_run_times\":[";
  // Run times are joined with commas, and zero entries become null, so two slots with the second
  // unused give [time, null].
  for (std::size_t i = 0; i < file->runTimes.size(); ++i)
    line += std::string(i ? "," : "") + jsonTime(file->runTimes[i]);
  // The header line gives the counts, and the volume and file lines that follow are indexed from 0
  // up to those counts.
  line += "],\"volumes\":" + std::to_string(file->volumes.size()) + ",\"file_names\":" +
          std::to_string(file->fileNames.size()) + "}";
  std::puts(line.c_str());

  for (std::size_t i = 0; i < file->volumes.size(); ++i) {
    const auto& volume = file->volumes[i];
    // The volume serial is printed as 8 hex digits, and a zero creation time as null.
    std::puts(("{\"record\":\"volume\",\"index\":" + std::to_string(i) +
               ",\"device_path\":" + jsonQuoted(volume.devicePath) + ",\"serial\":" + jsonHex(volume.serialNumber) +
               ",\"creation_time\":" + jsonTime(volume.creationTime) + "}")
                  .c_str());
  }
  for (std::size_t i = 0; i < file->fileNames.size(); ++i)
    std::puts(
        ("{\"record\":\"file\",\"index\":" + std::to_string(i) + ",\"name\":" + jsonQuoted(file->fileNames[i]) + "}")
            .c_str());
  return 0;
}

const Registration registration{Command{"prefetch", "prefetch FILE", run}};

}  // namespace
}  // namespace korvane::inspect
