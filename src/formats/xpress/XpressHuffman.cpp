#include "formats/xpress/XpressHuffman.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/xpress/DecodingTable.h"

namespace korvane::formats::xpress {
namespace {

// The block's bit stream. `bits` holds the next 16 + `extra` bits, most significant first; a
// word is fetched as soon as fewer than 16 remain, and the stored length bytes lie at `position`,
// right after the last word fetched. That fetching order is part of the format: the writer puts
// the length bytes exactly where a reader that fetches this way finds them.
class BitStream {
 public:
  BitStream(std::span<const std::uint8_t> input, std::size_t position) : input_(input), position_(position) {
    bits_ = (word(position_) << 16) | word(position_ + 2);
    position_ += 4;
  }

  std::uint32_t peek() const { return bits_; }
  // The next `count` bits (0 to 16) as a number.
  std::uint32_t take(unsigned count) {
    const auto value = static_cast<std::uint32_t>(std::uint64_t{bits_} >> (32 - count));
    skip(count);
    return value;
  }
  void skip(unsigned count) {
    bits_ <<= count;
    extra_ -= static_cast<int>(count);
    if (extra_ < 0) {
      bits_ |= word(position_) << -extra_;
      extra_ += 16;
      position_ += 2;
    }
  }

  // A stored byte or 16-bit word between the stream's words; false when the input has ended.
  bool readByte(std::uint32_t& value) {
    if (position_ >= input_.size()) return false;
    value = input_[position_++];
    return true;
  }
  bool readWord(std::uint32_t& value) {
    if (position_ + 2 > input_.size()) return false;
    value = word(position_);
    position_ += 2;
    return true;
  }

  // Where the next block starts.
  std::size_t position() const { return position_; }
  bool inputExhausted() const { return position_ >= input_.size(); }
  // False when bits were used that lie past the end of the input (a word that does not fit
  // wholly is read as zero). Such words are always the last fetched, so the used bits are real
  // exactly when the unused bits still cover them.
  bool usedOnlyRealInput() const { return std::uint64_t{missingWords_} * 16 <= static_cast<std::uint64_t>(16 + extra_); }

 private:
  std::uint32_t word(std::size_t at) {
    if (at + 2 > input_.size()) {
      ++missingWords_;
      return 0;
    }
    return input_[at] | (std::uint32_t{input_[at + 1]} << 8);
  }

  std::span<const std::uint8_t> input_;
  std::size_t position_;
  std::uint32_t bits_ = 0;
  int extra_ = 16;
  std::uint32_t missingWords_ = 0;
};

void copyMatch(std::uint8_t* out, std::size_t position, std::size_t offset, std::size_t length, std::size_t room) {
  std::uint8_t* destination = out + position;
  const std::uint8_t* source = destination - offset;
  if (offset >= 8 && room - length >= 8) {
    // Whole 8-byte steps: each step reads bytes written before it, and the overshoot stays
    // inside the output.
    for (std::size_t i = 0; i < length; i += 8) std::memcpy(destination + i, source + i, 8);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) destination[i] = source[i];
}

}  // namespace

DecodeResult decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  DecodeResult result;
  auto table = std::make_unique<DecodingTable>();
  std::uint8_t* out = output.data();
  const std::size_t outSize = output.size();
  std::size_t outPos = 0;
  std::size_t inPos = 0;

  auto fail = [&](DecodeStatus status) {
    result.status = status;
    result.written = outPos;
    return result;
  };

  while (outPos < outSize) {
    if (inPos > input.size() || input.size() - inPos < lengthTableBytes) return fail(DecodeStatus::truncated);
    if (!table->build(std::span<const std::uint8_t, lengthTableBytes>(input.data() + inPos, lengthTableBytes)))
      return fail(DecodeStatus::badLengthTable);
    BitStream stream(input, inPos + lengthTableBytes);
    const std::size_t blockEnd = outPos + std::min(blockOutputSize, outSize - outPos);

    while (outPos < blockEnd) {
      unsigned codeLength;
      unsigned symbol = table->decode(stream.peek(), codeLength);
      stream.skip(codeLength);
      if (symbol < 256) {
        out[outPos++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      if (symbol == 256 && stream.inputExhausted()) {
        // The end-of-data symbol: the data ends before the output is full.
        if (!stream.usedOnlyRealInput()) return fail(DecodeStatus::truncated);
        result.written = outPos;
        return result;
      }
      symbol -= 256;
      std::uint32_t length = symbol & 15;
      const unsigned offsetBits = symbol >> 4;
      if (length == 15) {
        if (!stream.readByte(length)) return fail(DecodeStatus::truncated);
        if (length == 255) {
          if (!stream.readWord(length)) return fail(DecodeStatus::truncated);
          if (length < 15) return fail(DecodeStatus::badMatch);
          length -= 15;
        }
        length += 15;
      }
      length += 3;
      const std::size_t offset = stream.take(offsetBits) + (std::size_t{1} << offsetBits);
      if (offset > outPos) return fail(DecodeStatus::badMatch);
      const std::size_t room = outSize - outPos;
      const std::size_t copied = std::min<std::size_t>(length, room);
      copyMatch(out, outPos, offset, copied, room);
      outPos += copied;
    }
    if (outPos >= outSize && !stream.usedOnlyRealInput()) return fail(DecodeStatus::truncated);
    inPos = stream.position();
  }
  result.written = outPos;
  return result;
}

std::uint64_t maxDecodedSize(std::uint64_t inputSize) {
  // Every block takes at least its 256 length bytes, and makes at most one block of output
  // plus the overshoot of one longest match (65535 + 3 bytes).
  const std::uint64_t blocks = (inputSize + lengthTableBytes - 1) / lengthTableBytes;
  return blocks * (blockOutputSize + 65538);
}

}  // namespace korvane::formats::xpress
