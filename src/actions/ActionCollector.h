#pragma once
// What collect runs: each source reports through a sink interface of its own (the event log
// and scheduler readers through their virtual operations); the collector implements all of
// them, turns each record into ActionItems and hands those to the ActionSink it was given.
// Callers use collect (actions/Collect.h); the record-by-record operations are public so that
// each conversion can be tested alone.

#include <cstdint>
#include <string_view>

#include "actions/ActionItem.h"
#include "actions/Collect.h"
#include "eventlog/ClassicEventLogReader.h"
#include "eventlog/TaskRunReader.h"
#include "eventlog/WlanEventReader.h"
#include "sources/DialogHistory.h"
#include "sources/InstalledSoftware.h"
#include "sources/Prefetch.h"
#include "sources/RecentShortcuts.h"
#include "sources/ShellBags.h"

namespace korvane::actions {

class ActionCollector final : public PrefetchSink,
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

  explicit ActionCollector(ActionSink& sink) : sink_(sink) {}

  // Every source of the options' scope, in collect's order.
  void run(const CollectOptions& options);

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

 private:
  // One record of a classic log, with currentLogKind telling which log: the event classifier
  // decides whether it is listed and as what.
  void onEventRecord(const platform::ClassicEventRecord& record) override;

  // The archived copies of one log (those matching `archivePattern` in winevt\Logs, sorted by
  // name), then the live log.
  void readClassicLog(LogKind kind, std::u16string_view logName, std::u16string_view archivePattern);

  void collectPrefetchRuns();
  void collectBlueScreens();

  void addItem(const ActionItem& item) { sink_.addItem(item); }

  ActionSink& sink_;
  DriveTable drives_;
  int currentLogKind_ = NoLog;
};

}  // namespace korvane::actions
