/*
 * Encodes data in the Xpress Huffman format. xpressCompress walks the input in 64 KiB blocks. At
 * each position it asks MatchFinder for the longest earlier match, falls back to a literal, and
 * inserts every consumed position into the hash chains so later blocks can match back across block
 * edges. writeBlock counts the symbols of a block's tokens, gets code lengths from codeLengths,
 * assigns canonical codes, and writes the 256-byte table of 4-bit lengths and then the symbols
 * through BitWriter. mamCompress prefixes the result with a small header.
 */
#include "testlib/XpressEncoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>

namespace korvane::testing {
namespace {

constexpr std::size_t kBlock = 65536;
// Symbols 0-255 are literals and 256-511 are matches, each carrying 4 bits of offset high bit and
// 4 bits of length code.
constexpr unsigned kSymbols = 512;
constexpr unsigned kMaxLength = 15;
constexpr std::size_t kMinMatch = 3;
// The longest match the 16-bit extra length field can express, plus the minimum of 3.
constexpr std::size_t kMaxMatch = 65535 + 3;
constexpr std::size_t kMaxOffset = 65535;

struct Token {
  std::uint32_t length = 0;  // 0 for a literal
  std::uint32_t value = 0;   // the literal byte, or the match offset
};

// Answers floor(log2(value)), for example 300 gives 8; both 0 and 1 give 0.
unsigned highBit(std::uint32_t value) {
  unsigned bit = 0;
  while (value >>= 1) ++bit;
  return bit;
}

// Length codes 0-14 are exact and 15 means more follows in extra bytes: length 20 at offset 300
// gives min(17,15)=15 and highBit 8, so the symbol is 256+128+15=399.
unsigned matchSymbol(const Token& token) {
  const std::uint32_t lengthCode = std::min<std::uint32_t>(token.length - kMinMatch, 15);
  return 256 + (highBit(token.value) << 4) + lengthCode;
}

// Huffman code lengths for `freq`, limited to 15 bits by flattening the frequencies until the
// tree is shallow enough. Always gives at least two symbols a code so the code is complete.
std::array<std::uint8_t, kSymbols> codeLengths(std::array<std::uint32_t, kSymbols> freq) {
  unsigned used = 0;
  for (auto f : freq) used += f != 0;
  // With a single used symbol the tree would be one leaf of depth 0, so the lowest unused symbols
  // get weight 1; empty input uses symbols 0 and 1.
  for (unsigned s = 0; used < 2; ++s)
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  // Retries until no leaf is deeper than 15. Halving with rounding up keeps every nonzero weight
  // nonzero, so the same symbols keep codes while their weights even out.
  for (;;) {
    struct Node {
      std::uint64_t weight;
      int left, right;
    };
    std::vector<Node> nodes;
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
    std::vector<int> leafOf;
    for (unsigned s = 0; s < kSymbols; ++s)
      if (freq[s] != 0) {
        // A leaf is marked by left == -1 and carries its symbol in right.
        nodes.push_back({freq[s], -1, static_cast<int>(s)});
        heap.push({freq[s], static_cast<int>(nodes.size() - 1)});
      }
    while (heap.size() > 1) {
      const auto a = heap.top();
      heap.pop();
      const auto b = heap.top();
      heap.pop();
      nodes.push_back({a.first + b.first, a.second, b.second});
      heap.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
    }
    std::array<std::uint8_t, kSymbols> lengths{};
    bool tooLong = false;
    // The last item left in the heap is the root; the depth-first walk gives each leaf its depth
    // as its code length.
    std::vector<std::pair<int, unsigned>> stack{{heap.top().second, 0}};
    while (!stack.empty()) {
      const auto [index, depth] = stack.back();
      stack.pop_back();
      const Node& node = nodes[index];
      if (node.left < 0) {
        if (depth > kMaxLength) tooLong = true;
        lengths[node.right] = static_cast<std::uint8_t>(depth);
      } else {
        stack.push_back({node.left, depth + 1});
        stack.push_back({node.right, depth + 1});
      }
    }
    if (!tooLong) return lengths;
    for (auto& f : freq)
      if (f != 0) f = (f + 1) / 2;
  }
}

// Writes the bit stream the way the reader fetches it: two 16-bit slots are always reserved
// ahead; a finished word fills the older slot and reserves a new one at the end, and stored
// length bytes go to the end, after the reserved slots.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {
    // Both slots are reserved before any bit is written, so the first two 16-bit words exist ahead
    // of any stored length byte.
    first_ = reserve();
    second_ = reserve();
  }
  void put(std::uint32_t value, unsigned count) {
    if (count == 0) return;
    // After each flush pending_ is at most 16, and no call here puts more than 15 bits, so no
    // pending bit is lost from the 64-bit accumulator. Older bits above the pending ones are cut
    // off by the 16-bit cast.
    accumulator_ = (accumulator_ << count) | (value & ((1u << count) - 1));
    pending_ += count;
    // With 10 bits pending, putting 9 gives 19: the top 16 of them go to the older slot and 3 stay
    // pending.
    if (pending_ > 16) {
      pending_ -= 16;
      store(first_, static_cast<std::uint16_t>(accumulator_ >> pending_));
      first_ = second_;
      second_ = reserve();
    }
  }
  void putByte(std::uint8_t value) { out_.push_back(value); }
  void finish() {
    // Left-aligns the remaining bits in the older slot with zero padding; the newer slot is
    // written as zero.
    store(first_, static_cast<std::uint16_t>(accumulator_ << (16 - pending_)));
    store(second_, 0);
  }

 private:
  std::size_t reserve() {
    out_.push_back(0);
    out_.push_back(0);
    return out_.size() - 2;
  }
  void store(std::size_t at, std::uint16_t word) {
    out_[at] = static_cast<std::uint8_t>(word);
    out_[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }

  std::vector<std::uint8_t>& out_;
  std::uint64_t accumulator_ = 0;
  unsigned pending_ = 0;
  std::size_t first_ = 0, second_ = 0;
};

class MatchFinder {
 public:
  // head_ maps each 16-bit hash to the latest position inserted with it, and prev_ links each
  // position to the previous one with the same hash; -1 ends a chain.
  MatchFinder(std::span<const std::uint8_t> data, unsigned depth) : data_(data), depth_(depth), head_(1u << 16, -1), prev_(data.size(), -1) {}

  // The longest match at `pos` that ends before `limit`; length 0 when none is worth it.
  Token find(std::size_t pos, std::size_t limit) const {
    Token best;
    // No search when chains are disabled or fewer than 3 bytes remain before `limit`, so the
    // caller writes a literal.
    if (depth_ == 0 || pos + kMinMatch > limit) return best;
    // `limit` is the block end, so no match crosses into the next block.
    const std::size_t maxLength = std::min(kMaxMatch, limit - pos);
    int candidate = head_[hash(pos)];
    // Chains run from newest to oldest, so at equal length the smallest offset wins; a later
    // candidate replaces it only when strictly longer.
    for (unsigned step = 0; candidate >= 0 && step < depth_; ++step, candidate = prev_[candidate]) {
      const std::size_t offset = pos - static_cast<std::size_t>(candidate);
      // Offsets only grow along a chain, so once one is too far, all later ones are too.
      if (offset > kMaxOffset) break;
      std::size_t length = 0;
      while (length < maxLength && data_[candidate + length] == data_[pos + length]) ++length;
      if (length >= kMinMatch && length > best.length) {
        best = {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(offset)};
        if (length == maxLength) break;
      }
    }
    return best;
  }
  void insert(std::size_t pos) {
    // A position with fewer than 3 bytes after it cannot be hashed and is never linked.
    if (pos + kMinMatch > data_.size()) return;
    const auto h = hash(pos);
    prev_[pos] = head_[h];
    head_[h] = static_cast<int>(pos);
  }

 private:
  std::uint32_t hash(std::size_t pos) const {
    return ((data_[pos] << 8) ^ (data_[pos + 1] << 4) ^ data_[pos + 2] ^ (data_[pos + 2] << 11)) & 0xFFFF;
  }
  std::span<const std::uint8_t> data_;
  unsigned depth_;
  std::vector<int> head_;
  std::vector<int> prev_;
};

void writeBlock(std::vector<std::uint8_t>& out, const std::vector<Token>& tokens, bool endOfData) {
  std::array<std::uint32_t, kSymbols> freq{};
  for (const auto& token : tokens) ++freq[token.length == 0 ? token.value : matchSymbol(token)];
  if (endOfData) ++freq[256];
  const auto lengths = codeLengths(freq);

  std::array<std::uint32_t, kSymbols> codes{};
  std::array<std::uint32_t, kMaxLength + 2> count{}, next{};
  // count[0] is cleared so unused symbols do not shift the codes. With lengths 1, 2, 2 the loop
  // gives next[1]=0 and next[2]=(0+1)<<1=2, so the codes are 0, 10 and 11.
  for (auto length : lengths) ++count[length];
  count[0] = 0;
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= kMaxLength; ++length) {
    code = (code + count[length - 1]) << 1;
    next[length] = code;
  }
  // Within one length, codes rise with the symbol number.
  for (unsigned s = 0; s < kSymbols; ++s)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;

  // Symbol 2i's length goes in the low nibble and symbol 2i+1's in the high nibble.
  for (unsigned i = 0; i < kSymbols / 2; ++i) out.push_back(static_cast<std::uint8_t>(lengths[2 * i] | (lengths[2 * i + 1] << 4)));
  BitWriter bits(out);
  auto putSymbol = [&](unsigned symbol) { bits.put(codes[symbol], lengths[symbol]); };
  for (const auto& token : tokens) {
    if (token.length == 0) {
      putSymbol(token.value);
      continue;
    }
    putSymbol(matchSymbol(token));
    const std::uint32_t extra = token.length - kMinMatch;
    // Extra below 15 lives in the symbol, 15 to 269 takes one byte of extra-15, and larger takes
    // 255 then 16 bits: length 300 gives extra 297 and the bytes 255, 0x29, 0x01.
    if (extra >= 15) {
      if (extra - 15 < 255) {
        bits.putByte(static_cast<std::uint8_t>(extra - 15));
      } else {
        bits.putByte(255);
        bits.putByte(static_cast<std::uint8_t>(extra));
        bits.putByte(static_cast<std::uint8_t>(extra >> 8));
      }
    }
    // The offset's high bit is in the symbol and the bits below it follow: offset 300 puts
    // 300-256=44 in 8 bits.
    const unsigned offsetBits = highBit(token.value);
    bits.put(token.value - (1u << offsetBits), offsetBits);
  }
  if (endOfData) putSymbol(256);
  bits.finish();
}

}  // namespace

std::vector<std::uint8_t> xpressCompress(std::span<const std::uint8_t> data, const XpressEncoderOptions& options) {
  std::vector<std::uint8_t> out;
  MatchFinder finder(data, options.chainDepth);
  std::size_t pos = 0;
  // The do-while writes one block even for empty input, holding just the end-of-data symbol when
  // it is asked for.
  do {
    const std::size_t blockEnd = std::min(data.size(), pos + kBlock);
    std::vector<Token> tokens;
    while (pos < blockEnd) {
      const Token match = finder.find(pos, blockEnd);
      if (match.length == 0) {
        tokens.push_back({0, data[pos]});
        finder.insert(pos++);
        continue;
      }
      tokens.push_back(match);
      // Every covered position is inserted, so the chains hold every position that can be hashed.
      for (std::size_t i = 0; i < match.length; ++i) finder.insert(pos++);
    }
    // Only the final block gets the end-of-data symbol.
    writeBlock(out, tokens, options.endOfData && pos >= data.size());
  } while (pos < data.size());
  return out;
}

std::vector<std::uint8_t> mamCompress(std::span<const std::uint8_t> data) {
  // The signature, then the uncompressed size as 32 bits little-endian, then the Xpress data with
  // default options.
  std::vector<std::uint8_t> out = {'M', 'A', 'M', 0x04};
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  const auto compressed = xpressCompress(data);
  out.insert(out.end(), compressed.begin(), compressed.end());
  return out;
}

}  // namespace korvane::testing
