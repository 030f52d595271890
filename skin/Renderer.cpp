/*
 * Composes the screen in software: DrawDesktop clears the target to black and draws the desktop's
 * forms in z-order, and each form draws its background, its skin's object tree and then its
 * widgets, all clipped to the form's bounds. Skin objects recurse with a clip that narrows at each
 * level, and are laid through a separate layer when partly transparent or blended between two
 * looks during a fade. Widgets are drawn by a visitor that has one method per widget kind. Images
 * are loaded lazily from each skin folder, and fonts and rendered texts are cached too; ClipScope
 * puts back the target's clip after each step.
 */
#include "skin/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "skin/BarGauge.h"
#include "skin/Desktop.h"
#include "skin/Form.h"
#include "skin/SegmentLabel.h"
#include "skin/SkinEngine.h"
#include "skin/TextGrid.h"
#include "skin/TextUtil.h"
#include "skin/VideoPanel.h"

namespace skin {

namespace {

constexpr int kDpi = 96;            // font sizes are points on a 96 dpi screen
constexpr int kCaptionPadding = 2;  // pixels between a caption and its object's side
// Reaching this count empties the whole text cache before the next new text is added, so a surface
// that Text returns is for use straight away only.
constexpr std::size_t kMaxCachedTexts = 512;

SDL_Rect ToSdl(const Rect& r) {
  return SDL_Rect{r.left, r.top, r.width, r.height};
}

Uint32 MapColor(SDL_Surface* s, Color c) {
  return SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
}

void Fill(SDL_Surface* target, const Rect& r, Color c) {
  if (r.Empty()) return;
  SDL_Rect sr = ToSdl(r);
  SDL_FillRect(target, &sr, MapColor(target, c));
}

// Darkens the colour channels and keeps alpha: {255,0,0} at 22 percent gives r 255*22/100 = 56.
Color Scale(Color c, int percent) {
  return Color{static_cast<Uint8>(c.r * percent / 100), static_cast<Uint8>(c.g * percent / 100),
               static_cast<Uint8>(c.b * percent / 100), c.a};
}

// Restores a surface's clip rectangle when drawing into it is done.
class ClipScope {
 public:
  // Intersects the requested clip with the current one, so nested scopes can only narrow it. When
  // they do not overlap, the clip becomes a zero rectangle and Empty tells the caller to stop.
  ClipScope(SDL_Surface* s, const SDL_Rect& clip) : s_(s) {
    SDL_GetClipRect(s, &saved_);
    SDL_Rect both;
    if (!SDL_IntersectRect(&saved_, &clip, &both)) both = SDL_Rect{0, 0, 0, 0};
    SDL_SetClipRect(s, &both);
    empty_ = both.w <= 0 || both.h <= 0;
  }
  // Restoring in the destructor puts back the clip on every early return as well.
  ~ClipScope() { SDL_SetClipRect(s_, &saved_); }
  bool Empty() const { return empty_; }

 private:
  SDL_Surface* s_;
  SDL_Rect saved_;
  bool empty_ = false;
};

// True when an ARGB8888 surface has a pixel that is not fully opaque.
bool HasTransparency(SDL_Surface* s) {
  // Steps through rows by pitch because rows may be padded. In ARGB8888 the top byte of each pixel
  // is alpha.
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] >> 24) != 0xFF) return true;
    }
  }
  return false;
}

}  // namespace

// Width and height are clamped to at least 1, so a zero or negative size still gives a usable
// surface.
SurfacePtr MakeSurface(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr)
    throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
  return SurfacePtr(s);
}

// files is filled once, from the first listing of the folder. images records every name looked up,
// with null for misses, so a missing image is not searched for again.
struct Renderer::Folder {
  std::map<std::string, std::filesystem::path> files;  // lower-case base name -> PNG file
  std::map<std::string, SurfacePtr> images;            // loaded or known missing (null)
};

Renderer::Renderer(std::filesystem::path fontFolder) : fontFolder_(std::move(fontFolder)) {
  // Without TTF only captions are missing; the screen still draws.
  ttf_ = TTF_Init() == 0;
}

Renderer::~Renderer() {
  texts_.clear();
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  if (ttf_) TTF_Quit();
}

// Dropping the folders also drops their listings, so the next Image call lists the folder again.
// Surfaces handed out earlier are freed.
void Renderer::DropImages() {
  folders_.clear();
}

SDL_Surface* Renderer::Image(const std::filesystem::path& folder, const std::string& name) {
  if (name.empty()) return nullptr;
  auto& slot = folders_[folder];
  if (!slot) {
    slot = std::make_unique<Folder>();
    std::error_code ec;
    // A folder that cannot be read gives an empty listing, and every name in it stays missing
    // until DropImages.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const auto& p = entry.path();
      if (text::EqualsNoCase(p.extension().string(), ".png"))
        slot->files.emplace(text::ToLower(p.stem().string()), p);
    }
  }
  std::string key = text::ToLower(name);
  auto found = slot->images.find(key);
  if (found != slot->images.end()) return found->second.get();

  SurfacePtr image;
  auto file = slot->files.find(key);
  if (file != slot->files.end()) {
    // A missing or unreadable image draws nothing; the name is remembered as missing.
    if (SDL_Surface* raw = IMG_Load(file->second.c_str())) {
      // Converting to ARGB8888 lets HasTransparency read alpha from the top byte. A failed
      // conversion leaves image null, and the name is stored as missing.
      image.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
      SDL_FreeSurface(raw);
      // Blending costs; an image without a see-through pixel is copied.
      if (image)
        SDL_SetSurfaceBlendMode(
            image.get(), HasTransparency(image.get()) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
  }
  // The pointer is taken before the move. The key was not found above, so emplace always inserts
  // here.
  SDL_Surface* result = image.get();
  slot->images.emplace(key, std::move(image));
  return result;
}

// Fonts are cached by face and size, and a failed open stays cached as null, so it is not retried.
// Without TTF every font is null, so no captions are drawn.
TTF_Font* Renderer::Font(const FontSpec& spec) {
  if (!ttf_) return nullptr;
  auto key = std::make_pair(spec.face, spec.points);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::filesystem::path file = fontFolder_ / (spec.face + ".ttf");
  TTF_Font* font = TTF_OpenFontDPI(file.c_str(), spec.points, kDpi, kDpi);
  if (font == nullptr) {
    // An unknown face falls back to the plain face of the family.
    font = TTF_OpenFontDPI((fontFolder_ / "DejaVuSans.ttf").c_str(), spec.points, kDpi, kDpi);
  }
  fonts_.emplace(key, font);
  return font;
}

SDL_Surface* Renderer::Text(const FontSpec& spec, const std::string& text, Color color) {
  if (text.empty()) return nullptr;
  // Packs the colour into the cache key: {255,128,0,255} becomes 0xFF8000FF. The same text in
  // another colour or size is rendered separately.
  std::uint32_t rgba = (std::uint32_t{color.r} << 24) | (std::uint32_t{color.g} << 16) |
                       (std::uint32_t{color.b} << 8) | color.a;
  auto key = std::make_tuple(spec.face, spec.points, text, rgba);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second.get();
  TTF_Font* font = Font(spec);
  if (font == nullptr) return nullptr;
  if (texts_.size() >= kMaxCachedTexts) texts_.clear();
  SurfacePtr surface(
      TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a}));
  SDL_Surface* result = surface.get();
  texts_.emplace(key, std::move(surface));
  return result;
}

void Renderer::DrawText(SDL_Surface* target, const FontSpec& font, const std::string& text,
                        Color color, const Rect& box, Align align, Uint8 alpha) {
  // Horizontal position: Left puts the text 2 pixels in from the left, Right puts it 2 pixels in
  // from the right, and Center centres it (a box 100 wide with text 40 wide gives left+30).
  // Vertically the text is always centred, and clipping to the box cuts off any overflow.
  SDL_Surface* t = Text(font, text, color);
  if (t == nullptr) return;
  int x = box.left + kCaptionPadding;
  if (align == Align::Center) x = box.left + (box.width - t->w) / 2;
  if (align == Align::Right) x = box.Right() - kCaptionPadding - t->w;
  SDL_Rect dst{x, box.top + (box.height - t->h) / 2, t->w, t->h};
  SDL_Rect clip = ToSdl(box);
  ClipScope scope(target, clip);
  if (scope.Empty()) return;
  // Cached text surfaces are shared between calls, so blend mode and alpha are set afresh for each
  // draw.
  SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(t, alpha);
  SDL_BlitSurface(t, nullptr, target, &dst);
}

void Renderer::DrawLook(SDL_Surface* target, const std::filesystem::path& folder, const Look& look,
                        const Rect& box, Uint8 alpha) {
  // Zero alpha or an empty source draws nothing, and the image is not even loaded.
  if (alpha == 0 || look.source.Empty()) return;
  SDL_Surface* image = Image(folder, look.image);
  if (image == nullptr) return;
  // Unscaled from the box's top-left; a source larger than the box shows its top-left part.
  SDL_Rect src{look.source.left, look.source.top, std::min(look.source.Width(), box.width),
               std::min(look.source.Height(), box.height)};
  SDL_Rect dst{box.left, box.top, src.w, src.h};
  SDL_BlendMode mode;
  SDL_GetSurfaceBlendMode(image, &mode);
  // Opaque images are stored with blending off, under which the alpha modulation would have no
  // effect. A partial alpha therefore turns blending on for this blit only; the saved mode and
  // full alpha are put back afterwards.
  if (alpha < 255) SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(image, alpha);
  SDL_BlitSurface(image, &src, target, &dst);
  SDL_SetSurfaceAlphaMod(image, 255);
  SDL_SetSurfaceBlendMode(image, mode);
}

void Renderer::DrawObjectContent(SDL_Surface* target, const SkinEngine& skin, const SkinObject& obj,
                                 int ox, int oy) {
  // Drawing order: fill colour, then the look or the fade between two looks, then the caption on
  // top.
  Rect box{ox, oy, obj.Bounds().width, obj.Bounds().height};
  if (auto fill = obj.Fill()) Fill(target, box, *fill);

  double f = obj.BlendFraction(skin.Clock().Now());
  const auto& fade = obj.CurrentFade();
  if (fade && f < 1.0) {
    // Cross-fade: the earlier look fully, the new one over it with the fade's weight; when the
    // new look has no picture, the earlier one fades out instead.
    Uint8 to = static_cast<Uint8>(std::lround(f * 255.0));
    bool newShows = !obj.CurrentLook().source.Empty() &&
                    Image(skin.Folder(), obj.CurrentLook().image) != nullptr;
    DrawLook(target, skin.Folder(), fade->from, box, newShows ? 255 : static_cast<Uint8>(255 - to));
    DrawLook(target, skin.Folder(), obj.CurrentLook(), box, to);
  } else {
    DrawLook(target, skin.Folder(), obj.CurrentLook(), box, 255);
  }

  if (!obj.Caption().empty()) {
    // A disabled object's caption takes the skin's disabled colour instead of its own.
    Color color = obj.Enabled() ? obj.TextColor() : skin.DisabledColor();
    DrawText(target, obj.Font(), obj.Caption(), color, box, obj.TextAlign());
  }
}

void Renderer::DrawObject(SDL_Surface* target, const SkinEngine& skin, const SkinObject& obj, int x,
                          int y, const SDL_Rect& parentClip) {
  // A hidden object also hides its whole subtree, while an object with alpha 0 skips only its own
  // content and still draws its children.
  if (!obj.Visible()) return;
  const Rect& b = obj.Bounds();
  // The object's box is offset by the skin origin (x, y). Children are called with the same
  // origin, so their bounds are taken in the same coordinates as their parent's.
  SDL_Rect own{x + b.left, y + b.top, b.width, b.height};
  SDL_Rect clip;
  if (!SDL_IntersectRect(&parentClip, &own, &clip)) return;  // children lie within the parent
  if (obj.Alpha() > 0) {
    ClipScope scope(target, clip);
    if (!scope.Empty()) {
      if (obj.Alpha() >= 255) {
        DrawObjectContent(target, skin, obj, own.x, own.y);
      } else {
        // Whole-object opacity: compose the object alone, then lay it over what is below.
        SurfacePtr layer = MakeSurface(b.width, b.height);
        SDL_FillRect(layer.get(), nullptr, SDL_MapRGBA(layer->format, 0, 0, 0, 0));
        DrawObjectContent(layer.get(), skin, obj, 0, 0);
        SDL_SetSurfaceBlendMode(layer.get(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(layer.get(), static_cast<Uint8>(obj.Alpha()));
        SDL_Rect dst = own;
        SDL_BlitSurface(layer.get(), nullptr, target, &dst);
      }
    }
  }
  // Children are limited to this object's clipped area.
  for (const SkinObject* child : obj.Children()) DrawObject(target, skin, *child, x, y, clip);
}

// The root itself is never drawn, only its children, within the skin's width and height at (x, y).
void Renderer::DrawSkin(SDL_Surface* target, const SkinEngine& skin, int x, int y) {
  const SkinObject* root = skin.Root();
  if (root == nullptr) return;
  SDL_Rect clip{x, y, skin.Width(), skin.Height()};
  for (const SkinObject* obj : root->Children()) DrawObject(target, skin, *obj, x, y, clip);
}

// Draws each kind of widget.
class Renderer::WidgetPainter final : public WidgetVisitor {
 public:
  WidgetPainter(Renderer& r, SDL_Surface* target, int x, int y) : r_(r), t_(target), x_(x), y_(y) {}

  // Widget bounds are relative to the origin given to the painter.
  Rect Box(const Widget& w) const {
    Rect b = w.Bounds();
    return Rect{b.left + x_, b.top + y_, b.width, b.height};
  }

  void Visit(const SegmentLabel& w) override {
    Rect box = Box(w);
    Fill(t_, box, w.Background());
    int cells = w.Digits();
    int cw = box.width / cells;
    // Example: a box 100x40 with 4 digits gives cell width 25, thickness max(2, 25/8) = 3 and
    // margin 1. Bit s of CellSegments lights segment s, in the order of seg.
    int t = std::max(2, std::min(cw, box.height) / 8);  // segment thickness
    int m = std::max(1, t / 2);                         // margin around a digit
    for (int i = 0; i < cells; ++i) {
      int left = box.left + i * cw + m;
      int right = box.left + (i + 1) * cw - m;  // exclusive
      int top = box.top + m;
      int bottom = box.Bottom() - m;  // exclusive
      int mid = (top + bottom) / 2;
      int hw = right - left - 2 * t;
      Rect seg[7] = {
          {left + t, top, hw, t},                                             // top
          {right - t, top + t, t, mid - top - t - t / 2},                     // upper right
          {right - t, mid + (t + 1) / 2, t, bottom - t - mid - (t + 1) / 2},  // lower right
          {left + t, bottom - t, hw, t},                                      // bottom
          {left, mid + (t + 1) / 2, t, bottom - t - mid - (t + 1) / 2},       // lower left
          {left, top + t, t, mid - top - t - t / 2},                          // upper left
          {left + t, mid - t / 2, hw, t},                                     // middle
      };
      std::uint8_t lit = w.CellSegments(i);
      for (int s = 0; s < 7; ++s) {
        Fill(t_, seg[s], (lit & (1 << s)) ? w.LitColor() : w.UnlitColor());
      }
    }
  }

  void Visit(const BarGauge& w) override {
    Rect box = Box(w);
    Fill(t_, box, Color{16, 16, 16, 255});
    // LEDs are centred: margin is (width - count*pitch)/2 + 1, and each LED is pitch-2 wide. Text
    // height 20 gives 20*72/96 = 15 points (at least 6). Unlit LEDs show at 22 percent of their
    // colour.
    int textHeight = std::max(10, box.height * 2 / 5);
    int ledTop = box.top + 3;
    int ledHeight = std::max(1, box.height - textHeight - 5);
    int count = w.LedCount();
    int margin = (box.width - count * BarGauge::kLedPitch) / 2 + 1;
    for (int i = 0; i < count; ++i) {
      Rect led{box.left + margin + i * BarGauge::kLedPitch, ledTop, BarGauge::kLedPitch - 2,
               ledHeight};
      Fill(t_, led, w.LedLit(i) ? w.LedColor(i) : Scale(w.LedColor(i), 22));
    }
    Rect textBox{box.left, ledTop + ledHeight, box.width, box.Bottom() - ledTop - ledHeight};
    int points = std::max(6, textHeight * 72 / kDpi);
    r_.DrawText(t_, FontSpec{"DejaVuSans-Bold", points}, w.Text(), kWhite, textBox, Align::Center);
  }

  void Visit(const VideoPanel& w) override {
    Rect box = Box(w);
    Fill(t_, box, w.Background());
    w.ReadFrame([&](const PanelFrame& f) {
      if (f.Empty()) return;
      // The surface wraps the frame's pixels without copying them and is freed before the callback
      // returns, so it never outlives the frame data read under the panel's lock.
      SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(f.rgba.data()),
                                                        f.width, f.height, 32, f.width * 4,
                                                        SDL_PIXELFORMAT_RGBA32));
      if (!src) return;
      SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_NONE);
      // An empty dest puts the picture at its own size at the box's top-left; any other size is
      // scaled.
      Rect dest = f.dest.Empty() ? Rect{0, 0, f.width, f.height} : f.dest;
      SDL_Rect dst{box.left + dest.left, box.top + dest.top, dest.width, dest.height};
      ClipScope scope(t_, ToSdl(box));
      if (scope.Empty()) return;
      if (dest.width == f.width && dest.height == f.height) {
        SDL_BlitSurface(src.get(), nullptr, t_, &dst);
      } else {
        SDL_BlitScaled(src.get(), nullptr, t_, &dst);
      }
    });
  }

  void Visit(const TextGrid& w) override {
    Rect box = Box(w);
    Fill(t_, box, w.Background());
    int rh = w.RowHeight();
    Color line{96, 96, 96, 255};
    Color header{192, 192, 192, 255};
    // Row 0 is the header; data rows start one row height lower, and the last column stretches to
    // the box's right edge.
    Rect head{box.left, box.top, box.width, std::min(rh, box.height)};
    Fill(t_, head, header);
    auto columnBox = [&](std::size_t c, int top) {
      int left = box.left;
      for (std::size_t k = 0; k < c; ++k) left += w.Columns()[k].width;
      int width = c + 1 == w.Columns().size() ? box.Right() - left : w.Columns()[c].width;
      return Rect{left, top, width, rh};
    };
    ClipScope scope(t_, ToSdl(box));
    if (scope.Empty()) return;
    for (std::size_t c = 0; c < w.Columns().size(); ++c) {
      r_.DrawText(t_, w.Font(), w.Columns()[c].caption, kBlack, columnBox(c, box.top), Align::Left);
    }
    int rows = static_cast<int>(w.Rows().size());
    // Shows up to VisibleRows rows from TopRow and stops at the end of the data. The current row
    // gets a navy band and white text.
    for (int i = 0; i < w.VisibleRows() && w.TopRow() + i < rows; ++i) {
      int row = w.TopRow() + i;
      int top = box.top + rh * (i + 1);
      bool current = row == w.CurrentRow();
      if (current) Fill(t_, Rect{box.left, top, box.width, rh}, Color{0, 0, 128, 255});
      const auto& cells = w.Rows()[row];
      // Cells beyond the number of columns are not drawn.
      for (std::size_t c = 0; c < w.Columns().size() && c < cells.size(); ++c) {
        r_.DrawText(t_, w.Font(), cells[c], current ? kWhite : w.TextColor(), columnBox(c, top),
                    Align::Left);
      }
      Fill(t_, Rect{box.left, top + rh - 1, box.width, 1}, line);
    }
    // Column lines sit one pixel left of each column after the first.
    for (std::size_t c = 1; c < w.Columns().size(); ++c) {
      Rect cb = columnBox(c, box.top);
      Fill(t_, Rect{cb.left - 1, box.top, 1, box.height}, line);
    }
    Fill(t_, Rect{box.left, box.top + rh - 1, box.width, 1}, line);
  }

 private:
  Renderer& r_;
  SDL_Surface* t_;
  int x_;
  int y_;
};

void Renderer::DrawWidget(SDL_Surface* target, const Widget& widget, int x, int y) {
  if (!widget.Visible()) return;
  WidgetPainter painter(*this, target, x, y);
  widget.Accept(painter);
}

// The skin and widgets use the form's top-left as their origin, and everything is clipped to the
// form's bounds.
void Renderer::DrawForm(SDL_Surface* target, const Form& form) {
  if (!form.Visible()) return;
  const Rect& b = form.Bounds();
  ClipScope scope(target, ToSdl(b));
  if (scope.Empty()) return;
  Fill(target, b, form.BackgroundColor());
  DrawSkin(target, form.Skin(), b.left, b.top);
  for (const Widget* w : form.Widgets()) DrawWidget(target, *w, b.left, b.top);
}

void Renderer::DrawDesktop(SDL_Surface* target, const Desktop& desktop) {
  SDL_FillRect(target, nullptr, MapColor(target, kBlack));
  // Later forms in ZOrder are drawn over earlier ones.
  for (const Form* f : desktop.ZOrder()) DrawForm(target, *f);
}

}  // namespace skin
