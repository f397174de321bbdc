/*
 * Runs the trace sources of one collection scope and turns every record they report into
 * ActionItems for the sink. collect runs a plan pass by pass: passes whose enter hook fails are
 * skipped, and each remaining pass is announced with beginPass before a fresh collector runs its
 * scope. run calls the user sources, the machine sources or both, in a fixed order.
 * currentLogKind_ is the one piece of shared state: readClassicLog sets it before a log is read,
 * so that onEventRecord can tell the classifier which log each record came from. The on...
 * handlers drop records with nothing to show, such as an empty path, view mode 0 or an unknown run
 * time.
 */
#include "actions/ActionCollector.h"

#include <algorithm>

#include "actions/EventClassifier.h"
#include "base/Containers.h"
#include "base/StringOps.h"
#include "sources/CrashDumps.h"
#include "support/FileFinder.h"
#include "support/Paths.h"
#include "support/Time.h"

namespace korvane::actions {
namespace {

// `folder` joined with `name`, or the empty text when it would not fit a path of 259
// characters (the opening of an empty path then fails quietly).
std::u16string joinedOrEmpty(std::u16string_view folder, std::u16string_view name) {
  // The +1 allows for the separator, and the result must stay below kPathCapacity (260): a
  // 250-character folder with "Prefetch" gives 259 and is joined, but a 251-character folder gives
  // 260 and yields empty text.
  if (folder.size() + name.size() + 1 >= kPathCapacity) return {};
  return joinPath(folder, name);
}

}  // namespace

void collect(const CollectOptions& options, ActionSink& sink) { ActionCollector(sink).run(options); }

void collect(const CollectionPlan& plan, bool readClassicLogs, ActionSink& sink) {
  // An empty plan becomes a single Everything pass with no beginPass call, so its rows carry no
  // user or host; the loop below then does nothing.
  if (plan.passes.empty()) collect(CollectOptions{CollectScope::Everything, readClassicLogs}, sink);
  for (const CollectionPass& pass : plan.passes) {
    // A pass without an enter hook always runs. A hook that returns false skips the pass before
    // beginPass, so the sink never hears of it.
    if (pass.enter && !pass.enter()) continue;
    // This comes before collect so that the sink tags every row of this pass with the pass's user
    // and host.
    sink.beginPass(pass);
    collect(CollectOptions{pass.scope, readClassicLogs}, sink);
  }
}

void ActionCollector::run(const CollectOptions& options) {
  // Everything sets both flags, Machine only the first and User only the second.
  const bool machine = options.scope != CollectScope::User;
  const bool user = options.scope != CollectScope::Machine;
  if (machine) collectPrefetchRuns();
  if (user) {
    collectOpenSaveMru(*this);
    collectOpenSavePidlMru(*this);
    collectRecentShortcuts(*this);
  }
  if (machine) collectInstalledPrograms(*this, platform::RegistryRoot::LocalMachine);
  if (user) {
    collectInstalledPrograms(*this, platform::RegistryRoot::CurrentUser);
    collectShellBags(*this);
  }
  // A user-only scope ends here, because everything below reads machine-wide sources.
  if (!machine) return;
  if (options.readClassicLogs) {
    readClassicLog(SystemLog, u"System", u"Archive-System-*.evtx");
    readClassicLog(ApplicationLog, u"Application", u"Archive-Application-*.evtx");
    readClassicLog(SecurityLog, u"Security", u"Archive-Security-*.evtx");
  }
  // Once the classic logs are done, the kind no longer names the last one read.
  currentLogKind_ = NoLog;
  collectBlueScreens();
  readWlanLogs();
  readTaskRuns();
}

void ActionCollector::collectPrefetchRuns() {
  // The drive table is started afresh for each collection and handed to collectPrefetch. If the
  // Windows folder is too long, the Prefetch path is empty and nothing is found.
  drives_.startCollection();
  collectPrefetch(*this, joinedOrEmpty(windowsFolder(), u"Prefetch"), drives_);
}

void ActionCollector::readClassicLog(LogKind kind, std::u16string_view logName, std::u16string_view archivePattern) {
  currentLogKind_ = kind;
  // Archives are listed where they really are (past a 32-bit process's redirection) and opened
  // by the path the event log service knows.
  const std::u16string listing = joinedOrEmpty(nativeSystemFolder(), u"winevt\\Logs");
  const std::u16string opening = joinedOrEmpty(systemFolder(), u"winevt\\Logs");
  StringList archives;
  // When the listing folder path does not fit, no archives are listed and only the live log is
  // read.
  if (!listing.empty()) listFilesSorted(archives, archivePattern, listing);
  // Only records the classifier may list are decoded whole.
  const platform::EventIdSet listed = listedEventIds(kind);
  // A log that failed to open arrives as null and is skipped. The event-ID filter is set before
  // readAll, so unlisted records are never decoded whole, and the rest reach onEventRecord.
  auto read = [&](std::unique_ptr<platform::ClassicLog> log) {
    if (!log) return;
    log->keepOnly(listed);
    readAll(*log);
  };
  // Archives are read in their sorted order and before the live log. Each is opened by its bare
  // file name joined to the service's folder, not by the listed path.
  for (int i = 0; i < archives.count(); ++i)
    read(openBackup(joinedOrEmpty(opening, fileNamePart(archives.getOrEmpty(i)))));
  read(openLive(logName));
}

void ActionCollector::collectBlueScreens() {
  const std::u16string folder = minidumpFolder();
  // Without a minidump folder, no blue screens are listed.
  if (folder.empty()) return;
  FileFinder finder;
  finder.open(u"*.dmp", folder);
  while (finder.next()) {
    DumpSummary summary;
    // A dump whose summary cannot be read gives no row.
    if (!readDumpSummary(summary, finder.fullPath())) continue;
    ActionItem item;
    item.type = ActionType::BlueScreen;
    item.time = finder.record().creationTime;
    item.setPath(finder.fullPath());
    item.setMoreInfo(formatDumpInfo(summary));
    addItem(item);
  }
}

void ActionCollector::onEventRecord(const platform::ClassicEventRecord& record) {
  ActionItem item;
  if (classifyEvent(record, currentLogKind_, item)) addItem(item);
}

void ActionCollector::onPrefetchFile(const platform::FindRecord&, const ReferencedFileRecord& executable,
                                     const PrefetchRunRecord& runs) {
  if (executable.longPath.empty()) return;
  ActionItem item;
  item.type = ActionType::RunExecutable;
  item.setPath(executable.longPath);
  // Several recorded runs give one item each, capped by the slots the record holds: a count of 10
  // with 8 slots gives 8 items. A count of 0 or 1 gives a single item at the last run time.
  if (runs.runTimeCount > 1) {
    const std::size_t count = std::min<std::size_t>(runs.runTimeCount, runs.runTimes.size());
    for (std::size_t i = 0; i < count; ++i) {
      item.time = runs.runTimes[i];
      addItem(item);
    }
  } else {
    item.time = runs.lastRunTime;
    addItem(item);
  }
}

void ActionCollector::onDialogMru(const DialogMruRecord& record) {
  ActionItem item;
  item.type = ActionType::OpenSaveDialogFile;
  item.setPath(record.path);
  item.time = record.time;
  addItem(item);
}

void ActionCollector::onRecentShortcut(const RecentShortcutRecord& record) {
  if (record.targetPath.empty()) return;
  ActionItem item;
  item.type = ActionType::OpenFileOrFolder;
  item.setPath(record.targetPath);
  // The time is the shortcut file's last write time, not the target's.
  item.time = record.shortcutEntry.lastWriteTime;
  addItem(item);
}

void ActionCollector::onInstalledProgram(const InstalledProgramRecord& record) {
  ActionItem item;
  item.type = ActionType::SoftwareInstallation;
  item.setPath(record.iconPath);
  item.setMoreInfo(record.displayName);
  item.time = record.lastWriteTime;
  addItem(item);
}

void ActionCollector::onShellBag(const ShellBagRecord& record) {
  if (record.viewMode == 0) return;
  ActionItem item;
  item.type = ActionType::ViewFolderInExplorer;
  item.setPath(record.folderPath);
  item.time = record.nodeTime;
  addItem(item);
}

bool ActionCollector::onWlanEvent(const WlanEventRecord& record) {
  ActionItem item;
  // Only connects and disconnects become items. Every kind, including the ignored ones, returns
  // true.
  if (record.kind == WlanEventRecord::Connected) {
    item.type = ActionType::WirelessConnected;
    item.setMoreInfo(record.ssid + u", " + record.authenticationAlgorithm + u", " + record.cipherAlgorithm + u", " +
                     record.interfaceDescription);
  } else if (record.kind == WlanEventRecord::Disconnected) {
    item.type = ActionType::WirelessDisconnected;
    item.setMoreInfo(record.ssid + u", " + record.interfaceDescription);
  } else {
    return true;
  }
  item.time = record.created;
  addItem(item);
  return true;
}

void ActionCollector::onTaskRun(const TaskRunRecord& record) {
  // A task that never ran (or whose last run is unknown) has no time worth listing.
  if ((record.lastRunTimeLocal >> 32) == 0) return;
  ActionItem item;
  item.type = ActionType::TaskRun;
  item.time = localToUtc(record.lastRunTimeLocal);
  // When the task has no program path, its handler server path stands in.
  item.setPath(record.programPath.empty() ? record.handlerServerPath : record.programPath);
  item.setMoreInfo(record.name + u", " + record.taskPath);
  addItem(item);
}

}  // namespace korvane::actions
