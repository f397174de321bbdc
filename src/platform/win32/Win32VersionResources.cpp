/*
 * Reads a file's version resource into a byte block through version.dll and looks values up in
 * that block, returning each value as a span inside the caller's block. fileVersionInfo fills the
 * block that queryValue then takes. queryValue bounds every span it returns by the block's end. It
 * measures values under StringFileInfo as text up to their NUL, not by the length the lookup
 * reports.
 */
#include "platform/win32/Win32VersionResources.h"

#include <windows.h>

#include <string>

namespace korvane::platform::win32 {
namespace {

// Callers first copy their string_view into a std::u16string, since the API needs a NUL-terminated
// string and a view need not end in one.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Values under "\StringFileInfo" are text; VerQueryValueW does not say so itself.
bool namesText(std::u16string_view subBlock) {
  while (!subBlock.empty() && subBlock.front() == u'\\') subBlock.remove_prefix(1);
  // Example: \StringFileInfo\040904b0\ProductName matches once its leading backslash is dropped,
  // while \VarFileInfo\Translation does not.
  constexpr std::u16string_view prefix = u"StringFileInfo\\";
  if (subBlock.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char16_t c = subBlock[i];
    // Only ASCII capitals are folded, by adding 32, so the match ignores case for letters alone.
    const char16_t folded = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    const char16_t p = prefix[i];
    const char16_t foldedPrefix = (p >= u'A' && p <= u'Z') ? char16_t(p + 32) : p;
    if (folded != foldedPrefix) return false;
  }
  return true;
}

}  // namespace

bool Win32VersionResources::fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) {
  const std::u16string name(path);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide(name), &handle);
  if (size == 0) return false;
  block.assign(size, 0);
  if (!GetFileVersionInfoW(wide(name), 0, size, block.data())) {
    block.clear();
    return false;
  }
  return true;
}

bool Win32VersionResources::queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                                       std::span<const std::uint8_t>& value) {
  if (block.empty()) return false;
  const std::u16string path(subBlock);
  void* pointer = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), wide(path), &pointer, &length)) return false;
  const auto* start = static_cast<const std::uint8_t*>(pointer);
  const std::uint8_t* end = block.data() + block.size();
  // A pointer outside the block still counts as found, with an empty value.
  if (start == nullptr || start < block.data() || start > end) {
    value = {};
    return true;
  }
  std::size_t bytes = 0;
  // Example: "1.0" and its NUL give 6 bytes, and a reported length of 0 gives none. Other values
  // take the reported length, cut at the block's end.
  if (namesText(subBlock)) {
    // The characters up to the NUL, as callers of VerQueryValueW read them.
    if (length != 0)
      while (start + bytes + 2 <= end && (start[bytes] | start[bytes + 1]) != 0) bytes += 2;
  } else {
    bytes = std::min<std::size_t>(length, static_cast<std::size_t>(end - start));
  }
  value = std::span<const std::uint8_t>(start, bytes);
  return true;
}

}  // namespace korvane::platform::win32
