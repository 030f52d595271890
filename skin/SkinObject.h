#pragma once
// One named object of a loaded skin: its box, look (an image part, possibly cross-fading from
// the previous look), caption, state and command texts. Objects are owned by their SkinEngine
// and live until the next Load; the program keeps plain pointers to them. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "skin/Geometry.h"
#include "skin/SkinDefinition.h"

namespace skin {

class SkinEngine;

// What an object shows: a part of an image, unscaled from the object's top-left.
struct Look {
  std::string image;  // empty: no image
  SourceRect source;
  bool operator==(const Look&) const = default;
};

// A cross-fade in progress from an earlier look to the object's current one.
struct Fade {
  Look from;
  platform::Millis start = 0;
  platform::Millis duration = 0;
};

class SkinObject final {
 public:
  SkinObject(SkinEngine& engine, const ObjectDefinition& def, SkinObject* parent);
  SkinObject(const SkinObject&) = delete;
  SkinObject& operator=(const SkinObject&) = delete;

  const std::string& Name() const { return name_; }
  ObjectKind Kind() const { return kind_; }
  SkinObject* Parent() const { return parent_; }
  const std::vector<SkinObject*>& Children() const { return children_; }

  const Rect& Bounds() const { return rect_; }
  void SetBounds(const Rect& r);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // A disabled object draws its caption in the skin's disabled colour. Active and enabled are
  // the same state under two names. Event texts run either way: the program runs them itself.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Active() const { return enabled_; }
  void SetActive(bool on) { SetEnabled(on); }

  // An invisible object hides its children too.
  bool Visible() const { return visible_; }
  void SetVisible(bool on);

  // Command text of an event; "" means none.
  const std::string& EventText(Event e) const { return events_[EventSlot(e)]; }
  void SetEventText(Event e, const std::string& text);

  const Look& CurrentLook() const { return look_; }
  const std::string& ImageName() const { return look_.image; }
  const SourceRect& Source() const { return look_.source; }
  // Shows a part of an image at once (ends any fade).
  void ChangeImage(const std::string& image, const SourceRect& source);
  // Shows a part of an image by cross-fading from the current look over durationMs, timed by
  // the engine's clock. A duration of 0 is a plain change.
  void FadeImage(const std::string& image, const SourceRect& source, int durationMs);
  // The fade in progress at time now, if any.
  const std::optional<Fade>& CurrentFade() const { return fade_; }
  // Weight of the current look against the fade's earlier look at time now: 0 at the fade's
  // start, 1 at its end and whenever no fade runs.
  double BlendFraction(platform::Millis now) const;
  bool FadingAt(platform::Millis now) const { return BlendFraction(now) < 1.0; }

  std::optional<Color> Fill() const { return fill_; }
  int Alpha() const { return alpha_; }
  void SetAlpha(int alpha);
  const FontSpec& Font() const { return font_; }
  Color TextColor() const { return textColor_; }
  Align TextAlign() const { return align_; }

 private:
  friend class SkinEngine;
  void Touch();

  SkinEngine& engine_;
  std::string name_;
  ObjectKind kind_;
  SkinObject* parent_;
  std::vector<SkinObject*> children_;
  Rect rect_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  std::array<std::string, 4> events_;
  Look look_;
  std::optional<Fade> fade_;
  std::optional<Color> fill_;
  int alpha_ = 255;
  FontSpec font_;
  Color textColor_;
  Align align_;
};

}  // namespace skin
