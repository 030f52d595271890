/*
 * Renders a still preview of one skin screen and saves it as a PNG. Parse reads the .skin file: a
 * [skin] section holds the screen size and the disabled text colour, and every other section
 * becomes an object. ComposePreview then applies the request's image commands, captions, disabled
 * list and hidden list to objects found by name. It paints each visible object in file order onto
 * a black screen as fill, then image part, then caption, blended at the object's alpha. Images are
 * loaded once per lower-cased name.
 */
#include "tools/skingen/Preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace skingen {

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Trim(const std::string& s) {
  // Strips spaces, tabs and carriage returns at both ends; a line of only these gives "".
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(Trim(part));
  return parts;
}

Color ParseColor(const std::string& text) {
  // Only "#" plus six characters passes; "#FF8000" becomes 0xFF8000. Text that stoul cannot start
  // reading throws std::invalid_argument, which Parse reports with file and line.
  if (text.size() != 7 || text[0] != '#') throw std::runtime_error("bad colour " + text);
  return Color::Hex(std::uint32_t(std::stoul(text.substr(1), nullptr, 16)));
}

struct Object {
  std::string name;
  Rect rect;
  std::string image;
  Rect src;
  std::optional<Color> fill;
  float alpha = 1.0f;
  bool visible = true;
  bool disabled = false;
  std::string face = "DejaVuSans";
  int px = 12;  // points
  Color text = Color::Hex(0xFFFFFF);
  Align align = Align::Left;
  std::string caption;
};

struct Definition {
  int width = 640, height = 480;
  Color disabled = Color::Hex(0x808080);
  std::vector<Object> objects;
};

Definition Parse(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  Definition def;
  std::string line, section;
  int number = 0;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    // Blank lines and lines starting with ';' or '#' are skipped.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') fail("section without ]");
      section = line.substr(1, line.size() - 2);
      // Every section except "skin" (in any case) opens a new object, so two sections with one
      // name make two objects.
      if (Lower(section) != "skin") {
        def.objects.emplace_back();
        def.objects.back().name = section;
      }
      continue;
    }
    const auto eq = line.find('=');
    // A key before any section fails here. This is why objects.back() below always has an object:
    // any non-empty section other than skin has pushed one.
    if (eq == std::string::npos || section.empty()) fail("expected key=value in a section");
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string value = Trim(line.substr(eq + 1));
    try {
      if (Lower(section) == "skin") {
        if (key == "width") def.width = std::stoi(value);
        if (key == "height") def.height = std::stoi(value);
        if (key == "disabledcolor") def.disabled = ParseColor(value);
        continue;
      }
      // Keys are matched in lower case; unknown keys are ignored, and a repeated key overwrites
      // the earlier value.
      Object& o = def.objects.back();
      if (key == "left") o.rect.x = std::stoi(value);
      if (key == "top") o.rect.y = std::stoi(value);
      if (key == "width") o.rect.w = std::stoi(value);
      if (key == "height") o.rect.h = std::stoi(value);
      if (key == "image") o.image = value;
      // An empty src or color value leaves the earlier value in place.
      if (key == "src" && !value.empty()) {
        const auto v = Split(value, ',');
        if (v.size() != 4) fail("src needs l,t,r,b");
        o.src = Rect::LTRB(std::stoi(v[0]), std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3]));
      }
      if (key == "color" && !value.empty()) o.fill = ParseColor(value);
      // Alpha is given as 0 to 255, so 128 becomes about 0.502.
      if (key == "alpha") o.alpha = float(std::stoi(value)) / 255.0f;
      // Any value other than "0" counts as visible.
      if (key == "visible") o.visible = value != "0";
      if (key == "font" && !value.empty()) {
        const auto v = Split(value, ',');
        if (v.size() != 2) fail("font needs name,size");
        o.face = v[0];
        o.px = std::stoi(v[1]);
      }
      if (key == "textcolor" && !value.empty()) o.text = ParseColor(value);
      if (key == "align")
        o.align =
            value == "center" ? Align::Center : (value == "right" ? Align::Right : Align::Left);
      if (key == "caption") o.caption = value;
    } catch (const std::invalid_argument&) {
      fail("bad number in " + key);
    }
  }
  return def;
}

// Applies the image commands of a command text; other commands do not change the look.
void Run(Object& o, const std::string& text) {
  for (const std::string& command : Split(text, ';')) {
    const auto open = command.find('('), close = command.rfind(')');
    // Pieces without a '(' before a ')' are skipped. A verb whose argument count differs from 5 or
    // 6 is ignored. Only the image name and l,t,r,b are used; fadeimage's sixth argument does not
    // change the look.
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string verb = Lower(Trim(command.substr(0, open)));
    const auto args = Split(command.substr(open + 1, close - open - 1), ',');
    if ((verb == "changeimage" && args.size() == 5) || (verb == "fadeimage" && args.size() == 6)) {
      o.image = args[0];
      o.src = Rect::LTRB(std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]),
                         std::stoi(args[4]));
    }
  }
}

Object& Find(Definition& def, const std::string& name) {
  for (Object& o : def.objects)
    if (Lower(o.name) == Lower(name)) return o;
  throw std::runtime_error("no object " + name);
}

// Image names are matched without regard to case, as the engine does.
const Image& LoadImage(const std::filesystem::path& folder, const std::string& name,
                       std::map<std::string, Image>& cache) {
  // The returned reference stays usable because std::map does not move its elements when others
  // are added.
  auto it = cache.find(Lower(name));
  if (it != cache.end()) return it->second;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (Lower(entry.path().filename().string()) == Lower(name) + ".png")
      return cache[Lower(name)] = Image::LoadPng(entry.path());
  throw std::runtime_error("no image " + name + " in " + folder.string());
}

}  // namespace

void ComposePreview(const PreviewRequest& request, Fonts& fonts) {
  Definition def = Parse(request.folder / (request.name + ".skin"));
  for (const auto& [name, text] : request.commands) Run(Find(def, name), text);
  for (const auto& [name, text] : request.captions) Find(def, name).caption = text;
  for (const std::string& name : request.disabled) Find(def, name).disabled = true;
  for (const std::string& name : request.hidden) Find(def, name).visible = false;

  std::map<std::string, Image> images;
  Image screen(def.width, def.height, Color::Hex(0x000000));
  for (const Object& o : def.objects) {
    // Objects are drawn in file order, so a later object covers an earlier one.
    if (!o.visible || o.rect.w <= 0 || o.rect.h <= 0) continue;
    Image layer(o.rect.w, o.rect.h);
    if (o.fill) layer.FillRect({0, 0, o.rect.w, o.rect.h}, *o.fill);
    if (!o.image.empty()) {
      const Image& img = LoadImage(request.folder, o.image, images);
      // The image part is the source's top-left corner cut to the object's size, placed at the
      // layer's origin.
      const Rect part{o.src.x, o.src.y, std::min(o.src.w, o.rect.w), std::min(o.src.h, o.rect.h)};
      layer.Draw(img.Crop(part), 0, 0);
    }
    if (!o.caption.empty()) {
      // Sizes are points on a 96 dpi screen; captions keep 2 pixels from the object's sides.
      const int px = int(std::lround(o.px * 96.0 / 72.0));
      const Rect box = o.align == Align::Center ? Rect{0, 0, o.rect.w, o.rect.h}
                                                : Rect{2, 0, o.rect.w - 4, o.rect.h};
      const Mask text = fonts.Line(o.rect.w, o.rect.h, o.face, px, o.caption, box, o.align);
      layer.Fill(text, o.disabled ? def.disabled : o.text);
    }
    screen.Draw(layer, o.rect.x, o.rect.y, o.alpha);
  }
  // An empty area saves the whole screen at its own size, and zoom is not used.
  if (request.area.w <= 0 || request.area.h <= 0) {
    screen.SavePng(request.out);
    return;
  }
  const Image part = screen.Crop(request.area);
  // A zoom below 1 counts as 1. Each pixel becomes a z by z block: with z = 3, big pixel (7,4)
  // reads part pixel (2,1).
  const int z = std::max(1, request.zoom);
  Image big(part.Width() * z, part.Height() * z);
  for (int y = 0; y < big.Height(); ++y)
    for (int x = 0; x < big.Width(); ++x) big.Ref(x, y) = part.At(x / z, y / z);
  big.SavePng(request.out);
}

}  // namespace skingen
