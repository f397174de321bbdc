/*
 * Reads wireless events from the archived log files and then the live channel, each oldest first.
 * Events with the four recognised ids become WlanEventRecords for onWlanEvent; every other event
 * is passed over.
 */
#include "eventlog/WlanEventReader.h"

#include "base/StringOps.h"
#include "platform/Platform.h"
#include "support/FileFinder.h"
#include "support/Paths.h"

namespace korvane {

bool WlanEventReader::onEvent(const platform::EventXmlRecord& record) {
  WlanEventRecord wlan;
  // Any other event id is skipped, and true keeps the read going.
  switch (record.eventId) {
    case 8001: wlan.kind = WlanEventRecord::Connected; break;
    case 8003: wlan.kind = WlanEventRecord::Disconnected; break;
    case 8002: wlan.kind = WlanEventRecord::ConnectFailed; break;
    case 11001: wlan.kind = WlanEventRecord::Other11001; break;
    default: return true;
  }
  wlan.eventId = record.eventId;
  wlan.created = record.created;
  // A missing Data value reads as empty, so each string field is empty rather than absent.
  auto value = [&](std::u16string_view name) { return record.dataValue(name).value_or(u""); };
  wlan.ssid = bounded(value(u"SSID"), 127);
  wlan.authenticationAlgorithm = bounded(value(u"AuthenticationAlgorithm"), 63);
  wlan.cipherAlgorithm = bounded(value(u"CipherAlgorithm"), 63);
  const auto description = value(u"InterfaceDescription");
  // Events without an InterfaceDescription fall back to the Adapter value.
  wlan.interfaceDescription = bounded(description.empty() ? value(u"Adapter") : description, 127);
  onWlanEvent(wlan);
  return true;
}

std::uint32_t WlanEventReader::queryLog(std::u16string_view path, std::uint32_t flags) {
  std::uint32_t error = 0;
  auto query = platform::current().xmlEventLog->query(path, flags, error);
  // A failed query with no error code is still reported as a failure, as file not found.
  if (!query) return error == 0 ? win_error::fileNotFound : error;
  platform::EventXmlRecord record;
  while (query->next(record, 5000)) {
    if ((record.created >> 32) == 0) continue;  // no creation time: not rendered, or no time in it
    if (!onEvent(record)) break;
  }
  return 0;
}

void WlanEventReader::readWlanLogs() {
  // Listing through the native folder, opening through the process's own view, as for the
  // classic logs.
  auto logsFolder = [](std::u16string base) {
    // 11 is the length of "winevt\Logs" and 1 the separator; a base too long for both gives an
    // empty folder.
    return base.size() + 11 + 1 >= kPathCapacity ? std::u16string() : joinPath(base, u"winevt\\Logs");
  };
  const std::u16string listing = logsFolder(nativeSystemFolder());
  const std::u16string opening = logsFolder(systemFolder());
  StringList archives;
  listFilesSorted(archives, kArchivePattern, listing);
  for (int i = 0; i < archives.count(); ++i) {
    const auto name = fileNamePart(archives.getOrEmpty(i));
    const std::u16string path =
        name.size() + opening.size() + 1 >= kPathCapacity ? std::u16string() : joinPath(opening, name);
    queryLog(path, platform::evt_query_flags::filePath | platform::evt_query_flags::forwardDirection);
  }
  queryLog(kChannel, platform::evt_query_flags::channelPath | platform::evt_query_flags::forwardDirection);
}

}  // namespace korvane
