#pragma once
// The skin definition text: an INI-like file with a [skin] section for the screen and one
// section per object, in drawing order. Parsing is strict about lines it cannot read (the error
// names the file and line, so a skin author finds the fault at once) and lenient about keys it
// does not know, so newer skins still load.
//
//   [skin]                 width, height, disabledcolor
//   [NAME]                 kind, parent, left, top, width, height, image, src, color, alpha,
//                          visible, font, textcolor, align, caption,
//                          onhover, onleave, onclick, onrightclick
//
// Whole-line comments start with ';' or '#'; a ';' that follows a blank starts a comment at the
// end of a line (command texts separate their commands with ';' written without a blank before).
// Object names may repeat (in different parents); a parent key names the nearest object of that
// name defined above, and a parent must be defined above its children.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "skin/Geometry.h"

namespace skin {

enum class ObjectKind { Image, Button, Label, Panel };
enum class Align { Left, Center, Right };

// The events an object carries a command text for, in the order a label uses to show a value
// (value k runs event k).
enum class Event { Hover = 1, Leave = 2, Click = 3, RightClick = 4 };
constexpr std::array<Event, 4> kAllEvents{Event::Hover, Event::Leave, Event::Click,
                                          Event::RightClick};
constexpr std::size_t EventSlot(Event e) {
  return static_cast<std::size_t>(e) - 1;
}

struct FontSpec {
  std::string face = "DejaVuSans";  // file base name among the DejaVu fonts
  int points = 10;
  bool operator==(const FontSpec&) const = default;
};

struct ObjectDefinition {
  std::string name;
  ObjectKind kind = ObjectKind::Image;
  std::string parent;    // empty: child of the root
  int parentIndex = -1;  // set by the parser: index of the parent in objects, -1 for the root
  Rect rect;
  std::string image;                 // empty: no image
  std::optional<SourceRect> source;  // none: the image's top-left part, object-sized
  std::optional<Color> fill;
  int alpha = 255;
  bool visible = true;
  FontSpec font;
  Color textColor = kWhite;
  Align align = Align::Left;
  std::string caption;
  std::array<std::string, 4> events;  // indexed by EventSlot
};

struct SkinDefinition {
  int width = 640;
  int height = 480;
  Color disabledColor{128, 128, 128, 255};
  std::vector<ObjectDefinition> objects;  // definition (drawing) order
};

// A skin that cannot be read. what() is "<file>:<line>: <reason>" (line 0 when the fault is not
// on one line, e.g. a missing file).
class SkinError : public std::runtime_error {
 public:
  SkinError(std::string file, int line, const std::string& reason);
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Parses a definition text. fileName only labels errors. Throws SkinError.
SkinDefinition ParseSkinDefinition(std::string_view text, const std::string& fileName);

}  // namespace skin
