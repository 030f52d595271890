#pragma once
// Widgets are the drawn things of a form besides its skin: the seven-segment label, the LED bar
// gauge, the video panel, the text grid. Each is a plain model; the renderer draws it through
// the visitor, so no widget knows how it is drawn.

#include <atomic>
#include <cstdint>

#include "skin/Geometry.h"

namespace skin {

class SegmentLabel;
class BarGauge;
class VideoPanel;
class TextGrid;

class WidgetVisitor {
 public:
  virtual ~WidgetVisitor() = default;
  virtual void Visit(const SegmentLabel& w) = 0;
  virtual void Visit(const BarGauge& w) = 0;
  virtual void Visit(const VideoPanel& w) = 0;
  virtual void Visit(const TextGrid& w) = 0;
};

class Widget {
 public:
  virtual ~Widget() = default;
  virtual void Accept(WidgetVisitor& v) const = 0;

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& r);
  // Moves the widget, keeping its size.
  void SetPosition(int left, int top);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  // Asks for a redraw.
  void Repaint() { Touch(); }
  // Counts changes; the display redraws when it moves. Any thread may read it.
  std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

 protected:
  explicit Widget(const Rect& bounds) : bounds_(bounds) {}
  void Touch() { generation_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  Rect bounds_;
  bool visible_ = true;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace skin
