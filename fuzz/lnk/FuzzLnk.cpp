// Shortcut reader: any bytes read without fault, and the target resolves with every source on.

#include <cstddef>
#include <cstdint>

#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::formats;
  const auto link = lnk::readShellLink(ByteView(data, size));
  if (!link) return 0;
  lnk::TargetContext context;
  context.folders = [](const idlist::ShellFolder&) -> std::optional<std::u16string> { return u"C:\\Users\\f"; };
  context.expandEnvironment = [](std::u16string_view text) { return std::u16string(text); };
  (void)lnk::resolveTarget(*link, context);
  return 0;
}
