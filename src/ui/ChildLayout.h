#pragma once
// The positions of a resizable dialog's children, captured once, from which they are moved
// when the dialog changes size; and the size grip in its bottom-right corner.

#include <windows.h>

#include <cstddef>
#include <vector>

namespace korvane::ui {

class ChildLayout {
 public:
  static constexpr std::size_t kMaxChildren = 128;  // later children cannot be moved

  // Records the dialog's client rectangle and each child's rectangle in client coordinates.
  void capture(HWND dialog);
  // Queues control `id` at its captured place shifted by the factors times the growth of the
  // client area (width grows by widthFactor times the horizontal growth; height stays).
  void move(HDWP positions, int id, double xFactor, double yFactor, double widthFactor) const;
  // Paints the size grip (for WM_PAINT) and remembers where.
  void paintGrip();
  // Where the grip was last painted: invalidated after each resize.
  const RECT& gripRect() const { return grip_; }
  std::size_t count() const { return children_.size(); }

 private:
  struct Child {
    HWND handle;
    RECT rect;
  };
  RECT grip_{};
  HWND dialog_ = nullptr;
  std::vector<Child> children_;
  RECT captured_{};
};

}  // namespace korvane::ui
