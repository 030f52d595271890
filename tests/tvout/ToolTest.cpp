// ludrix-tvout as a program: run from the build folder, output read back. Only virtual cards:
// a test must never program the real card of the machine it runs on.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// status stays -1 when popen fails or the child did not exit normally. out holds stdout and stderr
// together.
struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Tool(const std::string& args) {
  // LUDRIX_BUILD_DIR is defined by the build. 2>&1 lets the usage checks see stderr.
  const std::string cmd = std::string(LUDRIX_BUILD_DIR) + "/bin/ludrix-tvout " + args + " 2>&1";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Returns the first "field": number match, or nullopt when the field is absent. The field name is
// placed into the regex as it is.
std::optional<double> Number(const std::string& json, const std::string& field) {
  std::smatch m;
  if (!std::regex_search(json, m, std::regex("\"" + field + "\": (-?[0-9.]+)"))) {
    return std::nullopt;
  }
  return std::stod(m[1]);
}

// The rates are converted to kHz and Hz and checked with 1% tolerance. The chipset, HTotal and
// VTotal numbers match the timing engine tests.
TEST(LudrixTvout, S3PalAndNtscRates) {
  struct Case {
    const char* standard;
    double khz, hz;
  } cases[] = {{"pal", 15.625, 50.0}, {"ntsc", 15.734, 59.94}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    const ToolRun r =
        Tool(std::string("--card virtual:s3 --mode 640x480 --standard ") + c.standard + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto h = Number(r.out, "hfreq_hz"), v = Number(r.out, "vfreq_hz");
    ASSERT_TRUE(h && v) << r.out;
    EXPECT_NEAR(*h / 1000, c.khz, c.khz * 0.01);
    EXPECT_NEAR(*v, c.hz, c.hz * 0.01);
    EXPECT_NE(r.out.find("\"interlaced\": true"), std::string::npos);
    EXPECT_EQ(Number(r.out, "chipset"), 3);
    EXPECT_EQ(Number(r.out, "HTotal"), std::string(c.standard) == "pal" ? 108 : 107);
    EXPECT_EQ(Number(r.out, "VTotal"), std::string(c.standard) == "pal" ? 311 : 261);
    // A CR00 equal to HTotal shows the registers were really written, not just computed.
    EXPECT_EQ(Number(r.out, "CR00"), Number(r.out, "HTotal")) << "registers written";
  }
}

// Each case only checks that one piece of JSON appears. A plain VGA with the VGA standard must
// report zero writes.
TEST(LudrixTvout, OptionsAndOtherCards) {
  struct Case {
    const char* args;
    const char* expect;  // a piece of the JSON
  } cases[] = {
      {"--card virtual:s3 --standard pal --no-interlace", "\"interlaced\": false"},
      {"--card virtual:s3 --standard pal --odd-even-sync", "\"VSyncEnd\": 269"},
      {"--card virtual:s3 --standard pal --positive-sync", "\"MiscShadow\": 231"},
      {"--card virtual:s3 --mode 320x240d --standard pal", "\"VDisplayEnd\": 239"},
      {"--card virtual:s3 --mode 1024x768 --standard ntsc", "\"VSyncStart\": 218"},
      {"--card virtual:ati --standard pal", "\"ATI+08\": 31392370"},
      {"--card virtual:trident:8800br --standard pal", "\"model_name\": \"8800BR\""},
      {"--card virtual:vga --standard vga", "\"writes\": 0"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(std::string(c.args) + " --json");
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args << "\n" << r.out;
  }
}

// Without --json, a text report is printed. The substrings are matched literally, including column
// spacing.
TEST(LudrixTvout, TextReport) {
  const ToolRun r = Tool("--card virtual:tseng:et3000 --standard pal");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("chipset    5 Tseng Labs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("model      3000 ET3000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("after      15.665 kHz  50.13 Hz  interlaced"), std::string::npos) << r.out;
}

TEST(LudrixTvout, BadUsage) {
  for (const char* args : {"", "--card", "--card virtual:nope", "--card virtual:s3:nope",
                           "--card off", "--card virtual:s3 --mode 641x480",
                           "--card virtual:s3 --mode big", "--card virtual:s3 --standard secam",
                           "--card virtual:s3 --bpp x", "--card virtual:s3 -x"}) {
    const ToolRun r = Tool(args);
    // Every bad invocation must exit with status 2 and print a usage line.
    EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("usage:"), std::string::npos) << args;
  }
}

}  // namespace
