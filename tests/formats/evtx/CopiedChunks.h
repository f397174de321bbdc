#pragma once
// A file's chunks handed to an EvtxReader one at a time from a copy, as a file read a chunk at a
// time gives them; a read error at slot `failAt`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/evtx/Reader.h"

namespace korvane::formats::evtx {

class CopiedChunks final : public ChunkSource {
 public:
  explicit CopiedChunks(const std::vector<std::uint8_t>& file, std::uint32_t failAt = ~0u)
      : file_(file), failAt_(failAt) {}

  std::optional<ByteView> chunk(std::uint32_t slot) override {
    if (slot == failAt_) return std::nullopt;
    const std::size_t offset = kFileHeaderBlockSize + std::size_t{slot} * kChunkSize;
    const std::size_t length = offset < file_.size() ? std::min(kChunkSize, file_.size() - offset) : 0;
    copy_.assign(file_.data() + offset, file_.data() + offset + length);
    return ByteView(copy_.data(), copy_.size());
  }

  // A reader of the file through this source (the header block from the file itself).
  EvtxReader reader(bool verifyChecksums = false) {
    return EvtxReader(ByteView(file_.data(), std::min(file_.size(), kFileHeaderBlockSize)), file_.size(), *this,
                      verifyChecksums);
  }

 private:
  const std::vector<std::uint8_t>& file_;
  std::uint32_t failAt_;
  std::vector<std::uint8_t> copy_;
};

}  // namespace korvane::formats::evtx
