/*
 * Decompresses Xpress Huffman data through ntdll's functions when they can be found, and through
 * the project's own decoder otherwise. The ntdll entry points are looked up once, on the first
 * call, and kept as untyped addresses that are cast to their signatures at each call.
 * lastBySystem_ records which path answered; it is set only when ntdll returned success or
 * reported corrupt data.
 */
#include "platform/win32/Win32Decompressor.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "formats/xpress/XpressHuffman.h"

namespace korvane::platform::win32 {
namespace {

constexpr USHORT compressionFormatXpressHuff = 4;
constexpr LONG statusSuccess = 0;
constexpr LONG statusBadCompressionBuffer = static_cast<LONG>(0xC0000242);

using GetCompressionWorkSpaceSizeFn = LONG(NTAPI*)(USHORT format, PULONG bufferWorkSpaceSize,
                                                   PULONG fragmentWorkSpaceSize);
using DecompressBufferExFn = LONG(NTAPI*)(USHORT format, PUCHAR uncompressed, ULONG uncompressedSize,
                                          PUCHAR compressed, ULONG compressedSize, PULONG finalUncompressedSize,
                                          PVOID workSpace);

template <typename Fn>
Fn as(void* address) {
  // Goes through a plain function pointer so that the cast from an object pointer to a function
  // pointer is accepted.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
}

bool decodeOurselves(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, std::size_t& written) {
  const auto result = formats::xpress::decompress(input, output);
  if (!result.ok()) return false;
  written = result.written;
  return true;
}

}  // namespace

void Win32Decompressor::bind() {
  // Set first, so a failed lookup is not retried on later calls.
  bound_ = true;
  // ntdll is loaded in every process; no reference is taken or released.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return;
  workSpaceSize_ = reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetCompressionWorkSpaceSize"));
  decompressEx_ = reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDecompressBufferEx"));
}

bool Win32Decompressor::decompressXpressHuffman(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                                std::size_t& written) {
  if (!bound_) bind();
  lastBySystem_ = false;
  constexpr std::size_t ulongMax = std::numeric_limits<ULONG>::max();
  // Sizes that do not fit a ULONG cannot be passed to ntdll, so they go to the project's decoder.
  if (decompressEx_ == nullptr || input.size() > ulongMax || output.size() > ulongMax)
    return decodeOurselves(input, output, written);

  ULONG workSpaceSize = 0, fragmentSize = 0;
  // When the size query is missing, fails or reports zero, a fixed size is used for the work space
  // instead.
  if (workSpaceSize_ == nullptr ||
      as<GetCompressionWorkSpaceSizeFn>(workSpaceSize_)(compressionFormatXpressHuff, &workSpaceSize, &fragmentSize) !=
          statusSuccess ||
      workSpaceSize == 0)
    workSpaceSize = 0xFFFF;
  std::vector<std::uint8_t> workSpace(workSpaceSize);

  ULONG finalSize = 0;
  const LONG status = as<DecompressBufferExFn>(decompressEx_)(
      compressionFormatXpressHuff, output.data(), static_cast<ULONG>(output.size()),
      const_cast<PUCHAR>(input.data()), static_cast<ULONG>(input.size()), &finalSize, workSpace.data());
  if (status == statusSuccess) {
    lastBySystem_ = true;
    written = finalSize;
    // A reported size beyond the output buffer counts as failure, even though written already
    // holds it.
    return finalSize <= output.size();
  }
  if (status == statusBadCompressionBuffer) {
    lastBySystem_ = true;
    // Corrupt input is answered by ntdll and is not retried with the project's decoder.
    return false;
  }
  // The format is not supported here (STATUS_UNSUPPORTED_COMPRESSION and the like).
  return decodeOurselves(input, output, written);
}

}  // namespace korvane::platform::win32
