/*
 * Reads a skin definition text line by line into a SkinDefinition. One Parser holds the state of a
 * single pass: the current line for error messages, the current section, the objects built so far,
 * a map from lower-case names to object indexes, and the line of each object's parent key. Keys go
 * either to the [skin] settings or to the most recently opened object. After the last line,
 * CheckParents resolves each parent name to an index. Any value that cannot be read throws
 * SkinError through Fail, naming the file and line.
 */
#include "skin/SkinDefinition.h"

#include <map>

#include "skin/TextUtil.h"

namespace skin {

// The message joins file, line and reason, for example "a.skin:12: empty section name".
SkinError::SkinError(std::string file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line) {}

namespace {

using text::EqualsNoCase;
using text::ParseInt;
using text::Trim;

// Cuts a trailing comment: a ';' after a blank. Command texts write "a(1);b(2)" without a blank
// before the ';', so they survive.
std::string_view StripTrailingComment(std::string_view line) {
  // The loop starts at 1 because a ';' at position 0 has no blank before it; the caller has
  // already skipped whole-line comments.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  }
  return line;
}

class Parser {
 public:
  explicit Parser(const std::string& file) : file_(file) {}

  SkinDefinition Parse(std::string_view text) {
    int lineNo = 0;
    for (std::string_view raw : text::Split(text, '\n')) {
      ++lineNo;
      // The line number is kept in a member so that Fail, called from the helpers, reports the
      // line being read.
      line_ = lineNo;
      std::string_view line = Trim(raw);
      if (line.empty() || line.front() == ';' || line.front() == '#') continue;
      // The line is trimmed and starts with a non-blank, so the cut keeps at least that first
      // character and front() below always sees a non-empty line.
      line = Trim(StripTrailingComment(line));
      if (line.front() == '[') {
        StartSection(line);
        continue;
      }
      std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) Fail("expected key=value or [section]");
      std::string_view key = Trim(line.substr(0, eq));
      std::string_view value = Trim(line.substr(eq + 1));
      if (key.empty()) Fail("missing key before '='");
      if (section_ == Section::None) Fail("key outside of a section");
      if (section_ == Section::Skin) {
        SkinKey(key, value);
      } else {
        // In an object section, objects is never empty, because StartSection pushed the object the
        // header names.
        ObjectKey(def_.objects.back(), key, value);
      }
    }
    CheckParents();
    return std::move(def_);
  }

 private:
  enum class Section { None, Skin, Object };

  [[noreturn]] void Fail(const std::string& reason) { throw SkinError(file_, line_, reason); }

  void StartSection(std::string_view line) {
    if (line.back() != ']') Fail("section header without ']'");
    std::string_view name = Trim(line.substr(1, line.size() - 2));
    if (name.empty()) Fail("empty section name");
    // A repeated [skin] section switches back to the screen settings, and its keys overwrite the
    // earlier ones.
    if (EqualsNoCase(name, "skin")) {
      section_ = Section::Skin;
      return;
    }
    // Names may repeat (in different parents); a parent key names the nearest one above.
    seen_[text::ToLower(name)].push_back(def_.objects.size());
    section_ = Section::Object;
    ObjectDefinition obj;
    obj.name = std::string(name);
    def_.objects.push_back(std::move(obj));
    // Until a parent key is seen, the object's recorded line is its header line.
    parentLine_.push_back(line_);
  }

  int Int(std::string_view value, std::string_view key) {
    auto v = ParseInt(value);
    if (!v) Fail(std::string(key) + ": not a number: '" + std::string(value) + "'");
    return *v;
  }

  int Size(std::string_view value, std::string_view key) {
    int v = Int(value, key);
    if (v < 0) Fail(std::string(key) + ": must not be negative");
    return v;
  }

  Color ColorValue(std::string_view value, std::string_view key) {
    auto c = ParseColor(value);
    if (!c) Fail(std::string(key) + ": expected #RRGGBB, got '" + std::string(value) + "'");
    return *c;
  }

  bool Flag(std::string_view value, std::string_view key) {
    if (value == "1" || EqualsNoCase(value, "true") || EqualsNoCase(value, "yes")) return true;
    if (value == "0" || EqualsNoCase(value, "false") || EqualsNoCase(value, "no")) return false;
    // Fail does not return, so no value is needed after it.
    Fail(std::string(key) + ": expected 1 or 0, got '" + std::string(value) + "'");
  }

  // Unknown keys in [skin] fall through and are ignored.
  void SkinKey(std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "width")) {
      def_.width = Size(value, key);
    } else if (EqualsNoCase(key, "height")) {
      def_.height = Size(value, key);
    } else if (EqualsNoCase(key, "disabledcolor")) {
      def_.disabledColor = ColorValue(value, key);
    }
  }

  void ObjectKey(ObjectDefinition& obj, std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "kind")) {
      if (EqualsNoCase(value, "image")) {
        obj.kind = ObjectKind::Image;
      } else if (EqualsNoCase(value, "button")) {
        obj.kind = ObjectKind::Button;
      } else if (EqualsNoCase(value, "label")) {
        obj.kind = ObjectKind::Label;
      } else if (EqualsNoCase(value, "panel")) {
        obj.kind = ObjectKind::Panel;
      } else {
        Fail("kind: unknown kind '" + std::string(value) + "'");
      }
    } else if (EqualsNoCase(key, "parent")) {
      obj.parent = std::string(value);
      // Records where the parent key is, so a bad parent reported by CheckParents points at this
      // line; a later parent key replaces both the name and the line.
      parentLine_.back() = line_;
    } else if (EqualsNoCase(key, "left")) {
      obj.rect.left = Int(value, key);
    } else if (EqualsNoCase(key, "top")) {
      obj.rect.top = Int(value, key);
    } else if (EqualsNoCase(key, "width")) {
      obj.rect.width = Size(value, key);
    } else if (EqualsNoCase(key, "height")) {
      obj.rect.height = Size(value, key);
    } else if (EqualsNoCase(key, "image")) {
      obj.image = std::string(value);
    } else if (EqualsNoCase(key, "src")) {
      // An empty src clears any earlier src, so the object falls back to the image's top-left part
      // at its own size.
      if (value.empty()) {
        obj.source.reset();
        return;
      }
      auto parts = text::Split(value, ',');
      if (parts.size() != 4) Fail("src: expected left,top,right,bottom");
      // Int checks each of the four numbers, but no ordering between left and right or top and
      // bottom is required here.
      obj.source = SourceRect{Int(parts[0], key), Int(parts[1], key), Int(parts[2], key),
                              Int(parts[3], key)};
    } else if (EqualsNoCase(key, "color")) {
      if (value.empty()) {
        obj.fill.reset();
      } else {
        obj.fill = ColorValue(value, key);
      }
    } else if (EqualsNoCase(key, "alpha")) {
      int a = Int(value, key);
      if (a < 0 || a > 255) Fail("alpha: must be 0..255");
      obj.alpha = a;
    } else if (EqualsNoCase(key, "visible")) {
      obj.visible = Flag(value, key);
    } else if (EqualsNoCase(key, "font")) {
      auto parts = text::Split(value, ',');
      if (parts.size() != 2) Fail("font: expected name,size");
      std::string_view face = Trim(parts[0]);
      // A font is looked up by base name in the system font folder; a path would reach outside.
      if (face.empty() || face.find_first_of("/\\") != std::string_view::npos ||
          face.find("..") != std::string_view::npos)
        Fail("font: bad font name '" + std::string(face) + "'");
      int points = Int(parts[1], key);
      if (points <= 0) Fail("font: size must be positive");
      obj.font = FontSpec{std::string(face), points};
    } else if (EqualsNoCase(key, "textcolor")) {
      obj.textColor = ColorValue(value, key);
    } else if (EqualsNoCase(key, "align")) {
      if (EqualsNoCase(value, "left")) {
        obj.align = Align::Left;
      } else if (EqualsNoCase(value, "center")) {
        obj.align = Align::Center;
      } else if (EqualsNoCase(value, "right")) {
        obj.align = Align::Right;
      } else {
        Fail("align: expected left, center or right");
      }
    } else if (EqualsNoCase(key, "caption")) {
      obj.caption = std::string(value);
    } else if (EqualsNoCase(key, "onhover")) {
      // Each event key stores its text in the slot EventSlot gives (onclick goes to slot 2), and a
      // repeated key replaces the text.
      obj.events[EventSlot(Event::Hover)] = std::string(value);
    } else if (EqualsNoCase(key, "onleave")) {
      obj.events[EventSlot(Event::Leave)] = std::string(value);
    } else if (EqualsNoCase(key, "onclick")) {
      obj.events[EventSlot(Event::Click)] = std::string(value);
    } else if (EqualsNoCase(key, "onrightclick")) {
      obj.events[EventSlot(Event::RightClick)] = std::string(value);
    }
    // Other keys are ignored so that skins may carry settings this engine does not use.
  }

  // A parent must be defined above its child: objects are drawn in definition order, parents
  // first, and this also rules out cycles.
  void CheckParents() {
    for (std::size_t i = 0; i < def_.objects.size(); ++i) {
      const std::string& parent = def_.objects[i].parent;
      if (parent.empty()) continue;
      // The nearest object of that name above is the parent.
      auto it = seen_.find(text::ToLower(parent));
      // Indexes in seen_ were pushed in increasing order, so the last one below i is the nearest
      // object of that name above. For example, with objects named Box at 0 and 5, a child at 7
      // gets parent index 5 and a child at 3 gets 0.
      int found = -1;
      if (it != seen_.end()) {
        for (std::size_t at : it->second) {
          if (at < i) found = static_cast<int>(at);
        }
      }
      if (found < 0) {
        // Points the error at the child's parent key line.
        line_ = parentLine_[i];
        Fail("parent '" + parent + "' is not an object defined above '" + def_.objects[i].name +
             "'");
      }
      def_.objects[i].parentIndex = found;
    }
  }

  std::string file_;
  int line_ = 0;
  Section section_ = Section::None;
  SkinDefinition def_;
  // Maps each object name, in lower case, to the indexes of every object with that name, in
  // definition order.
  std::map<std::string, std::vector<std::size_t>> seen_;  // lower-case name -> indexes
  std::vector<int> parentLine_;  // per object: line of its parent key (or header)
};

}  // namespace

// A fresh Parser is made for each call, so no state carries over from one text to the next.
SkinDefinition ParseSkinDefinition(std::string_view text, const std::string& fileName) {
  return Parser(fileName).Parse(text);
}

}  // namespace skin
