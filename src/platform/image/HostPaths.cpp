/*
 * Converts between the program's UTF-16 text and this machine's paths: UTF-8 on Linux, and wide
 * strings on Windows.
 */
#include "platform/image/HostPaths.h"

#include "base/Text.h"

namespace korvane::platform::image {

std::filesystem::path hostPath(std::u16string_view text) {
#ifdef _WIN32
  // Each UTF-16 code unit is widened unchanged, so surrogate pairs reach the path as they are.
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
  return std::filesystem::path(toUtf8(text));
#endif
}

std::u16string hostText(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  return std::u16string(native.begin(), native.end());
#else
  return fromUtf8(path.native());
#endif
}

std::u16string hostName(const std::filesystem::path& name) { return hostText(name); }

}  // namespace korvane::platform::image
