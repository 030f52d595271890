// Panel scripts. See PanelScript.h.

#include "input/PanelScript.h"

#include <cctype>
#include <charconv>

#include "input/InputCodes.h"

namespace input {

namespace {

// Copies the text and lowercases it byte by byte; the cast to unsigned char keeps tolower defined
// for bytes above 127.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits on runs of whitespace, so leading, trailing or repeated spaces never produce an empty
// word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be a non-negative decimal; "12ms", "-5" or a value too large for int64
// throw, and the message names the step.
std::int64_t Number(std::string_view word, std::string_view what) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (ec != std::errc() || end != word.data() + word.size() || n < 0) {
    throw PanelScriptError(std::string(what) + " needs a number, not \"" + std::string(word) +
                           "\"");
  }
  return n;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// A name of "bit" plus more characters takes only the numeric path: "bit7x" or "bit40" give -1
// without trying the input names.
int PanelBitByName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower.size() > 3 && lower.starts_with("bit")) {
    int bit = -1;
    const auto [end, ec] = std::from_chars(lower.data() + 3, lower.data() + lower.size(), bit);
    if (ec == std::errc() && end == lower.data() + lower.size() && bit >= 0 && bit < kPanelBits) {
      return bit;
    }
    return -1;
  }
  for (const auto& n : kInputCodeNames) {
    const std::string full = Lower(n.name);
    // Matches the lowercased full name or the name without its first two characters, so "P1UP" and
    // "kcp1up" find the same bit.
    if (lower == full || lower == full.substr(2)) return PanelBitOf(n.code);
  }
  return -1;
}

std::optional<PanelStep> ParsePanelStep(std::string_view line) {
  const auto words = Words(line);
  // Only a first word starting with "#" makes a comment; text after a step counts as extra words
  // and fails the word-count checks.
  if (words.empty() || words[0].starts_with("#")) return std::nullopt;
  const std::string verb = Lower(words[0]);
  PanelStep step;
  if (verb == "press" || verb == "release") {
    if (words.size() != 2) throw PanelScriptError(verb + " needs one input name");
    step.kind = verb == "press" ? PanelStep::Kind::Press : PanelStep::Kind::Release;
    step.bit = PanelBitByName(words[1]);
    if (step.bit < 0) throw PanelScriptError("unknown input \"" + std::string(words[1]) + "\"");
    return step;
  }
  if (verb == "wait" || verb == "repeat") {
    if (words.size() != 2) throw PanelScriptError(verb + " needs one number");
    step.kind = verb == "wait" ? PanelStep::Kind::Wait : PanelStep::Kind::Repeat;
    step.count = Number(words[1], verb);
    return step;
  }
  if (verb == "frame") {
    step.kind = PanelStep::Kind::Frame;
    for (std::size_t w = 1; w < words.size(); ++w) {
      std::string_view hex = words[w];
      // The prefix is stripped per word, so a bare "0x" leaves nothing and throws below.
      if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
      // An odd digit count such as "2FE" is rejected rather than padded.
      if (hex.empty() || hex.size() % 2 != 0) {
        throw PanelScriptError("frame needs whole hex bytes, not \"" + std::string(words[w]) +
                               "\"");
      }
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
          throw PanelScriptError("frame needs hex bytes, not \"" + std::string(words[w]) + "\"");
        }
        // For example, "FE" gives 15 * 16 + 14 = 254.
        step.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      }
    }
    // A "frame" line with no words after the verb ends up here.
    if (step.bytes.empty()) throw PanelScriptError("frame needs at least one byte");
    return step;
  }
  throw PanelScriptError("unknown step \"" + std::string(words[0]) + "\"");
}

void PanelState::Apply(const PanelStep& step) {
  // Active low: pressing bit 0 on 0xFFFFFFFF gives 0xFFFFFFFE, and releasing sets the bit again.
  // Frame, Wait and Repeat steps leave the mask unchanged.
  if (step.kind == PanelStep::Kind::Press) mask_ &= ~(1u << step.bit);
  if (step.kind == PanelStep::Kind::Release) mask_ |= 1u << step.bit;
}

}  // namespace input
