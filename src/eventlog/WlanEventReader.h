#pragma once
// Wireless connections from the WLAN AutoConfig operational log and its archived copies.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "platform/XmlEventLog.h"

namespace korvane {

struct WlanEventRecord {
  std::int32_t eventId = 0;
  FileTime created = 0;
  enum Kind { Connected = 1, Disconnected = 2, ConnectFailed = 3, Other11001 = 4 };
  int kind = 0;
  std::u16string ssid;                     // at most 126 characters
  std::u16string authenticationAlgorithm;  // at most 62
  std::u16string cipherAlgorithm;          // at most 62
  std::u16string interfaceDescription;     // at most 126
};

class WlanEventReader {
 public:
  virtual ~WlanEventReader() = default;

  static constexpr std::u16string_view kChannel = u"Microsoft-Windows-WLAN-AutoConfig/Operational";
  static constexpr std::u16string_view kArchivePattern = u"Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational*.evtx";

  // The archived copies (sorted by name), then the live channel.
  void readWlanLogs();
  // Every event of one channel or file, oldest first; 0 or the system's error code.
  std::uint32_t queryLog(std::u16string_view path, std::uint32_t flags);

 protected:
  virtual bool onWlanEvent(const WlanEventRecord& record) { return true; }
  // One event of a log, turned into a WlanEventRecord when it is one of the four kinds; false to
  // stop reading the log.
  bool onEvent(const platform::EventXmlRecord& record);
};

}  // namespace korvane
