/*
 * Turns a command text into Command values. ParseCommandText splits the text on ';', ParseOne
 * reads each part as name(args), and RectArgs reads the four source-rectangle numbers. A part that
 * fails any check yields no command rather than an error.
 */
#include "skin/SkinCommand.h"

#include <optional>

#include "skin/TextUtil.h"

namespace skin {

namespace {

using text::EqualsNoCase;
using text::ParseInt;
using text::Trim;

// Reads the four arguments starting at first; the callers have already checked the count. Any
// argument that is not a number gives nothing.
std::optional<SourceRect> RectArgs(const std::vector<std::string_view>& args, std::size_t first) {
  auto l = ParseInt(args[first]);
  auto t = ParseInt(args[first + 1]);
  auto r = ParseInt(args[first + 2]);
  auto b = ParseInt(args[first + 3]);
  if (!l || !t || !r || !b) return std::nullopt;
  return SourceRect{*l, *t, *r, *b};
}

std::optional<Command> ParseOne(std::string_view s) {
  s = Trim(s);
  std::size_t open = s.find('(');
  if (open == std::string_view::npos || s.back() != ')') return std::nullopt;
  std::string_view name = Trim(s.substr(0, open));
  std::string_view inner = s.substr(open + 1, s.size() - open - 2);
  // Nested or extra parentheses make the command malformed; for example "action((1))" leaves "(1)"
  // as inner and is rejected.
  if (inner.find_first_of("()") != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> args = text::Split(inner, ',');
  for (auto& a : args) a = Trim(a);

  Command c;
  if (EqualsNoCase(name, "ChangeImage") || EqualsNoCase(name, "FadeImage")) {
    bool fade = EqualsNoCase(name, "FadeImage");
    // ChangeImage takes an image name plus four numbers, and FadeImage takes one more for
    // milliseconds. An empty image name is rejected.
    if (args.size() != (fade ? 6u : 5u) || args[0].empty()) return std::nullopt;
    auto rect = RectArgs(args, 1);
    if (!rect) return std::nullopt;
    c.kind = fade ? CommandKind::FadeImage : CommandKind::ChangeImage;
    c.image = std::string(args[0]);
    c.source = *rect;
    if (fade) {
      auto ms = ParseInt(args[5]);
      // A negative duration is rejected, while 0 passes here.
      if (!ms || *ms < 0) return std::nullopt;
      c.durationMs = *ms;
    }
    return c;
  }
  if (EqualsNoCase(name, "action")) {
    if (args.size() != 1) return std::nullopt;
    auto n = ParseInt(args[0]);
    if (!n) return std::nullopt;
    c.kind = CommandKind::Action;
    c.action = *n;
    return c;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Command> ParseCommandText(std::string_view text) {
  std::vector<Command> out;
  for (std::string_view part : text::Split(text, ';')) {
    if (Trim(part).empty()) continue;
    if (auto c = ParseOne(part)) out.push_back(std::move(*c));
    // A malformed command is dropped; the rest of the text still runs.
  }
  return out;
}

}  // namespace skin
