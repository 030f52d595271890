#pragma once
// A small software drawing kit for the skin generator: float RGBA images, anti-aliased coverage
// masks (shapes and text), blur and dilation for glows, gradients, and PNG input/output through
// SDL2_image. Everything is deterministic so the same sources always give the same PNGs.
//
// Skins are built from masks: a shape or a text becomes a coverage mask, and a mask is painted
// onto an image with a colour or a paint function (gradient). Glows are blurred masks added on top.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skingen {

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  // 0xRRGGBB.
  static Color Hex(std::uint32_t rgb, float alpha = 1.0f);
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Multiplies the colour channels (not alpha) by f.
  Color Scaled(float f) const { return {r * f, g * f, b * f, a}; }
};

Color Mix(const Color& from, const Color& to, float t);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  // From left, top, right, bottom as the skin commands write them (right and bottom exclusive).
  static constexpr Rect LTRB(int l, int t, int r, int b) { return {l, t, r - l, b - t}; }
  constexpr int Right() const { return x + w; }
  constexpr int Bottom() const { return y + h; }
  constexpr Rect Inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  constexpr Rect Offset(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

struct PointF {
  float x = 0, y = 0;
};

// Coverage 0..1 per pixel.
class Mask {
 public:
  Mask() = default;
  Mask(int width, int height) : w_(width), h_(height), a_(std::size_t(width) * height, 0.0f) {}

  int Width() const { return w_; }
  int Height() const { return h_; }
  float At(int x, int y) const {
    return (x < 0 || y < 0 || x >= w_ || y >= h_) ? 0.0f : a_[std::size_t(y) * w_ + x];
  }
  float& Ref(int x, int y) { return a_[std::size_t(y) * w_ + x]; }

  // Gaussian-like blur (three box passes) with the given radius in pixels.
  Mask Blurred(float radius) const;
  // Grows the covered area by r pixels (round pen).
  Mask Dilated(int r) const;
  // Shrinks the covered area by r pixels.
  Mask Eroded(int r) const;
  Mask Shifted(int dx, int dy) const;
  Mask Scaled(float f) const;
  // Coverage of this and not of other.
  Mask Minus(const Mask& other) const;
  Mask Union(const Mask& other) const;
  Mask Intersect(const Mask& other) const;
  // Bounding box of pixels above the threshold; empty rect when none.
  Rect InkBounds(float threshold = 0.02f) const;

 private:
  // Covered pixels grown by margin, clipped to the canvas: the only part an operation that
  // spreads coverage by at most margin pixels needs to visit.
  Rect Active(int margin) const;

 public:
 private:
  int w_ = 0, h_ = 0;
  std::vector<float> a_;
};

// Colour of a pixel for painting; gradients are paints.
using Paint = std::function<Color(int x, int y)>;

Paint Solid(const Color& c);
struct Stop {
  float at;  // 0..1 along the gradient
  Color color;
};
// Vertical gradient between rows y0 and y1 (clamped outside).
Paint VerticalGradient(float y0, float y1, std::vector<Stop> stops);
// Horizontal gradient between columns x0 and x1 (clamped outside).
Paint HorizontalGradient(float x0, float x1, std::vector<Stop> stops);
Color SampleStops(const std::vector<Stop>& stops, float t);

class Image {
 public:
  Image() = default;
  Image(int width, int height, const Color& fill = {0, 0, 0, 0});

  int Width() const { return w_; }
  int Height() const { return h_; }
  const Color& At(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
  Color& Ref(int x, int y) { return px_[std::size_t(y) * w_ + x]; }

  // Source-over of c with extra coverage.
  void Blend(int x, int y, const Color& c, float coverage = 1.0f);
  // Adds light: rgb += c.rgb * coverage * c.a, alpha raised to cover.
  void AddLight(int x, int y, const Color& c, float coverage);

  void Fill(const Mask& m, const Color& c, int dx = 0, int dy = 0);
  void Fill(const Mask& m, const Paint& p, int dx = 0, int dy = 0);
  void Glow(const Mask& m, const Color& c, int dx = 0, int dy = 0);
  void FillRect(const Rect& r, const Paint& p);
  void FillRect(const Rect& r, const Color& c) { FillRect(r, Solid(c)); }
  // Applies f to every pixel of the image.
  void Map(const std::function<Color(int x, int y, const Color&)>& f);

  Image Crop(const Rect& r) const;
  // Draws src with source-over at x, y.
  void Draw(const Image& src, int x, int y, float opacity = 1.0f);
  // Copies src pixels as they are (no blending) at x, y.
  void Put(const Image& src, int x, int y);

  // Writes the PNG through a temporary file and a rename, so a reader never sees half a file.
  // Throws std::runtime_error on failure.
  void SavePng(const std::filesystem::path& path) const;
  static Image LoadPng(const std::filesystem::path& path);

 private:
  int w_ = 0, h_ = 0;
  std::vector<Color> px_;
};

// Shapes as masks on a canvas of w x h.
Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius);
Mask RoundRectMask(int w, int h, const Rect& r, float radius);
Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry);
Mask PolygonMask(int w, int h, const std::vector<PointF>& points);
Mask LineMask(int w, int h, PointF a, PointF b, float thickness);
// A ring: the rounded rect minus the same rect inset by thickness.
Mask RoundRingMask(int w, int h, const Rect& r, float radius, float thickness);

enum class Align { Left, Center, Right };

// Fonts are DejaVu files by base name ("DejaVuSans-Bold"), sizes in pixels.
class Fonts {
 public:
  explicit Fonts(std::filesystem::path folder);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Renders text on a canvas of w x h so that its ink box is placed in box: horizontally by
  // align, vertically centred on the ink (capitals and digits look centred). Throws when the
  // font cannot be opened.
  Mask Text(int w, int h, const std::string& face, int px, const std::string& text, const Rect& box,
            Align align = Align::Center);
  // Renders one line of text the way a caption is laid out: the line box (advance width and
  // font height, leading blanks included) aligned in box and centred vertically.
  Mask Line(int w, int h, const std::string& face, int px, const std::string& text, const Rect& box,
            Align align);
  // The largest pixel size up to maxPx whose ink fits in box (at least 6).
  int FitSize(const std::string& face, int maxPx, const std::string& text, const Rect& box);
  // Ink box of the rendered text at the origin.
  Rect InkSize(const std::string& face, int px, const std::string& text);

 private:
  struct Face;
  Face& Open(const std::string& face, int px);
  Mask Render(const std::string& face, int px, const std::string& text);

  std::filesystem::path folder_;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace skingen
