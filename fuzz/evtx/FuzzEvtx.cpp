// EVTX from arbitrary bytes: every record of the file as given, and of the bytes taken as the
// chunks after a file header (with the chunk signature in place, so that the fuzzer spends its
// time on records and binary XML), through both views. The event XML rendered from template
// plans must be the token-by-token walk's, whole or damaged; anything else stops the fuzzer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/evtx/ClassicView.h"
#include "formats/evtx/Reader.h"
#include "formats/evtx/XmlRendering.h"

using namespace korvane::formats;

namespace {

void readAll(ByteView file) {
  evtx::EvtxReader reader(file, true);
  std::u16string xml;
  evtx::TextBuffer walked;
  evtx::EventFields fields;
  while (reader.next()) {
    xml.clear();
    const bool rendered = reader.renderXml(xml);
    walked.clear();
    evtx::XmlWriter walker(walked);
    if (reader.expand(walker) != rendered || walked.view() != std::u16string_view(xml)) __builtin_trap();
    if (reader.readFields(fields)) {
      (void)evtx::classicEventId(fields);
      (void)evtx::classicEventType(fields);
      (void)fields.stringList(evtx::kMaxClassicStrings);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readAll(ByteView(data, size));
  std::vector<std::uint8_t> file(evtx::kFileHeaderBlockSize, 0);
  std::memcpy(file.data(), "ElfFile", 8);
  file.insert(file.end(), data, data + size);
  for (std::size_t at = evtx::kFileHeaderBlockSize; at + 8 <= file.size(); at += evtx::kChunkSize)
    std::memcpy(file.data() + at, "ElfChnk", 8);
  readAll(ByteView(file.data(), file.size()));
  return 0;
}
