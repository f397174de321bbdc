/*
 * Builds a small synthetic Windows disk tree under a root folder for demonstrations: Prefetch
 * files with program stubs, registry hives, event logs, minidumps, scheduled task files and recent
 * shortcuts. writeDemoImage creates the root, and Writer::run calls one section method per kind of
 * artifact. Each section fills structures from the test writers and hands the resulting bytes to
 * file(), which creates parent folders and can back-date the file. The only shared state is root_
 * and start_. Times come from at(), counted from start_, 28 days before now, and several artifacts
 * reuse the same times, names and identifiers so they match each other.
 */
#include "DemoImage.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testlib/writers/HiveWriter.h"
#include "testlib/writers/DumpWriter.h"
#include "testlib/writers/EvtxWriter.h"
#include "testlib/writers/LnkWriter.h"
#include "testlib/writers/PrefetchWriter.h"
#include "testlib/writers/TaskWriter.h"

namespace fs = std::filesystem;
using namespace korvane::testing;

namespace korvane::demo {
namespace {

// FILETIME ticks are 100 ns, so there are 10^7 per second and a minute is 6 × 10^8 ticks.
constexpr std::uint64_t kMinute = 60ULL * 10000000ULL;
constexpr std::uint64_t kHour = 60 * kMinute;
constexpr std::uint64_t kDay = 24 * kHour;
constexpr std::u16string_view kDevice = u"\\DEVICE\\HARDDISKVOLUME2";
constexpr std::u16string_view kComputer = u"DEMO-PC";
constexpr std::u16string_view kUser = u"alice";

class Writer {
 public:
  // now is a FILETIME tick count, and the demo period starts 28 days before it.
  Writer(fs::path root, std::uint64_t now) : root_(std::move(root)), start_(now - 28 * kDay) {}

  // A time `day` days and `minutes` minutes into the four weeks.
  std::uint64_t at(int day, int minutes) const { return start_ + static_cast<std::uint64_t>(day) * kDay + minutes * kMinute; }

  // Writes bytes under root_ and creates any missing folders first. A written time of 0 leaves the
  // file system's own modification time in place.
  void file(const std::string& relative, const std::vector<std::uint8_t>& bytes, std::uint64_t written = 0) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failure while flushing the buffer show in the stream state,
    // so a short write raises instead of being missed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    if (written != 0) setWriteTime(path, written);
  }

  // Each section writes its own files, so order only decides which files exist if one throws
  // midway; an exception stops the remaining sections.
  void run() {
    programs();
    registry();
    eventLogs();
    dumps();
    tasks();
    shortcuts();
  }

 private:
  // Integer division drops sub-second ticks. A fileTime of 11644473600 × 10^7 gives 0 seconds, the
  // system clock's epoch, before conversion to the file clock.
  static void setWriteTime(const fs::path& path, std::uint64_t fileTime) {
    // FILETIME to the file clock: whole seconds since 1970 are enough for a demonstration.
    const auto seconds = static_cast<std::int64_t>(fileTime / 10000000ULL) - 11644473600LL;
    const auto system = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(system));
  }

  // For example, device(u"TOOLS\\BACKUP.EXE") gives
  // "\\DEVICE\\HARDDISKVOLUME2\\TOOLS\\BACKUP.EXE".
  std::u16string device(std::u16string_view below) const { return std::u16string(kDevice) + u"\\" + std::u16string(below); }

  // Programs run (Prefetch): each file names the system libraries and the program itself.
  void programs() {
    // name becomes the Prefetch executable and file name, path (below the device) feeds the hash,
    // and hostPath is where a stub program is placed. firstDay and runs fix the run times; version
    // and compressed choose the format and writer.
    struct Program {
      std::u16string name, path;
      std::string hostPath;
      int firstDay, runs;
      std::uint32_t version;
      bool compressed;
    };
    const std::vector<Program> programs = {
        {u"NOTEPAD.EXE", u"WINDOWS\\SYSTEM32\\NOTEPAD.EXE", "Windows/System32/notepad.exe", 2, 5, 30, true},
        {u"CMD.EXE", u"WINDOWS\\SYSTEM32\\CMD.EXE", "Windows/System32/cmd.exe", 5, 9, 30, true},
        {u"MSPAINT.EXE", u"WINDOWS\\SYSTEM32\\MSPAINT.EXE", "Windows/System32/mspaint.exe", 9, 2, 26, false},
        {u"REPORTTOOL.EXE", u"PROGRAM FILES\\REPORTTOOL\\REPORTTOOL.EXE", "Program Files/ReportTool/ReportTool.exe", 14, 1,
         23, false},
        {u"BACKUP.EXE", u"TOOLS\\BACKUP.EXE", "Tools/backup.exe", 20, 1, 17, false},
    };
    for (const auto& program : programs) {
      PrefetchFile pf;
      pf.version = program.version;
      pf.executableName = program.name;
      // The hash is taken over the full device path, and the same value appears in the file name
      // as eight uppercase hex digits.
      pf.hash = prefetchHash(device(program.path));
      pf.runCount = static_cast<std::uint32_t>(program.runs);
      // Run times are listed newest first and capped at eight. For CMD.EXE, with firstDay 5 and
      // runs 9, i runs 8 down to 1: day 13 at 596 minutes through day 6 at 547. The day-5 run is
      // dropped, while runCount stays 9.
      for (int i = program.runs - 1; i >= 0 && pf.runTimes.size() < 8; --i)
        pf.runTimes.push_back(at(program.firstDay + i, 9 * 60 + 7 * i));
      pf.fileNames = {device(u"WINDOWS\\SYSTEM32\\NTDLL.DLL"), device(u"WINDOWS\\SYSTEM32\\KERNEL32.DLL"),
                      device(program.path)};
      // The same volume serial is used for the shortcuts' local targets, so both point at one
      // volume.
      pf.volumes = {PrefetchVolume{std::u16string(kDevice), 0x5A3C1E77, at(0, 0), {device(u"WINDOWS")}}};
      const auto bytes = program.compressed ? writeCompressedPrefetch(pf) : writePrefetch(pf);
      char hash[16];
      std::snprintf(hash, sizeof hash, "%08X", pf.hash);
      file("Windows/Prefetch/" + std::string(program.name.begin(), program.name.end()) + "-" + hash + ".pf", bytes);
      // A two-byte stub, so the program's path also exists in the image.
      file(program.hostPath, {'M', 'Z'});
    }
  }

  // Writes four hives: SOFTWARE, SYSTEM, the user's NTUSER.DAT and UsrClass.dat.
  void registry() {
    // SOFTWARE: the system's version, installed software, the task cache, a COM handler class.
    HiveWriter software;
    auto& root = software.root();
    root.key(u"Microsoft\\Windows NT\\CurrentVersion")
        .dword(u"CurrentMajorVersionNumber", 10)
        .dword(u"CurrentMinorVersionNumber", 0)
        .string(u"CurrentVersion", u"6.3")
        .string(u"CurrentBuildNumber", u"19045")
        .string(u"ProductName", u"Windows 10 Pro");
    auto& uninstall = root.key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall");
    // The ReportTool key's last-write time, day 13 at 600 minutes, matches the MsiInstaller end
    // event, and the System Restore event comes ten minutes earlier.
    uninstall.key(u"ReportTool").lastWritten(at(13, 600))
        .string(u"DisplayName", u"Report Tool 2.4")
        .string(u"DisplayIcon", u"\"C:\\Program Files\\ReportTool\\ReportTool.exe\",0");
    uninstall.key(u"{6F2C1B4A-8D3E-4F5A-9B7C-1D2E3F4A5B6C}").lastWritten(at(3, 700))
        .string(u"DisplayName", u"Demo Runtime Libraries");
    uninstall.key(u"Archiver").lastWritten(at(21, 845))
        .string(u"DisplayName", u"Archiver 9")
        .string(u"DisplayIcon", u"C:\\Program Files\\Archiver\\archiver.exe,-101");
    // This class ID is the one the HandlerTask COM action names, and the DLL path matches the stub
    // written in tasks().
    root.key(u"Classes\\CLSID\\{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}\\InprocServer32")
        .string(u"", u"%SystemRoot%\\System32\\demohandler.dll", 2);
    // The cache entries use the same task paths as the XML files written in tasks().
    for (const auto& entry : taskCache()) addTaskCache(root, entry);
    file("Windows/System32/config/SOFTWARE", software.build());

    HiveWriter system;
    // Select\Current of 1 marks ControlSet001 as current, which is where the crash and time zone
    // keys below are placed.
    system.root().key(u"Select").dword(u"Current", 1);
    system.root().key(u"ControlSet001\\Control\\CrashControl").dword(u"CrashDumpEnabled", 3);
    // Central European time, so that local times differ from GMT by one or two hours.
    system.root()
        .key(u"ControlSet001\\Control\\TimeZoneInformation")
        .dword(u"Bias", static_cast<std::uint32_t>(-60))
        .dword(u"StandardBias", 0)
        .dword(u"DaylightBias", static_cast<std::uint32_t>(-60))
        .value(u"StandardStart", 3, testing::timeFieldsRule(10, 5, 3, 0))
        .value(u"DaylightStart", 3, testing::timeFieldsRule(3, 5, 2, 0))
        .string(u"TimeZoneKeyName", u"W. Europe Standard Time")
        .dword(u"DynamicDaylightTimeDisabled", 0);
    file("Windows/System32/config/SYSTEM", system.build());

    // The user's own hive: dialog history, installed software, folder views.
    HiveWriter user;
    auto& hkcu = user.root();
    auto& mru = hkcu.key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU");
    // MRUList orders value names, so "b" (notes.txt) is the most recent. It was written at day 6,
    // 615 minutes, just before the notes.txt shortcut at 620.
    mru.key(u"txt").lastWritten(at(6, 615)).string(u"MRUList", u"ba")
        .string(u"a", u"C:\\Users\\alice\\Documents\\todo.txt")
        .string(u"b", u"C:\\Users\\alice\\Documents\\notes.txt");
    auto& pidl = hkcu.key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU");
    // le32 turns {1, 0, 0xFFFFFFFF} into 12 bytes: entry 1 (Quarterly Report) first, then 0, then
    // the end marker.
    pidl.key(u"docx").lastWritten(at(16, 550))
        .value(u"MRUListEx", 3, le32({1, 0, 0xFFFFFFFFu}))
        .value(u"0", 3, idListBytes(lnkIdListForPath(u"C:\\Users\\alice\\Documents\\draft.docx", at(15, 0))))
        .value(u"1", 3, idListBytes(lnkIdListForPath(u"C:\\Users\\alice\\Documents\\Quarterly Report.docx", at(16, 0))));
    hkcu.key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PhotoViewer").lastWritten(at(8, 1000))
        .string(u"DisplayName", u"Photo Viewer (per user)")
        .string(u"DisplayIcon", u"C:\\Users\\alice\\AppData\\Local\\PhotoViewer\\viewer.exe");
    // The same folder tree is written to both user hives, with UsrClass.dat's times shifted seven
    // days later.
    folderViews(hkcu.key(u"Software\\Microsoft\\Windows\\Shell"), 0);
    file("Users/alice/NTUSER.DAT", user.build());

    HiveWriter classes;
    folderViews(classes.root().key(u"Local Settings\\Software\\Microsoft\\Windows\\Shell"), 7);
    file("Users/alice/AppData/Local/Microsoft/Windows/UsrClass.dat", classes.build());
  }

  // Each number is emitted low byte first, so 0x01020304 becomes 04 03 02 01.
  static std::vector<std::uint8_t> le32(std::vector<std::uint32_t> numbers) {
    std::vector<std::uint8_t> bytes;
    for (auto n : numbers)
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    return bytes;
  }

  // A folder item as the ShellBags store it: one file entry with its 0xBEEF0004 block.
  static std::vector<std::uint8_t> folderItem(const std::string& shortName, std::u16string_view longName) {
    LnkIdList list;
    list.rootGuid.clear();
    list.volume.clear();
    LnkFileEntry entry;
    entry.shortName = shortName;
    entry.longName = std::u16string(longName);
    entry.directory = true;
    list.entries.push_back(entry);
    std::vector<std::uint8_t> item = idListBytes(list);
    // Drops the two-byte terminator idListBytes appends, so the result can be stored as a single
    // item value.
    item.resize(item.size() - 2);  // one item, without the list's terminator
    return item;
  }

  // BagMRU: drive C: and folders below it, each with a stored view.
  void folderViews(HiveWriter::Key& shell, int dayOffset) {
    auto& bagMru = shell.key(u"BagMRU");
    // A raw 20-byte item whose first byte is its own length, 20, matching the array's size.
    bagMru.value(u"0", 3, {20, 0, 0x2F, 'C', ':', '\\', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The BagMRU tree is 0 for C:, 0\0 for Users, 0\0\0 for alice and 0\1 for Projects. Numbered
    // values under a node hold its children's items, and NodeSlot links each node to Bags\1
    // through Bags\4.
    bagMru.key(u"0").lastWritten(at(1 + dayOffset, 480)).dword(u"NodeSlot", 1)
        .value(u"0", 3, folderItem("Users", u"Users"))
        .value(u"1", 3, folderItem("PROJEC~1", u"Projects"));
    bagMru.key(u"0\\0").lastWritten(at(4 + dayOffset, 500)).dword(u"NodeSlot", 2)
        .value(u"0", 3, folderItem("alice", u"alice"));
    bagMru.key(u"0\\0\\0").lastWritten(at(10 + dayOffset, 520)).dword(u"NodeSlot", 3);
    bagMru.key(u"0\\1").lastWritten(at(12 + dayOffset, 530)).dword(u"NodeSlot", 4);
    shell.key(u"Bags\\1\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 1);
    shell.key(u"Bags\\2\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 4);
    shell.key(u"Bags\\3\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 6);
    // Slot 4 stores Mode directly under Shell, without the GUID subkey the other three use.
    shell.key(u"Bags\\4\\Shell").dword(u"Mode", 4);
  }

  // Fills the fields every event shares; the computer name is always DEMO-PC.
  EvtxEvent event(std::u16string provider, std::uint16_t id, std::uint64_t time, std::u16string channel) const {
    EvtxEvent e;
    e.provider = std::move(provider);
    e.eventId = id;
    e.timeCreated = time;
    e.channel = std::move(channel);
    e.computer = std::u16string(kComputer);
    return e;
  }

  void eventLogs() {
    std::vector<EvtxEvent> system;
    // Covers days 0, 3, ... 27, ten days with six events each. Events are appended per day in the
    // order written, not by time: sleep at 12:00 precedes network-up at 8:03.
    for (int day = 0; day < 28; day += 3) {
      auto start = event(u"EventLog", 6005, at(day, 8 * 60 + 2), u"System");
      start.qualifiers = 32768;
      system.push_back(start);
      auto sleep = event(u"Microsoft-Windows-Kernel-Power", 42, at(day, 12 * 60), u"System");
      sleep.eventData = {{u"TargetState", EvtxValue::uint32(4)}, {u"Reason", EvtxValue::uint32(7)}};
      system.push_back(sleep);
      auto resume = event(u"Microsoft-Windows-Power-Troubleshooter", 1, at(day, 13 * 60), u"System");
      // The resume event records the sleep event's time and the time an hour later.
      resume.eventData = {{u"SleepTime", EvtxValue::systemTime(at(day, 12 * 60))}, {u"WakeTime", EvtxValue::systemTime(at(day, 13 * 60))}};
      system.push_back(resume);
      auto connected = event(u"Tcpip", 4201, at(day, 8 * 60 + 3), u"System");
      connected.qualifiers = 16384;
      connected.eventData = {{u"", EvtxValue::string(u"Intel(R) Ethernet Connection")}};
      system.push_back(connected);
      auto disconnected = event(u"Tcpip", 4202, at(day, 18 * 60 + 58), u"System");
      disconnected.qualifiers = 16384;
      disconnected.eventData = {{u"", EvtxValue::string(u"Intel(R) Ethernet Connection")}};
      system.push_back(disconnected);
      auto stop = event(u"EventLog", 6006, at(day, 19 * 60), u"System");
      stop.qualifiers = 32768;
      system.push_back(stop);
    }
    file("Windows/System32/winevt/Logs/System.evtx", writeEvtx(system));

    std::vector<EvtxEvent> application;
    auto crash = event(u"Application Error", 1000, at(11, 14 * 60 + 12), u"Application");
    crash.level = 2;
    crash.qualifiers = 0;
    // Thirteen unnamed string values, stored in the order listed.
    for (const char16_t* value : {u"ReportTool.exe", u"2.4.0.0", u"5f1a2b3c", u"ntdll.dll", u"10.0.19041.1", u"a1b2c3d4",
                                  u"c0000005", u"0000000000012345", u"1a2c", u"01d7000000000000",
                                  u"C:\\Program Files\\ReportTool\\ReportTool.exe", u"C:\\Windows\\SYSTEM32\\ntdll.dll",
                                  u"8c3d2a1e-0000-4000-8000-000000000001"})
      crash.eventData.push_back({u"", EvtxValue::string(value)});
    application.push_back(crash);
    auto hang = event(u"Application Hang", 1002, at(17, 10 * 60 + 40), u"Application");
    hang.level = 2;
    hang.qualifiers = 0;
    hang.eventData = {{u"", EvtxValue::string(u"mspaint.exe")}, {u"", EvtxValue::string(u"10.0.19041.1")},
                      {u"", EvtxValue::string(u"1f30")}, {u"", EvtxValue::string(u"01d7000000000000")},
                      {u"", EvtxValue::string(u"5000")}, {u"", EvtxValue::string(u"C:\\Windows\\System32\\mspaint.exe")}};
    application.push_back(hang);
    auto restore = event(u"System Restore", 8194, at(13, 590), u"Application");
    restore.qualifiers = 0;
    restore.eventData = {{u"", EvtxValue::string(u"Installed Report Tool 2.4")}};
    application.push_back(restore);
    auto installerStarted = event(u"MsiInstaller", 1040, at(13, 595), u"Application");
    installerStarted.qualifiers = 0;
    installerStarted.eventData = {{u"", EvtxValue::string(u"C:\\Users\\alice\\Downloads\\ReportTool.msi")}};
    application.push_back(installerStarted);
    auto installerEnded = event(u"MsiInstaller", 1042, at(13, 600), u"Application");
    installerEnded.qualifiers = 0;
    installerEnded.eventData = {{u"", EvtxValue::string(u"C:\\Users\\alice\\Downloads\\ReportTool.msi")}};
    application.push_back(installerEnded);
    file("Windows/System32/winevt/Logs/Application.evtx", writeEvtx(application));

    std::vector<EvtxEvent> security;
    // Days 1, 5, ... 25: seven logon/logoff pairs.
    for (int day = 1; day < 28; day += 4) {
      auto logon = event(u"Microsoft-Windows-Security-Auditing", 4648, at(day, 8 * 60 + 5), u"Security");
      logon.providerGuid = "{54849625-5478-4994-A5BA-3E3B0328C30D}";
      logon.keywords = 0x8020000000000000ULL;
      logon.level = 0;
      logon.eventData = {{u"SubjectUserSid", EvtxValue::sid("S-1-5-18")},
                         {u"SubjectUserName", EvtxValue::string(u"DEMO-PC$")},
                         {u"SubjectDomainName", EvtxValue::string(u"WORKGROUP")},
                         {u"SubjectLogonId", EvtxValue::hexInt64(0x3e7)},
                         {u"LogonGuid", EvtxValue::guid("{00000000-0000-0000-0000-000000000000}")},
                         {u"TargetUserName", EvtxValue::string(kUser)},
                         {u"TargetDomainName", EvtxValue::string(kComputer)}};
      security.push_back(logon);
      auto logoff = event(u"Microsoft-Windows-Security-Auditing", 4647, at(day, 18 * 60 + 55), u"Security");
      logoff.providerGuid = "{54849625-5478-4994-A5BA-3E3B0328C30D}";
      logoff.keywords = 0x8020000000000000ULL;
      logoff.level = 0;
      logoff.eventData = {{u"TargetUserSid", EvtxValue::sid("S-1-5-21-1004336348-1177238915-682003330-1001")},
                          {u"TargetUserName", EvtxValue::string(kUser)},
                          {u"TargetDomainName", EvtxValue::string(kComputer)},
                          {u"TargetLogonId", EvtxValue::hexInt64(0x1c2f3)}};
      security.push_back(logoff);
    }
    file("Windows/System32/winevt/Logs/Security.evtx", writeEvtx(security));

    std::vector<EvtxEvent> wlan;
    const std::u16string channel = u"Microsoft-Windows-WLAN-AutoConfig/Operational";
    // Days 2, 7, 12, 17, 22 and 27. Odd days (7, 17, 27) use CoffeeShop and even days use HomeNet.
    for (int day = 2; day < 28; day += 5) {
      auto connected = event(u"Microsoft-Windows-WLAN-AutoConfig", 8001, at(day, 7 * 60 + 50), channel);
      connected.providerGuid = "{9580D7DD-0379-4658-9870-D5BE7D52D6DE}";
      connected.eventData = {{u"InterfaceGuid", EvtxValue::guid("{3F1D6C2A-1B2C-4D5E-8F90-A1B2C3D4E5F6}")},
                             {u"InterfaceDescription", EvtxValue::string(u"Intel(R) Wi-Fi 6 AX201 160MHz")},
                             {u"ConnectionMode", EvtxValue::string(u"Automatic connection with a profile")},
                             {u"ProfileName", EvtxValue::string(day % 2 ? u"CoffeeShop" : u"HomeNet")},
                             {u"SSID", EvtxValue::string(day % 2 ? u"CoffeeShop" : u"HomeNet")},
                             {u"BSSType", EvtxValue::string(u"Infrastructure")},
                             {u"AuthenticationAlgorithm", EvtxValue::string(u"WPA2-Personal")},
                             {u"CipherAlgorithm", EvtxValue::string(u"AES-CCMP")}};
      wlan.push_back(connected);
      auto disconnected = event(u"Microsoft-Windows-WLAN-AutoConfig", 8003, at(day, 17 * 60 + 30), channel);
      disconnected.providerGuid = "{9580D7DD-0379-4658-9870-D5BE7D52D6DE}";
      disconnected.eventData = {{u"InterfaceGuid", EvtxValue::guid("{3F1D6C2A-1B2C-4D5E-8F90-A1B2C3D4E5F6}")},
                                {u"InterfaceDescription", EvtxValue::string(u"Intel(R) Wi-Fi 6 AX201 160MHz")},
                                {u"ConnectionMode", EvtxValue::string(u"Automatic connection with a profile")},
                                {u"ProfileName", EvtxValue::string(day % 2 ? u"CoffeeShop" : u"HomeNet")},
                                {u"SSID", EvtxValue::string(day % 2 ? u"CoffeeShop" : u"HomeNet")},
                                {u"Reason", EvtxValue::uint32(0)}};
      wlan.push_back(disconnected);
    }
    // The file name is the channel name with its "/" written as "%4".
    file("Windows/System32/winevt/Logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", writeEvtx(wlan));
  }

  // Each dump's file write time is set to its own system time, and the two use different is64Bit
  // settings.
  void dumps() {
    KernelDump first;
    first.is64Bit = true;
    first.bugCheckCode = 0xD1;
    first.parameters = {0xFFFFF80312345678ULL, 2, 0, 0xFFFFF80398765432ULL};
    first.systemTime = at(19, 15 * 60 + 21);
    file("Windows/Minidump/" + dumpName(first.systemTime), writeKernelDump(first), first.systemTime);
    KernelDump second;
    second.is64Bit = false;
    second.bugCheckCode = 0x1000007E;
    second.parameters = {0xC0000005, 0x8054A2B3, 0xF7A1C9E4, 0xF7A1C6E0};
    second.systemTime = at(24, 9 * 60 + 2);
    file("Windows/Minidump/" + dumpName(second.systemTime), writeKernelDump(second), second.systemTime);
  }

  std::string dumpName(std::uint64_t time) const {
    // Names the dump by whole hours since start_. The first dump, day 19 at 921 minutes, gives 456
    // + 15 = 471, so "Mini471-01.dmp"; the second gives "Mini585-01.dmp".
    return "Mini" + std::to_string((time - start_) / kHour) + "-01.dmp";
  }

  // NeverRan's third value is 0, unlike the other entries; the fourth values step one minute apart
  // on day 0.
  std::vector<TaskCacheEntry> taskCache() const {
    return {
        {u"\\DemoBackup", "{8A1B2C3D-0001-4E5F-8A9B-0C1D2E3F4A5B}", at(26, 2 * 60), at(0, 60)},
        {u"\\Demo\\Maintenance\\Cleanup", "{8A1B2C3D-0002-4E5F-8A9B-0C1D2E3F4A5B}", at(25, 3 * 60), at(0, 61)},
        {u"\\Demo\\Maintenance\\HandlerTask", "{8A1B2C3D-0003-4E5F-8A9B-0C1D2E3F4A5B}", at(22, 4 * 60), at(0, 62)},
        {u"\\Demo\\NeverRan", "{8A1B2C3D-0004-4E5F-8A9B-0C1D2E3F4A5B}", 0, at(0, 63)},
    };
  }

  // Each file's path below Windows/System32/Tasks mirrors its task URI.
  void tasks() {
    ScheduledTask backup;
    backup.uri = u"\\DemoBackup";
    backup.actions = {TaskAction::exec(u"C:\\Tools\\backup.exe", u"/quiet")};
    file("Windows/System32/Tasks/DemoBackup", writeTaskXml(backup));
    ScheduledTask cleanup;
    cleanup.uri = u"\\Demo\\Maintenance\\Cleanup";
    cleanup.hidden = true;
    cleanup.actions = {TaskAction::exec(u"%windir%\\System32\\cleanmgr.exe", u"/sagerun:1")};
    file("Windows/System32/Tasks/Demo/Maintenance/Cleanup", writeTaskXml(cleanup));
    ScheduledTask handler;
    handler.uri = u"\\Demo\\Maintenance\\HandlerTask";
    handler.actions = {TaskAction::comHandler(u"{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}")};
    file("Windows/System32/Tasks/Demo/Maintenance/HandlerTask", writeTaskXml(handler));
    ScheduledTask never;
    never.uri = u"\\Demo\\NeverRan";
    never.actions = {TaskAction::exec(u"C:\\Tools\\never.exe")};
    file("Windows/System32/Tasks/Demo/NeverRan", writeTaskXml(never));
    // A stub so the InprocServer32 path in SOFTWARE names an existing file.
    file("Windows/System32/demohandler.dll", {'M', 'Z'});
  }

  // Recent shortcuts, each file timed by when its target was opened.
  void shortcuts() {
    struct Shortcut {
      std::u16string target;
      bool folder;
      int day, minutes;
    };
    const std::vector<Shortcut> recent = {
        {u"C:\\Users\\alice\\Documents\\notes.txt", false, 6, 620},
        {u"C:\\Users\\alice\\Documents\\Quarterly Report.docx", false, 16, 560},
        {u"C:\\Projects", true, 12, 531},
        {u"C:\\Users\\alice\\Pictures\\whiteboard.png", false, 23, 700},
    };
    for (const auto& s : recent) {
      LnkFile link;
      const std::uint64_t time = at(s.day, s.minutes);
      // The link's own stored times are a day before the open time, while the .lnk file's write
      // time is the open time itself.
      link.creationTime = link.accessTime = link.writeTime = time - kDay;
      // The directory attribute bit for folders, and the archive bit for files.
      link.attributes = s.folder ? 0x10 : 0x20;
      link.idList = lnkIdListForPath(s.target, time - kDay, !s.folder, 1234);
      // The target is narrowed one character at a time, which keeps these ASCII paths unchanged.
      link.local = LnkLocalTarget{std::string(s.target.begin(), s.target.end()), 3, 0x5A3C1E77, "OS", ""};
      // Takes the text after the last backslash, so "C:\\Projects" yields "Projects.lnk".
      std::u16string name = s.target.substr(s.target.rfind(u'\\') + 1);
      file("Users/alice/AppData/Roaming/Microsoft/Windows/Recent/" + std::string(name.begin(), name.end()) + ".lnk",
           writeLnk(link), time);
    }
  }

  // Base folder that every relative path given to file() is joined to.
  fs::path root_;
  // Zero point of at(), 28 days before now.
  std::uint64_t start_;
};

}  // namespace

// Creates the root even when no section has written yet. Any write failure propagates as
// std::runtime_error from file().
void writeDemoImage(const fs::path& root, std::uint64_t now) {
  fs::create_directories(root);
  Writer(root, now).run();
}

}  // namespace korvane::demo
