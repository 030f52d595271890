#pragma once
// The video area of a screen: a black panel, and the last picture handed over by whoever decodes
// the preview, drawn at a destination box inside the panel. The picture may be handed over from
// any thread; the renderer reads it under the same lock.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/MediaPlayer.h"
#include "skin/Widget.h"

namespace skin {

struct PanelFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height pixels, bytes R, G, B, A, rows packed
  Rect dest;                       // inside the panel, relative to its top-left; scaled to fit
  std::uint64_t serial = 0;        // the decoder's picture number, 0 when unknown
  bool Empty() const { return rgba.empty() || width <= 0 || height <= 0; }
};

class VideoPanel final : public Widget {
 public:
  explicit VideoPanel(const Rect& bounds);
  void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

  Color Background() const { return background_; }
  void SetBackground(Color c);

  // Any thread. Takes the picture; one whose pixel count does not match its size is refused
  // (returns false) and the panel keeps what it had.
  bool SetFrame(PanelFrame frame);
  // Any thread. Copies a decoder's picture unless it is the one already held (same serial and
  // destination).
  bool SetFrame(const platform::VideoFrame& frame, const Rect& dest);
  // Any thread. Back to a plain black panel.
  void ClearFrame();
  bool HasFrame() const;

  // Runs fn with the picture held now, under the panel's lock (renderer).
  template <class Fn>
  void ReadFrame(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    fn(frame_);
  }

 private:
  Color background_ = kBlack;
  mutable std::mutex mutex_;
  PanelFrame frame_;
};

}  // namespace skin
