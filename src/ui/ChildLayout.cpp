/*
 * Records a dialog's child rectangles once, in client coordinates, and later queues each control
 * at its place shifted by how much the client area has grown since then. capture must run first;
 * move uses the handle and rectangles it saved.
 */
#include "ui/ChildLayout.h"

namespace korvane::ui {

void ChildLayout::capture(HWND dialog) {
  dialog_ = dialog;
  GetClientRect(dialog, &captured_);
  children_.clear();
  HWND child = GetWindow(dialog, GW_CHILD);
  // Starts from the head of the sibling chain.
  if (child != nullptr) child = GetWindow(child, GW_HWNDFIRST);
  for (; child != nullptr && children_.size() < kMaxChildren; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // Converts the two corner points from screen coordinates to dialog client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    children_.push_back({child, rect});
  }
}

void ChildLayout::move(HDWP positions, int id, double xFactor, double yFactor, double widthFactor) const {
  const HWND control = GetDlgItem(dialog_, id);
  if (control == nullptr) return;
  for (const Child& child : children_) {
    if (child.handle != control) continue;
    RECT client{};
    GetClientRect(dialog_, &client);
    // Example: captured width 400, now 500, so dx is 100; xFactor 0.5 moves the control 50 right
    // and widthFactor 1 widens it by 100. Shrinking gives a negative dx.
    const int dx = client.right - captured_.right;
    const int dy = client.bottom - captured_.bottom;
    const int x = child.rect.left + static_cast<int>(xFactor * dx);
    const int y = child.rect.top + static_cast<int>(yFactor * dy);
    const int width = child.rect.right - child.rect.left + static_cast<int>(widthFactor * dx);
    const int height = child.rect.bottom - child.rect.top;
    DeferWindowPos(positions, control, nullptr, x, y, width, height, SWP_NOZORDER);
    return;
  }
}

void ChildLayout::paintGrip() {
  RECT client{};
  GetClientRect(dialog_, &client);
  grip_ = client;
  // The grip square is one scroll bar wide and one scroll bar high.
  grip_.left = client.right - GetSystemMetrics(SM_CXHSCROLL);
  grip_.top = client.bottom - GetSystemMetrics(SM_CYVSCROLL);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(dialog_, &paint);
  DrawFrameControl(dc, &grip_, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  EndPaint(dialog_, &paint);
}

}  // namespace korvane::ui
