#include "actions/EventClassifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/Time.h"

namespace korvane::actions {
namespace {

// An EVENTLOGRECORD as the classic interface hands it over.
std::vector<std::uint8_t> record(std::u16string source, std::uint32_t eventId, std::uint16_t eventType,
                                 std::vector<std::u16string> strings) {
  std::vector<std::uint8_t> r(56, 0);
  auto put16 = [&](std::size_t o, std::uint16_t v) { std::memcpy(&r[o], &v, 2); };
  auto put32 = [&](std::size_t o, std::uint32_t v) { std::memcpy(&r[o], &v, 4); };
  auto append = [&](const std::u16string& text) {
    for (char16_t c : text + u'\0') {
      r.push_back(static_cast<std::uint8_t>(c));
      r.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  };
  append(source);
  append(u"HOST");
  const auto stringOffset = static_cast<std::uint32_t>(r.size());
  for (const auto& s : strings) append(s);
  r.resize(r.size() + 4, 0);
  put32(0, static_cast<std::uint32_t>(r.size()));
  put32(4, 0x654C664C);  // "LfLe", as in every record Windows hands over
  put32(12, 86400);
  put32(20, eventId);
  put16(24, eventType);
  put16(26, static_cast<std::uint16_t>(strings.size()));
  put32(36, stringOffset);
  put32(r.size() - 4, static_cast<std::uint32_t>(r.size()));
  return r;
}

struct Outcome {
  bool listed;
  ActionType type;
  std::u16string path, moreInfo;
};

Outcome classify(const std::vector<std::uint8_t>& bytes, int logKind) {
  EventRecordView view;
  std::u16string source;
  EXPECT_TRUE(viewEventRecord(bytes, view, source));
  ActionItem item;
  const bool listed = classifyEvent(view, logKind, item);
  if (listed) EXPECT_EQ(item.time, unixTimeToFileTime(86400));
  return {listed, item.type, item.path, item.moreInfo};
}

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
    std::vector<std::uint8_t> bytes;
    int log;
    Outcome expected;
  };
  auto logon14 = numbered(14);
  logon14[2] = u"CONTOSO";
  logon14[5] = u"alice";
  auto crash13 = numbered(13);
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
    const Outcome got = classify(c.bytes, c.log);
    EXPECT_EQ(got.listed, c.expected.listed) << c.what;
    if (!c.expected.listed) continue;
    EXPECT_EQ(got.type, c.expected.type) << c.what;
    EXPECT_EQ(got.path, c.expected.path) << c.what;
    EXPECT_EQ(got.moreInfo, c.expected.moreInfo) << c.what;
  }
}

}  // namespace
}  // namespace korvane::actions
