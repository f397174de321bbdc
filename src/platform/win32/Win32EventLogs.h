#pragma once
// The running system's event logs: the classic interface of advapi32 and the XML interface of
// wevtapi, both bound at run time (a missing library or function finds nothing).

#include "platform/ClassicEventLog.h"
#include "platform/XmlEventLog.h"

namespace korvane::platform::win32 {

class Win32ClassicEventLog final : public ClassicEventLog {
 public:
  std::unique_ptr<ClassicLog> openLive(std::u16string_view logName) override;
  std::unique_ptr<ClassicLog> openBackup(std::u16string_view path) override;
};

class Win32XmlEventLog final : public XmlEventLog {
 public:
  std::unique_ptr<XmlEventQuery> query(std::u16string_view path, std::uint32_t flags, std::uint32_t& error) override;
};

}  // namespace korvane::platform::win32
