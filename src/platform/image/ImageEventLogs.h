#pragma once
// The event logs of an offline installation: the classic interface (OpenEventLogW,
// OpenBackupEventLogW, ReadEventLogW) and the XML interface (EvtQuery, EvtNext, EvtRender) over
// the log files themselves: winevt\Logs\*.evtx, and config\*.Evt on XP-era installations.
//
// Live logs by name: "System", "Application", "Security" (any other name the same way) are
// Windows\System32\winevt\Logs\<name>.evtx; without it, System, Application and Security are
// Windows\System32\config\SysEvent.Evt, AppEvent.Evt and SecEvent.Evt. Channels of the XML
// interface are files of winevt\Logs with the channel's "/" written "%4"
// ("Microsoft-Windows-WLAN-AutoConfig/Operational" is
// "Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx").
//
// EVTX events reach the classic interface as the fields of the EVENTLOGRECORD Windows makes of
// them, and the XML interface as the fields of their XML; .Evt records are EVENTLOGRECORDs
// already. Memory per open log: one chunk of the file and its state (an .Evt file: all of it).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ClassicEventLog.h"
#include "platform/XmlEventLog.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

// Where an installation's logs are, and how a saved log's path reaches a file here.
class EventLogLocation {
 public:
  // The logs of the installation under `root`.
  explicit EventLogLocation(std::shared_ptr<const ImageRoot> root);
  // Logs in folders of this machine: the winevt\Logs folder and the config folder (.Evt files);
  // either may be empty. A saved log's path is taken as a path of this machine when it names a
  // file, else its file name is looked up in these folders.
  EventLogLocation(std::filesystem::path logsFolder, std::filesystem::path configFolder);

  // A file of the winevt\Logs folder or of the config folder, its name matched ignoring case.
  std::optional<std::filesystem::path> logsFile(std::u16string_view name) const;
  std::optional<std::filesystem::path> configFile(std::u16string_view name) const;
  // The file a saved log's path names.
  std::optional<std::filesystem::path> savedLog(std::u16string_view path) const;

 private:
  std::shared_ptr<const ImageRoot> root_;
  std::filesystem::path logsFolder_;
  std::filesystem::path configFolder_;
};

class ImageClassicEventLog final : public ClassicEventLog {
 public:
  explicit ImageClassicEventLog(std::shared_ptr<const ImageRoot> root) : location_(std::move(root)) {}
  ImageClassicEventLog(std::filesystem::path logsFolder, std::filesystem::path configFolder)
      : location_(std::move(logsFolder), std::move(configFolder)) {}

  std::unique_ptr<ClassicLog> openLive(std::u16string_view logName) override;
  std::unique_ptr<ClassicLog> openBackup(std::u16string_view path) override;

 private:
  EventLogLocation location_;
};

class ImageXmlEventLog final : public XmlEventLog {
 public:
  explicit ImageXmlEventLog(std::shared_ptr<const ImageRoot> root) : location_(std::move(root)) {}
  ImageXmlEventLog(std::filesystem::path logsFolder, std::filesystem::path configFolder)
      : location_(std::move(logsFolder), std::move(configFolder)) {}

  // Errors: 15007 (ERROR_EVT_CHANNEL_NOT_FOUND) for a channel without its file, 2 for a missing
  // log file, 13 (ERROR_INVALID_DATA) for a file that is not an EVTX log, 87 when the flags name
  // neither a channel nor a file.
  std::unique_ptr<XmlEventQuery> query(std::u16string_view path, std::uint32_t flags, std::uint32_t& error) override;

 private:
  EventLogLocation location_;
};

// A classic log over a file of this machine, EVTX or .Evt by its content; null when it is
// neither (or cannot be read).
std::unique_ptr<ClassicLog> openClassicLogFile(const std::filesystem::path& file);

}  // namespace korvane::platform::image
