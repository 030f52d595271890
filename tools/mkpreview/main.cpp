// mkpreview: writes one preview video for the demo cabinet.
//   mkpreview --out FILE [--size WxH] [--seconds N] [--fps F] [--title TEXT] [--seed N]
//             [--font FILE]

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mkpreview/Preview.h"

namespace {

constexpr const char* kUsage =
    "usage: mkpreview --out FILE [--size WxH] [--seconds N] [--fps F] [--title TEXT] [--seed N]\n"
    "                 [--font FILE]\n"
    "Writes an animated preview video (MPEG-4 in AVI). Defaults: 320x240, 3 s, 25 fps, the seed\n"
    "derived from the title, DejaVu Sans Bold.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  mkpreview::PreviewOptions options;
  try {
    options = mkpreview::ParseOptions(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "mkpreview: %s\n%s", e.what(), kUsage);
    return 2;
  }
  try {
    mkpreview::WritePreview(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkpreview: %s: %s\n", options.out.c_str(), e.what());
    return 1;
  }
  return 0;
}
