#pragma once
// Collection is a function handed its consumer: collect runs the sources and hands each item
// to an ActionSink. The list view is one sink, a test's recorder another; neither is the
// collector, and neither needs the other.

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionItem.h"

namespace korvane::actions {

// Which sources a collection runs: all of them, only those of the machine, or only those of
// the current user (the Open/Save dialog history, Recent shortcuts, the user's installed
// software, ShellBags), so that several profiles of one installation can be read in turn
// with the machine's traces read once.
enum class CollectScope { Everything, Machine, User };

struct CollectOptions {
  CollectScope scope = CollectScope::Everything;
  // The "ReadArchiveFiles" option: when off, none of the System, Application and Security
  // logs is read, neither the archived copies nor the live logs.
  bool readClassicLogs = true;
};

// One step of a collection over several installations or profiles: the installation and the
// profile it reads (the names the Host and User columns show) and which sources it runs.
struct CollectionPass {
  std::u16string host;  // empty: none named
  std::u16string user;  // empty: the rows belong to no profile (the machine's traces)
  CollectScope scope = CollectScope::Everything;
  // Makes the pass's installation and profile the current platform; false skips the pass. The
  // time zone current after it is the one the host's times are shown in.
  std::function<bool()> enter;
};

// How a load collects: without passes, once over the current platform (the program's usual
// way); otherwise pass after pass into one list. The "User" and "Host" columns follow the six
// columns only when asked for, so the six columns and saved layouts stay as they are otherwise.
struct CollectionPlan {
  std::vector<CollectionPass> passes;
  bool userColumn = false;
  bool hostColumn = false;
};

// What a collection hands its items to.
class ActionSink {
 public:
  virtual ~ActionSink() = default;
  // Takes one item; the item may be discarded when the call returns.
  virtual void addItem(const ActionItem& item) = 0;
  // A pass of a plan has been entered: the items up to the next call are the pass's.
  virtual void beginPass(const CollectionPass&) {}
};

// Every source of the scope, in this order, each independent of the others (a source that
// finds nothing or fails makes no items): Prefetch; the Open/Save dialog history (plain,
// then item-ID lists); Recent shortcuts; installed software (local machine, then current
// user); ShellBags; the System, Application and Security logs with their archived copies
// (only while readClassicLogs is on); crash dumps; the WLAN AutoConfig log; the Task
// Scheduler.
void collect(const CollectOptions& options, ActionSink& sink);

// The plan's passes in order: each entered (a pass that cannot be entered is skipped),
// announced to the sink with beginPass, and collected with its scope. A plan without passes
// collects once over the current platform and announces nothing.
void collect(const CollectionPlan& plan, bool readClassicLogs, ActionSink& sink);

}  // namespace korvane::actions
