#pragma once
// Xpress Huffman decompression on Windows: ntdll's RtlDecompressBufferEx (Windows 8 and later),
// bound at run time on first use; where ntdll lacks it or does not support the format (Windows 7,
// Wine), the project's own decoder.

#include "platform/Decompressor.h"

namespace korvane::platform::win32 {

class Win32Decompressor final : public Decompressor {
 public:
  bool decompressXpressHuffman(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                               std::size_t& written) override;

  // Whether the last call was answered by ntdll (false: by the project's decoder).
  bool lastAnsweredBySystem() const { return lastBySystem_; }

 private:
  void bind();

  bool bound_ = false;
  void* workSpaceSize_ = nullptr;   // RtlGetCompressionWorkSpaceSize
  void* decompressEx_ = nullptr;    // RtlDecompressBufferEx
  bool lastBySystem_ = false;
};

}  // namespace korvane::platform::win32
