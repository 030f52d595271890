/*
 * Holds one object's drawable state and reports each change by raising the engine's generation
 * counter through Touch. The setters return early when the value is unchanged. An image change
 * either replaces the look at once, or keeps the old look in fade_ with a start time so that
 * BlendFraction can mix the old and new looks.
 */
#include "skin/SkinObject.h"

#include <algorithm>

#include "skin/SkinEngine.h"

namespace skin {

SkinObject::SkinObject(SkinEngine& engine, const ObjectDefinition& def, SkinObject* parent)
    : engine_(engine),
      name_(def.name),
      kind_(def.kind),
      parent_(parent),
      rect_(def.rect),
      caption_(def.caption),
      visible_(def.visible),
      events_(def.events),
      look_{def.image, def.source.value_or(SourceRect{0, 0, def.rect.width, def.rect.height})},
      fill_(def.fill),
      alpha_(def.alpha),
      font_(def.font),
      textColor_(def.textColor),
      align_(def.align) {}

void SkinObject::Touch() {
  ++engine_.generation_;
}

void SkinObject::SetBounds(const Rect& r) {
  if (r == rect_) return;
  rect_ = r;
  Touch();
}

void SkinObject::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Touch();
}

void SkinObject::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Touch();
}

void SkinObject::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  Touch();
}

void SkinObject::SetEventText(Event e, const std::string& text) {
  // This does not call Touch, so a new event text causes no redraw.
  events_[EventSlot(e)] = text;
}

void SkinObject::SetAlpha(int alpha) {
  // Out-of-range alpha is clamped; for example, 300 becomes 255.
  alpha = std::clamp(alpha, 0, 255);
  if (alpha == alpha_) return;
  alpha_ = alpha;
  Touch();
}

void SkinObject::ChangeImage(const std::string& image, const SourceRect& source) {
  look_ = Look{image, source};
  fade_.reset();
  Touch();
}

void SkinObject::FadeImage(const std::string& image, const SourceRect& source, int durationMs) {
  if (durationMs <= 0) {
    ChangeImage(image, source);
    return;
  }
  // A fade that starts while another runs starts from the look that one was heading for.
  fade_ = Fade{look_, engine_.Clock().Now(), durationMs};
  look_ = Look{image, source};
  Touch();
}

double SkinObject::BlendFraction(platform::Millis now) const {
  if (!fade_ || fade_->duration <= 0) return 1.0;
  platform::Millis elapsed = now - fade_->start;
  if (elapsed <= 0) return 0.0;
  if (elapsed >= fade_->duration) return 1.0;
  // For example, a duration of 400 ms with 100 ms elapsed gives 0.25; any time before the start
  // gives 0.
  return static_cast<double>(elapsed) / static_cast<double>(fade_->duration);
}

}  // namespace skin
