/*
 * Implements the shared look. It provides the colour stop tables for chrome and gold, and the
 * backdrop gradient with two light pools. The text, ring, gloss, well and glow effects each derive
 * masks from a caller's shape (dilate, erode, blur, shift, subtract, intersect) and fill or glow
 * them into the image, back to front. Each function draws only into the image it is given and
 * keeps no state between calls.
 */
#include "tools/skingen/Theme.h"

#include <algorithm>
#include <cmath>

namespace skingen::theme {

namespace {

// Smooth pool of light: 1 at the centre, 0 at radius and beyond, no visible edge.
float Pool(float x, float y, float cx, float cy, float radius) {
  // d2 is the squared distance in units of radius, so (1 - d2)^2 falls to 0 with zero slope at the
  // rim; for example, halfway out d2 = 0.25 gives 0.5625.
  const float d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
  if (d2 >= 1.0f) return 0.0f;
  const float f = 1.0f - d2;
  return f * f;
}

}  // namespace

std::vector<Stop> ChromeStops() {
  return {{0.00f, Color::Hex(0xFFFFFF)}, {0.30f, Color::Hex(0xC9D4EC)},
          {0.48f, Color::Hex(0x6E7A9C)}, {0.52f, Color::Hex(0x2B2F4A)},
          {0.62f, Color::Hex(0x8F9BBD)}, {0.85f, Color::Hex(0xE6ECFA)},
          {1.00f, Color::Hex(0x9FA9C4)}};
}

std::vector<Stop> GoldStops() {
  return {{0.00f, Color::Hex(0xFFFBE0)}, {0.35f, Color::Hex(0xFFD94A)},
          {0.50f, Color::Hex(0xB86A00)}, {0.55f, Color::Hex(0x7A3C00)},
          {0.70f, Color::Hex(0xE89A10)}, {1.00f, Color::Hex(0xFFE88A)}};
}

void Backdrop(Image& img) {
  const float w = float(img.Width()), h = float(img.Height());
  const std::vector<Stop> sky = {
      {0.00f, Color::Hex(0x1A0944)}, {0.45f, Color::Hex(0x100532)}, {1.00f, Color::Hex(0x060214)}};
  const Color magenta = Color::Hex(0xB0148C);
  const Color blue = Color::Hex(0x1450C8);
  img.Map([&](int x, int y, const Color&) {
    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
    // Pixel centres are sampled, and the sky stops are indexed by height alone, from 0 at the top
    // edge to 1 at the bottom.
    Color c = SampleStops(sky, fy / h);
    // The magenta pool is centred on the bottom edge at 10% across with a radius of 70% of the
    // width; the blue one sits at the top-right corner. Their weighted colours are added, and each
    // channel is clamped to 1.
    const float m = 0.30f * Pool(fx, fy, 0.10f * w, 1.00f * h, 0.70f * w);
    const float b = 0.22f * Pool(fx, fy, 0.95f * w, 0.00f, 0.60f * w);
    c.r = std::min(1.0f, c.r + magenta.r * m + blue.r * b);
    c.g = std::min(1.0f, c.g + magenta.g * m + blue.g * b);
    c.b = std::min(1.0f, c.b + magenta.b * m + blue.b * b);
    // Alpha is forced to 1, and the old pixel is ignored, so the backdrop is fully opaque whatever
    // the image held before.
    c.a = 1.0f;
    return c;
  });
}

void MetalText(Image& img, const Mask& text, const std::vector<Stop>& stops, const Color& outline,
               int outlineWidth) {
  const Rect ink = text.InkBounds();
  const Mask rim = text.Dilated(outlineWidth);
  // Order matters: the blurred shadow goes first, 2 right and 3 down, then the outline, then the
  // letters on top, so the outline shows only where the dilated rim reaches past the glyphs.
  img.Fill(rim.Blurred(3.0f).Shifted(2, 3), Color::Hex(0x000000, 0.65f));
  img.Fill(rim, outline);
  // The gradient spans the ink bounds rather than the layout box, so all the stops land on the
  // glyphs themselves.
  img.Fill(text, VerticalGradient(float(ink.y), float(ink.Bottom()), stops));
}

void NeonText(Image& img, const Mask& text, const Color& color, Light light, float glow) {
  if (light == Light::On) {
    // The lit form draws a wide glow (text grown by 1 and blurred by glow) and a tight one
    // (blurred by 0.35 of glow). It then draws a darkened edge, the colour itself, and a
    // near-white core on the eroded text.
    const Mask wide = text.Dilated(1).Blurred(glow);
    img.Glow(wide, color.WithAlpha(0.9f));
    img.Glow(text.Blurred(glow * 0.35f), color.WithAlpha(0.8f));
    img.Fill(text.Dilated(1), Mix(color, kInk, 0.35f));
    img.Fill(text, color);
    img.Fill(text.Eroded(1), Mix(color, kWhiteHot, 0.7f));
  } else {
    // The unlit form uses the same three masks without glow, mixed further toward kInk at the edge
    // (0.82) than at the core (0.52).
    img.Fill(text.Dilated(1), Mix(color, kInk, 0.82f));
    img.Fill(text, Mix(color, kInk, 0.62f));
    img.Fill(text.Eroded(1), Mix(color, kInk, 0.52f));
  }
}

void ChromeRing(Image& img, const Rect& rect, float radius, float thickness) {
  const Mask ring = RoundRingMask(img.Width(), img.Height(), rect, radius, thickness);
  img.Fill(ring, VerticalGradient(float(rect.y), float(rect.Bottom()), ChromeStops()));
  // A dark hairline inside the ring seats whatever sits within.
  const Rect in = {rect.x + int(thickness), rect.y + int(thickness), rect.w - 2 * int(thickness),
                   rect.h - 2 * int(thickness)};
  // The inner ring is inset by the thickness truncated to an int, and its radius shrinks by the
  // thickness, never below 0. For example, a rect 100 wide with thickness 2.5 is inset 2 on each
  // side, giving 96 wide with a 1-pixel dark ring.
  img.Fill(RoundRingMask(img.Width(), img.Height(), in, std::max(0.0f, radius - thickness), 1.0f),
           Color::Hex(0x000000, 0.7f));
}

void GlossFill(Image& img, const Mask& shape, const Rect& box, const Color& top,
               const Color& bottom, float gloss) {
  img.Fill(shape, VerticalGradient(float(box.y), float(box.Bottom()), {{0, top}, {1, bottom}}));
  // A gloss of zero or less skips the highlight and leaves only the gradient.
  if (gloss <= 0.0f) return;
  // The highlight runs from 2 px inside the sides and 1.5 px below the top down to 48% of the box
  // height. It is clipped to the shape so it never passes the corners, and its alpha fades from
  // gloss to 0.03 over the top half.
  const Mask upper = RoundRectMask(img.Width(), img.Height(), float(box.x) + 2.0f,
                                   float(box.y) + 1.5f, float(box.Right()) - 2.0f,
                                   float(box.y) + float(box.h) * 0.48f, float(box.h) * 0.25f);
  const Mask highlight = upper.Intersect(shape);
  img.Fill(highlight,
           VerticalGradient(float(box.y), float(box.y) + float(box.h) * 0.5f,
                            {{0, kWhiteHot.WithAlpha(gloss)}, {1, kWhiteHot.WithAlpha(0.03f)}}));
}

void Well(Image& img, const Rect& rect, float radius, const Color& fill) {
  const Mask shape = RoundRectMask(img.Width(), img.Height(), rect, radius);
  img.Fill(shape, fill);
  // The shape minus itself shifted 2 right and 2 down leaves bands along the top and left. These
  // are blurred and clipped back to the shape, so the shadow stays inside.
  const Mask shade = shape.Minus(shape.Shifted(2, 2)).Blurred(2.0f).Intersect(shape);
  img.Fill(shade, Color::Hex(0x000000, 0.8f));
}

void OuterGlow(Image& img, const Mask& shape, const Color& color, float radius, float strength) {
  // The shape itself is subtracted, so the glow lights only the outside and leaves the shape's own
  // fill untouched.
  const Mask halo = shape.Dilated(1).Blurred(radius).Minus(shape);
  img.Glow(halo, color.WithAlpha(strength));
}

}  // namespace skingen::theme
