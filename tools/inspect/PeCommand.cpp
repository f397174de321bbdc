// korvane-inspect pe FILE: a PE file's headers and its version resource as GetFileVersionInfoW
// and VerQueryValueW answer it: the fixed file information, the translations and every string.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/pe/PeHeaders.h"
#include "formats/pe/VersionInfo.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// Each 32-bit half holds two 16-bit parts, high then low. ms 0x000A0000 and ls 0x4A610001 give
// "10.0.19041.1". The quotes are included, so the result is a JSON string.
std::string versionText(std::uint32_t ms, std::uint32_t ls) {
  return std::string("\"") + std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF) + "\"";
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect pe FILE\n", stderr);
    return 1;
  }
  const auto contents = readFile(args[0]);
  if (!contents) {
    std::fprintf(stderr, "korvane-inspect pe: %s: cannot open the file\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t>& bytes = *contents;
  const ByteView file(bytes.data(), bytes.size());
  const auto headers = pe::readPeHeaders(file);
  if (!headers) {
    std::fprintf(stderr, "korvane-inspect pe: %s: not a PE file (no MZ and PE headers)\n", args[0].c_str());
    return 1;
  }
  // The version resource is looked up in the whole file, independently of the headers just read.
  const auto block = pe::findVersionInfo(file);
  std::puts(("{\"record\":\"pe\",\"file\":" + jsonQuoted(args[0]) + ",\"machine\":" + jsonHex(headers->machine, 4) +
             ",\"format\":" + (headers->pe32Plus ? "\"PE32+\"" : "\"PE32\"") +
             ",\"sections\":" + std::to_string(headers->sections.size()) +
             ",\"version_resource\":" + (block ? std::to_string(block->size()) : std::string("null")) + "}")
                .c_str());
  // A file with no version resource gets only the pe line, with "version_resource": null, and
  // succeeds.
  if (!block) return 0;

  // The root query "\\" returns the fixed file information; if it is absent or unreadable, that
  // record is left out without an error.
  if (const auto fixed = pe::queryVersionValue(*block, u"\\")) {
    if (const auto info = pe::readFixedFileInfo(fixed->bytes))
      std::puts(
          ("{\"record\":\"fixed_file_info\",\"file_version\":" + versionText(info->fileVersionMS, info->fileVersionLS) +
           ",\"product_version\":" + versionText(info->productVersionMS, info->productVersionLS) +
           ",\"flags\":" + jsonHex(info->fileFlags & info->fileFlagsMask) + ",\"os\":" + jsonHex(info->fileOS) +
           ",\"type\":" + std::to_string(info->fileType) + ",\"subtype\":" + std::to_string(info->fileSubtype) + "}")
              .c_str());
  }
  if (const auto translation = pe::queryVersionValue(*block, u"\\VarFileInfo\\Translation")) {
    for (const auto& pair : pe::readTranslations(translation->bytes)) {
      char table[16];
      // Language and code page each become four uppercase hex digits, so 0x0409 and 0x04B0 give
      // "040904B0", the form of the string-table names in the string records.
      std::snprintf(table, sizeof table, "%4.4X%4.4X", pair.language, pair.codePage);
      std::puts(("{\"record\":\"translation\",\"language\":" + jsonHex(pair.language, 4) +
                 ",\"code_page\":" + jsonHex(pair.codePage, 4) + ",\"table\":\"" + table + "\"}")
                    .c_str());
    }
  }
  // Each string is printed with the name of its table, so strings from several translations stay
  // apart.
  for (const auto& string : pe::listVersionStrings(*block))
    std::puts(("{\"record\":\"string\",\"table\":" + jsonQuoted(string.table) + ",\"name\":" + jsonQuoted(string.name) +
               ",\"value\":" + jsonQuoted(string.value) + "}")
                  .c_str());
  return 0;
}

const Registration registration{Command{"pe", "pe FILE", run}};

}  // namespace
}  // namespace korvane::inspect
