/*
 * Holds the panel's picture under the mutex, so decoder threads and the renderer see whole frames;
 * each accepted change calls Touch after the lock is released.
 */
#include "skin/VideoPanel.h"

namespace skin {

namespace {
bool SizeMatches(int w, int h, std::size_t bytes) {
  // Four bytes per pixel, so 2 by 3 needs 24 bytes; multiplied in size_t so that large sizes do
  // not overflow int.
  return w > 0 && h > 0 && bytes == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}
}  // namespace

VideoPanel::VideoPanel(const Rect& bounds) : Widget(bounds) {}

void VideoPanel::SetBackground(Color c) {
  background_ = c;
  Touch();
}

bool VideoPanel::SetFrame(PanelFrame frame) {
  if (!SizeMatches(frame.width, frame.height, frame.rgba.size())) return false;
  {
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
  }
  Touch();
  return true;
}

bool VideoPanel::SetFrame(const platform::VideoFrame& frame, const Rect& dest) {
  if (!SizeMatches(frame.width, frame.height, frame.rgba.size())) return false;
  {
    std::lock_guard lock(mutex_);
    // A serial of 0 never matches, so such a picture is copied every time.
    if (frame.serial != 0 && frame.serial == frame_.serial && dest == frame_.dest) return true;
    frame_.width = frame.width;
    frame_.height = frame.height;
    frame_.rgba = frame.rgba;
    frame_.dest = dest;
    frame_.serial = frame.serial;
  }
  Touch();
  return true;
}

void VideoPanel::ClearFrame() {
  {
    std::lock_guard lock(mutex_);
    if (frame_.Empty()) return;
    frame_ = PanelFrame{};
  }
  Touch();
}

bool VideoPanel::HasFrame() const {
  std::lock_guard lock(mutex_);
  return !frame_.Empty();
}

}  // namespace skin
