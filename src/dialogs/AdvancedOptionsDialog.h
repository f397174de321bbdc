#pragma once
// The "Advanced Options" dialog: the time filter, that is whether the list shows only the
// activity of a recent period, and how long that period is (a number of seconds, minutes,
// hours or days). Resizable; OK and Cancel keep to the bottom-right corner.

#include <windows.h>

#include <cstdint>

#include "config/Settings.h"
#include "ui/ChildLayout.h"
#include "ui/Dialog.h"

namespace korvane::dialogs {

// The three values the dialog edits, as Settings keeps them.
struct TimeFilterOptions {
  std::int32_t enabled = 0;
  std::int32_t value = 0;
  std::int32_t unit = 0;  // 1 seconds, 2 minutes, 3 hours, 4 days; 0 when none is chosen

  static TimeFilterOptions from(const config::Settings& settings) {
    return {settings.lastTimeFilter, settings.lastTimeFilterValue, settings.lastTimeFilterUnit};
  }
  void storeInto(config::Settings& settings) const {
    settings.lastTimeFilter = enabled;
    settings.lastTimeFilterValue = value;
    settings.lastTimeFilterUnit = unit;
  }
  friend bool operator==(const TimeFilterOptions&, const TimeFilterOptions&) = default;
};

class AdvancedOptionsDialog : public ui::DataDialog {
 public:
  static constexpr int kMinTrackWidth = 200;  // pixels
  static constexpr int kMinTrackHeight = 100;

  explicit AdvancedOptionsDialog(const TimeFilterOptions& options);

  // The values as the controls last gave them (after every click, and on OK).
  const TimeFilterOptions& options() const { return options_; }

  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void exchange(bool toControls) override;
  INT_PTR onCommand(int code, int id, HWND control) override;
  INT_PTR onInitDialog() override;
  INT_PTR onNotify(int id, NMHDR* header) override { return 1; }

 private:
  // The number box and the unit list are usable only while the period switch is on.
  void enablePeriodControls();

  ui::ChildLayout layout_;
  TimeFilterOptions options_;
};

// Edits the time filter of `settings` over `owner`; on OK the values are stored in `settings`
// and the answer is true (the caller then collects the list again). Cancel changes nothing.
bool runAdvancedOptions(HWND owner, config::Settings& settings);

}  // namespace korvane::dialogs
