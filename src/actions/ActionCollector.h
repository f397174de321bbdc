#pragma once
// Runs every source in a fixed order and turns what each reports into ActionItems, which it
// hands one at a time to its abstract addItem. Each source reports through a sink interface of
// its own (the event log and scheduler readers through their virtual operations); the
// collector implements all of them, so one object receives every record of every source.

#include <cstdint>
#include <string_view>

#include "actions/ActionItem.h"
#include "eventlog/ClassicEventLogReader.h"
#include "eventlog/TaskRunReader.h"
#include "eventlog/WlanEventReader.h"
#include "sources/DialogHistory.h"
#include "sources/InstalledSoftware.h"
#include "sources/Prefetch.h"
#include "sources/RecentShortcuts.h"
#include "sources/ShellBags.h"

namespace korvane::actions {

class ActionCollector : public PrefetchSink,
                        public DialogMruSink,
                        public RecentShortcutSink,
                        public InstalledProgramSink,
                        public ClassicEventLogReader,
                        public ShellBagSink,
                        public WlanEventReader,
                        public TaskRunReader {
 public:
  // Which classic log is being read (the event classifier asks).
  enum LogKind { NoLog = 0, SystemLog = 1, ApplicationLog = 2, SecurityLog = 3 };

  // Which sources a collection runs: all of them, only those of the machine, or only those of
  // the current user (the Open/Save dialog history, Recent shortcuts, the user's installed
  // software, ShellBags), so that several profiles of one installation can be read in turn
  // with the machine's traces read once.
  enum class Scope { Everything, Machine, User };

  // Every source of the scope, in this order, each independent of the others (a source that
  // finds nothing or fails makes no items): Prefetch; the Open/Save dialog history (plain,
  // then item-ID lists); Recent shortcuts; installed software (local machine, then current
  // user); ShellBags; the System, Application and Security logs with their archived copies
  // (only while readClassicLogs is on); crash dumps; the WLAN AutoConfig log; the Task
  // Scheduler.
  void collect(Scope scope = Scope::Everything);

  // Takes one item; the item may be discarded when the call returns.
  virtual void addItem(const ActionItem& item) = 0;

  // The "ReadArchiveFiles" option: when off, none of the System, Application and Security
  // logs is read, neither the archived copies nor the live logs.
  bool readClassicLogs = true;
  int currentLogKind() const { return currentLogKind_; }

  // The sinks: each turns one record into items.
  void onPrefetchFile(const platform::FindRecord& entry, const ReferencedFileRecord& executable,
                      const PrefetchRunRecord& runs) override;
  void onDialogMru(const DialogMruRecord& record) override;
  void onRecentShortcut(const RecentShortcutRecord& record) override;
  void onInstalledProgram(const InstalledProgramRecord& record) override;
  void onShellBag(const ShellBagRecord& record) override;
  bool onWlanEvent(const WlanEventRecord& record) override;
  void onTaskRun(const TaskRunRecord& record) override;

 protected:
  // One record of a classic log, with currentLogKind telling which log: the event classifier
  // decides whether it is listed and as what.
  void onEventRecord(const EventRecordView& view) override;

  // The archived copies of one log (those matching `archivePattern` in winevt\Logs, sorted by
  // name), then the live log.
  void readClassicLog(LogKind kind, std::u16string_view logName, std::u16string_view archivePattern);

 private:
  void collectPrefetchRuns();
  void collectBlueScreens();

  DriveTable drives_;
  int currentLogKind_ = NoLog;
};

}  // namespace korvane::actions
