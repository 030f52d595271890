/*
 * String helpers that work byte by byte: case is folded with std::tolower on each byte as an
 * unsigned char, so characters of more than one byte are compared as raw bytes.
 */
#include "skin/TextUtil.h"

#include <cctype>
#include <charconv>

namespace skin::text {

std::string_view Trim(std::string_view s) {
  // Only space, tab, CR and LF count as blanks; other whitespace is kept.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::optional<int> ParseInt(std::string_view s) {
  s = Trim(s);
  // std::from_chars does not take a leading '+', so one is dropped first; an int overflow gives an
  // error code and so nullopt.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Text left after the number fails: "12a" stops at 'a' and gives nullopt.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    // "a,,b" gives "a", "", "b"; an empty s gives one empty piece. The pieces point into s, so s
    // must outlive them.
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace skin::text
