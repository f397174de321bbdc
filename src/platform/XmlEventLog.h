#pragma once
// The XML event log interface: each event handed over as its system and data fields. The live
// side reads them from the XML text EvtRender gives (formats/eventxml), the offline side straight
// from the EVTX reader.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/eventxml/EventXmlParser.h"

namespace korvane::platform {

namespace evt_query_flags {
inline constexpr std::uint32_t channelPath = 0x1;
inline constexpr std::uint32_t filePath = 0x2;
inline constexpr std::uint32_t forwardDirection = 0x100;
}  // namespace evt_query_flags

// The event identifier, the creation time and the named Data values of one event.
using EventXmlRecord = formats::eventxml::EventXmlRecord;

// An open query (EvtQuery's handle); EvtClose when destroyed.
class XmlEventQuery {
 public:
  virtual ~XmlEventQuery() = default;
  // The next event (EvtNext for one event, then EvtRender(EvtRenderEventXml)): false when there
  // are no more events (or the wait of `timeoutMs` ran out). An event that cannot be rendered
  // gives true and a record without a creation time.
  virtual bool next(EventXmlRecord& record, std::uint32_t timeoutMs) = 0;
};

class XmlEventLog {
 public:
  virtual ~XmlEventLog() = default;
  // EvtQuery with no query text on a channel name or a log file path (flags above); null with
  // `error` set on failure.
  virtual std::unique_ptr<XmlEventQuery> query(std::u16string_view path, std::uint32_t flags,
                                               std::uint32_t& error) = 0;
};

}  // namespace korvane::platform
