#pragma once
// The quick filter bar: a child dialog of the main window above the list, with the filter
// text, the find mode, the columns searched and whether matching rows are shown or hidden.
// Half a second after the user's last change it reads its controls into its settings and tells
// its parent with kQuickFilterChanged; the parent then filters the list.

#include <windows.h>

#include <cstdint>

#include "config/Settings.h"
#include "ui/Dialog.h"

namespace korvane::dialogs {

// Sent (not posted) to the bar's parent when a change has settled; wParam and lParam are 0.
inline constexpr UINT kQuickFilterChanged = WM_USER + 105;

class QuickFilterBar : public ui::DataDialog {
 public:
  static constexpr UINT_PTR kTimerId = 65;
  static constexpr UINT kTimerInterval = 100;  // ms, while the bar is shown
  static constexpr DWORD kQuietTime = 500;     // ms without a change before it is reported
  static constexpr int kDroppedWidth = 350;    // pixels, each combo box's list
  static constexpr int kTextCapacity = 4095;   // the edit box is read up to 4,094 characters

  // The bar works on `settings` (the main window's working copy), which must outlive it.
  explicit QuickFilterBar(config::QuickFilterSettings& settings);

  config::QuickFilterSettings& settings() { return settings_; }
  // The filter text's edit box (null before the bar exists).
  HWND editBox() const;
  // The bottom of the group box in the bar's client coordinates (0 before the bar exists).
  int groupBoxBottom() const;

  // A change waits for the timer.
  bool changePending() const { return pending_; }
  // One timer tick at tick count `now`: reports a change that has been quiet for more than
  // kQuietTime. True when it reported one.
  bool onTick(DWORD now);

  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The settings to the controls, or the controls into the settings: the text, and for each
  // combo box the mode of its selected item (0 when none is selected; a mode that no item has
  // selects none).
  void exchange(bool toControls) override;
  INT_PTR onCommand(int code, int id, HWND control) override;
  INT_PTR onInitDialog() override;

 private:
  void fillComboBoxes();
  void layoutControls();
  void noteChange();

  config::QuickFilterSettings& settings_;
  bool loading_ = false;  // the controls are being loaded: their notifications are no changes
  bool pending_ = false;
  DWORD changedAt_ = 0;
  // Distances kept from the client area's right edge: the right edges of the edit box and of
  // the group box, the left edges of the combo boxes.
  int editMargin_ = 0;
  int groupMargin_ = 0;
  int comboMargins_[3] = {};
};

}  // namespace korvane::dialogs
