/*
 * Setters call Touch only when the value actually changes, so setting an equal value causes no
 * redraw.
 */
#include "skin/Widget.h"

namespace skin {

void Widget::SetBounds(const Rect& r) {
  if (r == bounds_) return;
  bounds_ = r;
  Touch();
}

void Widget::SetPosition(int left, int top) {
  SetBounds(Rect{left, top, bounds_.width, bounds_.height});
}

void Widget::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  Touch();
}

}  // namespace skin
