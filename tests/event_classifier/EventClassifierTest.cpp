/*
 * Checks classifyEvent against a table of classic event records. The table covers which
 * combinations of source, event id, event type and log kind are listed, the action type each gets,
 * and the path and extra text taken from the insertion strings. record builds each input with the
 * same generation time, one day after 1970. classify runs classifyEvent on a fresh ActionItem and,
 * for a listed record, also checks that this time reaches the item. numbered fills strings with
 * "s0", "s1" and so on, so an expected value shows which index it came from.
 */
#include "actions/EventClassifier.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/Time.h"

namespace korvane::actions {
namespace {

// A record as the classic interface hands it over.
platform::ClassicEventRecord record(std::u16string source, std::uint32_t eventId, std::uint16_t eventType,
                                   std::vector<std::u16string> strings) {
  platform::ClassicEventRecord r;
  r.sourceName = std::move(source);
  r.eventId = eventId;
  r.eventType = eventType;
  // Every record carries this time, which lets classify check the copy without a per-case
  // expectation.
  r.timeGenerated = unixTimeToFileTime(86400);
  r.strings = std::move(strings);
  return r;
}

struct Outcome {
  bool listed;
  ActionType type;
  std::u16string path, moreInfo;
};

// The item starts default-constructed; for an unlisted record its fields are returned but never
// compared.
Outcome classify(const platform::ClassicEventRecord& record, int logKind) {
  ActionItem item;
  const bool listed = classifyEvent(record, logKind, item);
  if (listed) EXPECT_EQ(item.time, unixTimeToFileTime(86400));
  return {listed, item.type, item.path, item.moreInfo};
}

// numbered(3) gives {u"s0", u"s1", u"s2"}; each ASCII char is widened to char16_t by the
// iterator-range constructor.
std::vector<std::u16string> numbered(int n) {
  std::vector<std::u16string> strings;
  for (int i = 0; i < n; ++i) {
    const std::string text = "s" + std::to_string(i);
    strings.emplace_back(text.begin(), text.end());
  }
  return strings;
}

TEST(EventClassifier, RuleTable) {
  struct Case {
    const char* what;
    platform::ClassicEventRecord record;
    int log;
    Outcome expected;
  };
  // In the logon case, index 2 and index 5 are joined as "CONTOSO\alice". With only 5 strings,
  // index 5 is absent and moreInfo stays empty.
  auto logon14 = numbered(14);
  logon14[2] = u"CONTOSO";
  logon14[5] = u"alice";
  // The crash path is string 10, and moreInfo joins all 13 with ", ". With 3 strings the path is
  // empty.
  auto crash13 = numbered(13);
  // The first case sets the top bit of the id and writes the source in lower case, yet it is still
  // listed. A warning type, the same Tcpip record under log kind 2, or an empty source are each
  // left unlisted.
  const std::vector<Case> cases = {
      {"start, lower-case source, severity bits", record(u"eventlog", 0x80000000u | 6005, 4, {}), 1,
       {true, ActionType::SystemStarted, u"", u""}},
      {"start as a warning", record(u"EventLog", 6005, 2, {}), 1, {false, ActionType::None, u"", u""}},
      {"shutdown", record(u"EventLog", 6006, 4, {}), 1, {true, ActionType::SystemShutdown, u"", u""}},
      {"sleep", record(u"Microsoft-Windows-Kernel-Power", 42, 4, {}), 1, {true, ActionType::Sleep, u"", u""}},
      {"resume", record(u"Microsoft-Windows-Power-Troubleshooter", 1, 4, {}), 1,
       {true, ActionType::ResumedFromSleep, u"", u""}},
      {"tcpip in the System log", record(u"Tcpip", 4201, 4, {}), 1, {true, ActionType::NetworkConnected, u"", u""}},
      {"tcpip in the Application log", record(u"Tcpip", 4201, 4, {}), 2, {false, ActionType::None, u"", u""}},
      {"logon with 14 strings", record(u"Microsoft-Windows-Security-Auditing", 4648, 8, logon14), 3,
       {true, ActionType::UserLogon, u"", u"CONTOSO\\alice"}},
      {"logon with 5 strings", record(u"Microsoft-Windows-Security-Auditing", 4648, 8, numbered(5)), 3,
       {true, ActionType::UserLogon, u"", u""}},
      {"logoff", record(u"Microsoft-Windows-Security-Auditing", 4647, 8, {u"S-1-5-21-1", u"alice", u"CONTOSO", u"0x3e7"}),
       3, {true, ActionType::UserLogoff, u"", u"CONTOSO\\alice"}},
      {"crash with 13 strings", record(u"Application Error", 1000, 1, crash13), 2,
       {true, ActionType::SoftwareCrash, u"s10",
        u"s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12"}},
      {"crash with 3 strings", record(u"Application Error", 1000, 1, {u"", u"app.exe", u""}), 2,
       {true, ActionType::SoftwareCrash, u"", u"app.exe, "}},
      {"crash without strings", record(u"Application Error", 1000, 1, {}), 2, {true, ActionType::SoftwareCrash, u"", u""}},
      {"hang", record(u"Application Hang", 1002, 1, {u"C:\\app.exe"}), 2,
       {true, ActionType::SoftwareHang, u"C:\\app.exe", u"C:\\app.exe"}},
      {"restore point", record(u"System Restore", 8194, 4, {}), 2, {true, ActionType::RestorePointCreated, u"", u""}},
      {"installer", record(u"MsiInstaller", 1042, 4, {}), 2, {true, ActionType::InstallerEnded, u"", u""}},
      {"no source", record(u"", 6005, 4, {}), 1, {false, ActionType::None, u"", u""}},
  };
  for (const auto& c : cases) {
    const Outcome got = classify(c.record, c.log);
    EXPECT_EQ(got.listed, c.expected.listed) << c.what;
    // For unlisted records only the listed flag is checked, whatever the item holds.
    if (!c.expected.listed) continue;
    EXPECT_EQ(got.type, c.expected.type) << c.what;
    EXPECT_EQ(got.path, c.expected.path) << c.what;
    EXPECT_EQ(got.moreInfo, c.expected.moreInfo) << c.what;
  }
}

}  // namespace
}  // namespace korvane::actions
