#pragma once
// Draws skins, widgets and whole desktops into SDL surfaces: the display's frame, or a test's
// surface, with no window needed. It keeps caches of the skins' images (PNG files of the skin's
// folder, matched by name without regard to case), of fonts (DejaVu, sized in points on a 96 dpi
// screen) and of rendered texts. Main thread only.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "skin/Geometry.h"
#include "skin/SkinDefinition.h"

namespace skin {

class Desktop;
class Form;
class SkinEngine;
class SkinObject;
class Widget;
struct Look;

// Owns an SDL surface.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A 32-bit ARGB surface of the given size, as the renderer draws into; throws
// std::runtime_error when SDL cannot make one.
SurfacePtr MakeSurface(int width, int height);

class Renderer final {
 public:
  // fontFolder holds the .ttf files fonts are named by.
  explicit Renderer(std::filesystem::path fontFolder = "/usr/share/fonts/truetype/dejavu");
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears target to black and draws the visible forms of the desktop, bottom to top.
  void DrawDesktop(SDL_Surface* target, const Desktop& desktop);
  // Draws one form: its background colour over its bounds, its skin, then its widgets.
  void DrawForm(SDL_Surface* target, const Form& form);
  // Draws the visible objects of a skin with the skin's origin at (x, y).
  void DrawSkin(SDL_Surface* target, const SkinEngine& skin, int x, int y);
  // Draws a widget with the screen's origin at (x, y).
  void DrawWidget(SDL_Surface* target, const Widget& widget, int x, int y);

  // Forgets the cached images (their files changed).
  void DropImages();

 private:
  struct Folder;
  class WidgetPainter;
  friend class WidgetPainter;

  SDL_Surface* Image(const std::filesystem::path& folder, const std::string& name);
  TTF_Font* Font(const FontSpec& spec);
  SDL_Surface* Text(const FontSpec& spec, const std::string& text, Color color);
  void DrawObject(SDL_Surface* target, const SkinEngine& skin, const SkinObject& obj, int x, int y,
                  const SDL_Rect& clip);
  void DrawObjectContent(SDL_Surface* target, const SkinEngine& skin, const SkinObject& obj, int ox,
                         int oy);
  void DrawLook(SDL_Surface* target, const std::filesystem::path& folder, const Look& look,
                const Rect& box, Uint8 alpha);
  void DrawText(SDL_Surface* target, const FontSpec& font, const std::string& text, Color color,
                const Rect& box, Align align, Uint8 alpha = 255);

  std::filesystem::path fontFolder_;
  bool ttf_ = false;
  std::map<std::filesystem::path, std::unique_ptr<Folder>> folders_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, std::string, std::uint32_t>, SurfacePtr> texts_;
};

}  // namespace skin
