// ludrix-post CLASS MESSAGE WPARAM LPARAM: posts one window message to the window of a class,
// as another program would (the updater's quit, a display-change notice). For scripts and tests.
// Exit status: 0 posted, 1 no such window, 2 bad usage.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/WindowEndpoint.h"

namespace {

constexpr int kPosted = 0;
constexpr int kNoWindow = 1;
constexpr int kUsage = 2;

// Decimal or 0x hex, optionally negative; the value must fit in [min, max].
std::optional<std::int64_t> ParseNumber(const std::string& s, std::int64_t min, std::int64_t max) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  int base = 10;
  if (s.size() > i + 1 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v * base + d;
    if (v > (std::int64_t{1} << 33)) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < min || v > max) return std::nullopt;
  return v;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "ludrix-post: %s\n"
               "usage: ludrix-post CLASS MESSAGE WPARAM LPARAM\n"
               "  numbers in decimal or 0x hex; LPARAM may be negative\n",
               why);
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Usage("four arguments expected");
  const std::string className = argv[1];
  if (className.empty() || className.find('/') != std::string::npos) {
    return Usage("invalid window class");
  }
  const auto msg = ParseNumber(argv[2], 0, UINT32_MAX);
  const auto wParam = ParseNumber(argv[3], 0, UINT32_MAX);
  // lParam is signed, but its hex form may give the bit pattern (0xFFFFFFFF is -1).
  const bool lParamHex = std::string(argv[4]).find_first_of("xX") != std::string::npos;
  const auto lParam = ParseNumber(argv[4], INT32_MIN, lParamHex ? UINT32_MAX : INT32_MAX);
  if (!msg) return Usage("invalid MESSAGE");
  if (!wParam) return Usage("invalid WPARAM");
  if (!lParam) return Usage("invalid LPARAM");

  try {
    const auto window = platform::FindWindow(className);
    if (!window) {
      std::fprintf(stderr, "ludrix-post: no window of class %s\n", className.c_str());
      return kNoWindow;
    }
    if (!platform::PostMessage(*window, static_cast<std::uint32_t>(*msg),
                               static_cast<std::uint32_t>(*wParam),
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(*lParam)))) {
      std::fprintf(stderr, "ludrix-post: the window of class %s took no message\n",
                   className.c_str());
      return kNoWindow;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ludrix-post: %s\n", e.what());
    return kNoWindow;
  }
  return kPosted;
}
