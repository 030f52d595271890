// skingen: draws the images of the cabinet's skins.
//
//   skingen --out DIR [--skin NAME]... [--fonts DIR]
//       paints the named skins (all when none is named) into DIR/<skin>/<image>.png
//   skingen --preview FOLDER NAME OUT.png [--run OBJ=COMMANDS]... [--caption OBJ=TEXT]...
//           [--disable OBJ]... [--hide OBJ]... [--zoom X,Y,W,H,N] [--fonts DIR]
//       composes the skin FOLDER/NAME.skin as the screen would show it (--zoom: only that part,
//       N times larger)
//   skingen --list
//       prints the skin names

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/skingen/Preview.h"
#include "tools/skingen/SkinArt.h"

namespace {

// The font directory used when --fonts is not given.
constexpr const char* kDefaultFonts = "/usr/share/fonts/truetype/dejavu";

int Usage() {
  std::fprintf(stderr,
               "usage: skingen --out DIR [--skin NAME]... [--fonts DIR]\n"
               "       skingen --preview FOLDER NAME OUT.png [--run OBJ=COMMANDS]...\n"
               "               [--caption OBJ=TEXT]... [--disable OBJ]... [--hide OBJ]...\n"
               "               [--zoom X,Y,W,H,N]\n"
               "       skingen --list\n");
  // Status 2 marks a command-line error; status 1 is used for failures while painting or
  // composing.
  return 2;
}

bool SplitAssignment(const std::string& text, std::pair<std::string, std::string>& out) {
  const auto eq = text.find('=');
  // The text is split at the first '='. The object name must not be empty, but the value may be
  // empty or hold further '='; for example, "bt1=A(b=c)" gives "bt1" and "A(b=c)".
  if (eq == std::string::npos || eq == 0) return false;
  out = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, fontsDir = kDefaultFonts;
  std::vector<std::string> skins;
  bool preview = false, list = false;
  skingen::PreviewRequest request;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // next consumes the following argument by advancing i. When no argument is left it returns
    // null, so the option falls through to Usage.
    auto next = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    const std::string* v = nullptr;
    std::pair<std::string, std::string> kv;
    if (a == "--list") {
      list = true;
    } else if (a == "--out" && (v = next())) {
      out = *v;
    } else if (a == "--skin" && (v = next())) {
      skins.push_back(*v);
    } else if (a == "--fonts" && (v = next())) {
      fontsDir = *v;
    } else if (a == "--preview" && i + 3 < args.size()) {
      // --preview needs all three of its arguments present, and i steps past each one.
      preview = true;
      request.folder = args[++i];
      request.name = args[++i];
      request.out = args[++i];
    } else if (a == "--run" && (v = next()) && SplitAssignment(*v, kv)) {
      request.commands.push_back(kv);
    } else if (a == "--caption" && (v = next()) && SplitAssignment(*v, kv)) {
      request.captions.push_back(kv);
    } else if (a == "--disable" && (v = next())) {
      request.disabled.push_back(*v);
    } else if (a == "--hide" && (v = next())) {
      request.hidden.push_back(*v);
    } else if (a == "--zoom" && (v = next()) &&
               std::sscanf(v->c_str(), "%d,%d,%d,%d,%d", &request.area.x, &request.area.y,
                           &request.area.w, &request.area.h, &request.zoom) == 5) {
    } else {
      // An unknown option, a missing value, an assignment with no object name, or a --zoom without
      // exactly five integers all end with the usage text.
      return Usage();
    }
  }

  // --list takes precedence over every other option and paints nothing.
  if (list) {
    for (const auto& s : skingen::Skins()) std::printf("%s\n", s.name.c_str());
    return 0;
  }
  // Painting needs --out; a preview does not use it.
  if (!preview && out.empty()) return Usage();

  try {
    // Built inside the try block, so any exception from loading fonts is reported with the skingen
    // prefix and status 1.
    skingen::Fonts fonts(fontsDir);
    if (preview) {
      skingen::ComposePreview(request, fonts);
    } else {
      // When no --skin is given, every registered skin is painted, in table order.
      if (skins.empty())
        for (const auto& s : skingen::Skins()) skins.push_back(s.name);
      for (const std::string& name : skins) {
        const skingen::SkinArt* skin = skingen::FindSkin(name);
        // An unknown name stops the run there; skins named before it have already been written.
        if (!skin) {
          std::fprintf(stderr, "skingen: no skin named %s\n", name.c_str());
          return 1;
        }
        skingen::WriteSkin(*skin, fonts, out);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skingen: %s\n", e.what());
    // TTF_Quit runs on both exit paths, after fonts has already gone out of scope with the try
    // block.
    TTF_Quit();
    return 1;
  }
  TTF_Quit();
  return 0;
}
