/*
 * Matches one record of the System, Application or Security log against a fixed rule table and, on
 * the first match, fills an action item with the rule's type, the record's generation time and,
 * for some rules, texts taken from the record's strings. listedEventIds reads the same table, so
 * the identifiers it gives for a log are exactly those classifyEvent can match there.
 */
#include "actions/EventClassifier.h"

#include "base/StringOps.h"
#include "base/Text.h"

namespace korvane::actions {
namespace {

enum class Texts { None, Logon4648, Logoff4647, ProgramAndStrings };

struct Rule {
  int logKind;
  std::u16string_view source;
  std::uint16_t eventId;
  int eventType;  // -1: any
  ActionType type;
  Texts texts;
};

constexpr int kInformation = 4;  // EVENTLOG_INFORMATION_TYPE

// Tried in order and the first match wins; the source is compared ignoring case, and only the
// System rules restrict the event type.
constexpr Rule kRules[] = {
    {3, u"Microsoft-Windows-Security-Auditing", 4648, -1, ActionType::UserLogon, Texts::Logon4648},
    {3, u"Microsoft-Windows-Security-Auditing", 4647, -1, ActionType::UserLogoff, Texts::Logoff4647},
    {2, u"System Restore", 8194, -1, ActionType::RestorePointCreated, Texts::None},
    {2, u"MsiInstaller", 1040, -1, ActionType::InstallerStarted, Texts::None},
    {2, u"MsiInstaller", 1042, -1, ActionType::InstallerEnded, Texts::None},
    {2, u"Application Hang", 1002, -1, ActionType::SoftwareHang, Texts::ProgramAndStrings},
    {2, u"Application Error", 1000, -1, ActionType::SoftwareCrash, Texts::ProgramAndStrings},
    {1, u"EventLog", 6005, kInformation, ActionType::SystemStarted, Texts::None},
    {1, u"EventLog", 6006, kInformation, ActionType::SystemShutdown, Texts::None},
    {1, u"Microsoft-Windows-Power-Troubleshooter", 1, kInformation, ActionType::ResumedFromSleep, Texts::None},
    {1, u"Microsoft-Windows-Kernel-Power", 42, kInformation, ActionType::Sleep, Texts::None},
    {1, u"Tcpip", 4201, kInformation, ActionType::NetworkConnected, Texts::None},
    {1, u"Tcpip", 4202, kInformation, ActionType::NetworkDisconnected, Texts::None},
};

// "domain\user", or nothing when the user is empty.
std::u16string accountText(std::u16string_view domain, std::u16string_view user) {
  const std::u16string d = bounded(domain, 255), u = bounded(user, 255);
  if (u.empty()) return {};
  return d + u"\\" + u;
}

}  // namespace

bool classifyEvent(const platform::ClassicEventRecord& record, int logKind, ActionItem& item) {
  if (record.sourceName.empty()) return false;
  // Only the low 16 bits are compared, so an identifier with any upper bits set and low bits 1040
  // still matches the 1040 rule.
  const std::uint16_t id = static_cast<std::uint16_t>(record.eventId & 0xFFFF);
  const Rule* rule = nullptr;
  for (const auto& r : kRules) {
    if (r.logKind == logKind && r.eventId == id && (r.eventType < 0 || r.eventType == record.eventType) &&
        equalsNoCase(record.sourceName, r.source)) {
      rule = &r;
      break;
    }
  }
  if (rule == nullptr) return false;

  // Cleared only after a match, so a record that matches no rule leaves the item as it was.
  item.clear();
  item.type = rule->type;
  item.time = record.timeGenerated;
  if (rule->texts == Texts::None) return true;

  const auto& strings = record.strings;
  const int count = static_cast<int>(strings.size());
  // An index past the record's strings gives an empty view, so a short record yields empty texts
  // instead of reading out of range.
  auto string = [&](int n) { return n < count ? std::u16string_view(strings[n]) : std::u16string_view(); };
  switch (rule->texts) {
    case Texts::Logon4648:
      item.setMoreInfo(accountText(string(2), string(5)));
      break;
    case Texts::Logoff4647:
      // At least three strings are needed here; string 2 is the domain and string 1 the user.
      if (count >= 3) item.setMoreInfo(accountText(string(2), string(1)));
      break;
    case Texts::ProgramAndStrings: {
      // With 12 strings the path is string 10; with 5 it is string 0, and with none it is empty.
      item.setPath(count > 10 ? string(10) : string(0));
      std::u16string joined;
      for (int i = 0; i < count; ++i) {
        // The separator is added only once the text is non-empty, so leading empty strings add
        // none; the joined text is then cut to 4,095 characters.
        if (!joined.empty()) joined += u", ";
        joined += strings[i];
      }
      item.setMoreInfo(bounded(joined, 4095));
      break;
    }
    case Texts::None:
      break;
  }
  return true;
}

platform::EventIdSet listedEventIds(int logKind) {
  platform::EventIdSet ids;
  for (const auto& r : kRules)
    if (r.logKind == logKind) ids.add(r.eventId);
  return ids;
}

}  // namespace korvane::actions
