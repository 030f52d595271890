// The main menu skin as the menu uses it: skingen is run into a temporary folder, and its images
// are checked against main.skin and against the commands the menu program runs itself. A command
// shows a part of an image unscaled from the object's top-left, clipped to the object's size, so
// every check here looks at what the object would show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/SkinImages.h"
#include "tests/common/TempDir.h"

namespace {

namespace fs = std::filesystem;
using test::LoadPng;
using test::MaxChannelDiff;
using test::Over;
using test::Pixels;
using test::RunSkingen;

// The definition is read from the source tree, not from skingen's output folder. The preview test
// copies it into that folder so the preview reads the same file.
const fs::path kSkinDefinition = fs::path(LUDRIX_SOURCE_DIR) / "assets/skins/main/main.skin";

// Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative values.
// Lower-casing is how keys, verbs, object names and image names are all matched without regard to
// case.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Stripping '\r' as well as spaces and tabs lets lines with CRLF endings parse like plain ones.
// For example, "  left = 25 \r" becomes "left = 25", and the key and value are trimmed again after
// the split.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Right and bottom are exclusive, so {205,0,410,32} is 205 wide and 32 high. The same layout holds
// an object's place on screen and a command's source part.
struct Rect {
  int l = 0, t = 0, r = 0, b = 0;
  int W() const { return r - l; }
  int H() const { return b - t; }
};

// One section per object, keys in lower case, in file order.
struct Section {
  std::string name;
  std::map<std::string, std::string> keys;

  // A missing key and an empty value both give "", so the checks below cannot tell them apart.
  // ObjectRect's std::stoi throws std::invalid_argument on "".
  std::string Get(const std::string& key) const {
    auto it = keys.find(key);
    return it == keys.end() ? "" : it->second;
  }
};

// Lines are trimmed and then handled in order. Blank lines and lines starting with ';' or '#' are
// skipped, "[name]" opens a new section, and other lines split at their first '='. Keys are
// lower-cased but values keep their case. Keys before the first section are dropped, and a
// repeated key keeps its last value. A file that cannot be opened gives an empty vector.
std::vector<Section> ReadSkin(const fs::path& file) {
  std::vector<Section> sections;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // The section name keeps its written case. Object matches it without regard to case, while
      // the definition test's find compares it exactly.
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const auto eq = line.find('=');
    if (eq != std::string::npos && !sections.empty())
      sections.back().keys[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return sections;
}

struct ImageCommand {
  std::string image;
  Rect src;
};

// The ChangeImage/FadeImage commands of a command text.
std::vector<ImageCommand> ImageCommands(const std::string& text) {
  std::vector<ImageCommand> out;
  std::stringstream commands(text);
  std::string command;
  // Commands are split at ';', so "ChangeImage(bt1,205,0,410,32);action(3)" yields two pieces, and
  // action(3) is dropped by the verb check. The verb is the text before the first '(', and the
  // arguments lie between that and the last ')'. Only the first five arguments are read, so
  // FadeImage's sixth (200 in the banner's click) is ignored. A non-numeric coordinate makes
  // std::stoi throw.
  while (std::getline(commands, command, ';')) {
    const auto open = command.find('('), close = command.rfind(')');
    // Text without parentheses is skipped, including the "" that Get returns for an absent event
    // key.
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string verb = Lower(Trim(command.substr(0, open)));
    if (verb != "changeimage" && verb != "fadeimage") continue;
    std::stringstream args(command.substr(open + 1, close - open - 1));
    std::vector<std::string> a;
    std::string arg;
    while (std::getline(args, arg, ',')) a.push_back(Trim(arg));
    if (a.size() < 5) {
      // A short argument list still yields an entry, with an image name that matches no file, so
      // the inside-the-image test fails on it instead of passing over it.
      out.push_back({"<malformed: " + command + ">", {}});
      continue;
    }
    out.push_back({a[0], {std::stoi(a[1]), std::stoi(a[2]), std::stoi(a[3]), std::stoi(a[4])}});
  }
  return out;
}

// Commands the menu program runs on objects itself (banner blink, banner cleared while a game
// starts), besides the objects' own event texts.
struct ProgramCommand {
  const char* object;
  const char* text;
};
// These commands go through the same inside-the-image checks as the objects' event texts. The LXUP
// part is the background copied over the banner to clear it.
constexpr ProgramCommand kProgramCommands[] = {
    {"MSG", "ChangeImage(Bt_Start,0,100,370,150)"}, {"MSG", "ChangeImage(Bt_Start,0,150,370,370)"},
    {"MSG", "ChangeImage(Bt_Start,0,50,380,100)"},  {"MSG", "ChangeImage(CoinDwn,4,2,368,50)"},
    {"MSG", "ChangeImage(LXUP,18,435,388,485)"},
};

class SkingenTest : public ::testing::Test {
 protected:
  // skingen runs once for the whole suite. Its exit status is kept for SetUp, and images are
  // loaded later on demand by Image.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    out_ = dir_->path();
    status_ = RunSkingen("--out '" + out_.string() + "' --skin main");
  }
  // The folder object is released and the image cache emptied, so no cached pixels outlive the
  // folder they came from.
  static void TearDownTestSuite() {
    dir_.reset();
    images_.clear();
  }
  // Every fixture test stops here if generation failed, including the error-code and preview
  // tests, so none reads images from a failed run.
  void SetUp() override { ASSERT_EQ(status_, 0) << "skingen failed"; }

  // Images are found by name without regard to case, as the skin engine finds them.
  static const Pixels& Image(const std::string& name) {
    auto it = images_.find(Lower(name));
    if (it != images_.end()) return it->second;
    // When no file matches, p stays default-constructed and is cached like a found image, so later
    // lookups do not rescan the folder. The inside-the-image test catches this case through its
    // width check. If several files differ only in case, the last one listed wins.
    Pixels p;
    for (const auto& entry : fs::directory_iterator(out_ / "main"))
      if (Lower(entry.path().filename().string()) == Lower(name) + ".png")
        p = LoadPng(entry.path());
    // Returning a reference into std::map is sound across later inserts, since map entries do not
    // move.
    return images_[Lower(name)] = std::move(p);
  }

  static const Section* Object(const std::string& name) {
    // The function-local static parses the definition on first use only. The scan returns the
    // first section whose name matches without regard to case.
    static const std::vector<Section> sections = ReadSkin(kSkinDefinition);
    for (const Section& s : sections)
      if (Lower(s.name) == Lower(name)) return &s;
    return nullptr;
  }

  // An unknown object gives an all-zero rect, which makes Look produce an empty picture. Example:
  // BUT_3 has left 25, top 117, width 205 and height 33, which gives {25,117,230,150}.
  static Rect ObjectRect(const std::string& name) {
    const Section* s = Object(name);
    if (!s) return {};
    const int l = std::stoi(s->Get("left")), t = std::stoi(s->Get("top"));
    return {l, t, l + std::stoi(s->Get("width")), t + std::stoi(s->Get("height"))};
  }

  // What the object shows after "ChangeImage(image, src)": the background under the object,
  // then the image part from the object's top-left, clipped to the object's size.
  static Pixels Look(const std::string& object, const std::string& image, const Rect& src) {
    // The background is always LXUP at the object's screen position. A source pixel is used only
    // inside both src and the image; elsewhere the background stays. Example: MSG is 373 by 43,
    // and CoinDwn {4,2,368,50} is 364 wide, so sx = 4 + x < 368 holds only for x < 364. Columns
    // 364 to 372 therefore show background, and source rows past 44 are never read.
    const Rect obj = ObjectRect(object);
    const Pixels& back = Image("LXUP");
    const Pixels& img = Image(image);
    Pixels look;
    look.w = obj.W();
    look.h = obj.H();
    for (int y = 0; y < look.h; ++y)
      for (int x = 0; x < look.w; ++x) {
        std::uint32_t px = back.At(obj.l + x, obj.t + y);
        const int sx = src.l + x, sy = src.t + y;
        // The image pixel is composited with Over onto the background pixel, in the same order the
        // preview test uses against opaque black.
        if (sx < src.r && sy < src.b && sx < img.w && sy < img.h) px = Over(img.At(sx, sy), px);
        look.argb.push_back(px);
      }
    return look;
  }

  // These statics are shared by every test in the suite. status_ starts at -1, so SetUp fails if
  // the suite setup never ran.
  static inline std::unique_ptr<test::TempDir> dir_;
  static inline fs::path out_;
  static inline int status_ = -1;
  static inline std::map<std::string, Pixels> images_;
};

// Pixels that differ clearly (one channel by more than 40 levels).
int ClearlyDifferent(const Pixels& a, const Pixels& b) {
  // Only the overlap of the two sizes is compared, so a difference in size adds nothing to the
  // count.
  int n = 0;
  for (int y = 0; y < std::min(a.h, b.h); ++y)
    for (int x = 0; x < std::min(a.w, b.w); ++x)
      if (MaxChannelDiff(a.At(x, y), b.At(x, y)) > 40) ++n;
  return n;
}

TEST_F(SkingenTest, EveryImageExistsAtLeastAsLargeAsItsUseNeeds) {
  struct Case {
    const char* name;
    int w, h;
  };
  // Each width and height is the smallest the skin's commands or objects need. For example,
  // Numbers at 441 fits the digit cell 401..441. The 1-by-1 entries only require a non-empty
  // image.
  const Case cases[] = {
      {"LXUP", 640, 480},       {"LXDWN", 640, 480},   {"bt1", 410, 32},
      {"Bt_Start", 380, 370},   {"CoinDwn", 368, 50},  {"Numbers", 441, 35},
      {"PleasWait2", 290, 195}, {"PLAYER", 155, 50},   {"DnBtLeftRight", 185, 42},
      {"TOPTENUP", 359, 34},    {"TOPTENDN", 359, 34}, {"btns", 1, 1},
      {"BT_TEST", 1, 1},        {"Bt_Left", 1, 1},     {"Bt_Right", 1, 1},
  };
  for (const Case& c : cases) {
    const Pixels& p = Image(c.name);
    EXPECT_GE(p.w, c.w) << c.name;
    EXPECT_GE(p.h, c.h) << c.name;
  }
  // LXUP must be exactly 640 by 480, because it is the background Look reads at screen positions
  // and the preview is that size.
  EXPECT_EQ(Image("LXUP").w, 640);
  EXPECT_EQ(Image("LXUP").h, 480);
}

TEST_F(SkingenTest, EveryImageCommandShowsAPartInsideItsImage) {
  struct Use {
    std::string object, text;
  };
  std::vector<Use> uses;
  for (const char* name :
       {"BACK",  "BUT_1", "BUT_2",  "BUT_3",  "BUT_4",   "BUT_5",   "BUT_6",
        "BUT_7", "BUT_8", "BUT_9",  "BUT_10", "CREDITS", "BT_LEFT", "BT_RIGHT",
        "MSG",   "WAIT",  "TOPTEN", "PAGE",   "PLAYER",  "P1",      "TOPTENDN"}) {
    const Section* s = Object(name);
    ASSERT_NE(s, nullptr) << name;
    // An object's starting image and src are turned into a synthetic ChangeImage, so its initial
    // look is checked like its event texts.
    if (!s->Get("image").empty())
      uses.push_back({name, "ChangeImage(" + s->Get("image") + "," + s->Get("src") + ")"});
    for (const char* event : {"onhover", "onleave", "onclick", "onrightclick"})
      uses.push_back({name, s->Get(event)});
  }
  for (const ProgramCommand& c : kProgramCommands) uses.push_back({c.object, c.text});

  // The lower bound of 40 makes sure the parser actually found the commands, instead of the loop
  // passing because it saw none.
  int checked = 0;
  for (const Use& use : uses) {
    const Rect obj = ObjectRect(use.object);
    for (const ImageCommand& c : ImageCommands(use.text)) {
      SCOPED_TRACE(use.object + ": " + use.text);
      const Pixels& img = Image(c.image);
      ASSERT_GT(img.w, 0) << "no image " << c.image;
      ASSERT_LT(c.src.l, c.src.r);
      ASSERT_LT(c.src.t, c.src.b);
      // Only the part the object shows has to exist in the image.
      const int right = c.src.l + std::min(c.src.W(), obj.W());
      const int bottom = c.src.t + std::min(c.src.H(), obj.H());
      EXPECT_GE(c.src.l, 0);
      EXPECT_GE(c.src.t, 0);
      EXPECT_LE(right, img.w);
      EXPECT_LE(bottom, img.h);
      ++checked;
    }
  }
  EXPECT_GE(checked, 40);
}

TEST_F(SkingenTest, LooksThatTakeTurnsOnAnObjectDiffer) {
  struct Case {
    const char* what;
    const char* object;
    const char* imageA;
    Rect a;
    const char* imageB;
    Rect b;
  };
  const Case cases[] = {
      {"menu button plain / lit", "BUT_1", "bt1", {0, 0, 205, 32}, "bt1", {205, 0, 410, 32}},
      {"INSERT COIN lit / plain", "MSG", "Bt_Start", {0, 50, 380, 100}, "CoinDwn", {4, 2, 368, 50}},
      {"PRESS START lit / plain",
       "MSG",
       "Bt_Start",
       {0, 100, 370, 150},
       "Bt_Start",
       {0, 150, 370, 370}},
      {"INSERT COIN / PRESS START",
       "MSG",
       "Bt_Start",
       {0, 50, 380, 100},
       "Bt_Start",
       {0, 100, 370, 150}},
      {"INSERT COIN plain / PRESS START plain",
       "MSG",
       "CoinDwn",
       {4, 2, 368, 50},
       "Bt_Start",
       {0, 150, 370, 370}},
      {"banner lit / hidden", "MSG", "Bt_Start", {0, 50, 380, 100}, "LXUP", {18, 435, 388, 485}},
      {"banner plain / hidden", "MSG", "CoinDwn", {4, 2, 368, 50}, "LXUP", {18, 435, 388, 485}},
      {"PLEASE WAIT lit / plain",
       "WAIT",
       "PleasWait2",
       {60, 105, 290, 195},
       "PleasWait2",
       {60, 0, 290, 90}},
      {"2P / 2P crossed out", "PLAYER", "PLAYER", {0, 0, 75, 50}, "PLAYER", {60, 0, 155, 50}},
      {"left arrow pressed / released",
       "BT_LEFT",
       "DnBtLeftRight",
       {0, 6, 67, 42},
       "LXUP",
       {22, 402, 90, 435}},
      {"right arrow pressed / released",
       "BT_RIGHT",
       "DnBtLeftRight",
       {116, 4, 185, 42},
       "LXUP",
       {138, 400, 206, 435}},
      {"TOP TEN shown / hidden", "TOPTEN", "TOPTENUP", {0, 0, 359, 34}, "LXUP", {236, 33, 594, 67}},
      {"lower TOP TEN shown / hidden",
       "TOPTENDN",
       "TOPTENDN",
       {0, 0, 359, 34},
       "LXUP",
       {236, 376, 594, 408}},
      {"1P mark / empty video area",
       "P1",
       "LXUP",
       {340, 205, 420, 255},
       "LXUP",
       {260, 290, 340, 340}},
  };
  // Both looks of a case are drawn over the same background, so only the image parts can differ.
  // At least 100 clearly different pixels means the swap is visible.
  for (const Case& c : cases) {
    const Pixels a = Look(c.object, c.imageA, c.a);
    const Pixels b = Look(c.object, c.imageB, c.b);
    EXPECT_GE(ClearlyDifferent(a, b), 100) << c.what;
  }
}

TEST_F(SkingenTest, PageDigitsDifferFromEachOther) {
  // Digit k occupies the 40-pixel cell from 40k+1.
  std::vector<Pixels> digits;
  // k runs from 0 to 10, giving 11 cells; k = 1 is {41,0,81,35} and k = 10 reads up to 441. PAGE
  // is 40 wide, so each cell is shown whole. Every pair must differ in at least 20 pixels.
  for (int k = 0; k <= 10; ++k)
    digits.push_back(Look("PAGE", "Numbers", {40 * k + 1, 0, 40 * k + 41, 35}));
  for (int i = 0; i < int(digits.size()); ++i)
    for (int j = i + 1; j < int(digits.size()); ++j)
      EXPECT_GE(ClearlyDifferent(digits[i], digits[j]), 20) << "digits " << i << " and " << j;
}

TEST_F(SkingenTest, HiddenBannersShowPlainBackground) {
  // Hiding a banner copies these parts of the background onto it: no text, no edge across a
  // row, so the banner is simply gone.
  const Rect areas[] = {{18, 435, 388, 480}, {236, 33, 594, 67}, {236, 376, 594, 408}};
  const Pixels& back = Image("LXUP");
  for (const Rect& a : areas) {
    int worst = 0;
    // Each pixel is compared with its left neighbour. A step above 3 in any channel anywhere in
    // the area counts as visible text or an edge.
    for (int y = a.t; y < a.b; ++y)
      for (int x = a.l + 1; x < a.r; ++x)
        worst = std::max(worst, MaxChannelDiff(back.At(x - 1, y), back.At(x, y)));
    EXPECT_LE(worst, 3) << "area " << a.l << "," << a.t << "," << a.r << "," << a.b;
  }
}

TEST_F(SkingenTest, SwappedLooksMeetTheBackgroundWithoutASeam) {
  // Along the object's border a look must match the background under the object, or the
  // object shows as a box when the program swaps its look.
  struct Case {
    const char* object;
    const char* image;
    Rect src;
  };
  const Case cases[] = {
      {"MSG", "Bt_Start", {0, 50, 380, 100}},      {"MSG", "Bt_Start", {0, 100, 370, 150}},
      {"MSG", "Bt_Start", {0, 150, 370, 370}},     {"MSG", "CoinDwn", {4, 2, 368, 50}},
      {"MSG", "LXUP", {18, 435, 388, 485}},        {"PAGE", "Numbers", {41, 0, 81, 35}},
      {"PAGE", "Numbers", {81, 0, 120, 35}},       {"PAGE", "Numbers", {121, 0, 160, 35}},
      {"PAGE", "Numbers", {161, 0, 201, 35}},      {"BT_LEFT", "DnBtLeftRight", {0, 6, 67, 42}},
      {"BT_LEFT", "LXUP", {22, 402, 90, 435}},     {"BT_RIGHT", "DnBtLeftRight", {116, 4, 185, 42}},
      {"BT_RIGHT", "LXUP", {138, 400, 206, 435}},  {"PLAYER", "PLAYER", {0, 0, 75, 50}},
      {"PLAYER", "PLAYER", {60, 0, 155, 50}},      {"WAIT", "PleasWait2", {60, 0, 290, 90}},
      {"WAIT", "PleasWait2", {60, 105, 290, 195}}, {"P1", "LXUP", {340, 205, 420, 255}},
  };
  const Pixels& back = Image("LXUP");
  for (const Case& c : cases) {
    const Rect obj = ObjectRect(c.object);
    const Pixels look = Look(c.object, c.image, c.src);
    long sum = 0;
    int n = 0;
    for (int y = 0; y < look.h; ++y)
      for (int x = 0; x < look.w; ++x) {
        // Only the one-pixel frame is measured; interior pixels are skipped. For MSG's 373 by 43,
        // that is 2·373 + 2·43 − 4 = 828 pixels. Their mean difference must stay at 6 or below, so
        // a few stray pixels are tolerated.
        if (x != 0 && y != 0 && x != look.w - 1 && y != look.h - 1) continue;
        sum += MaxChannelDiff(look.At(x, y), back.At(obj.l + x, obj.t + y));
        ++n;
      }
    EXPECT_LE(double(sum) / n, 6.0) << c.object << " showing " << c.image;
  }
}

TEST_F(SkingenTest, UnknownSkinIsAnError) {
  const test::TempDir dir;
  // An unknown skin must exit with 1 and create no folder named after it. A missing --out must
  // exit with 2. This uses its own folder, separate from the suite's.
  EXPECT_EQ(RunSkingen("--out '" + dir.path().string() + "' --skin nosuchskin"), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "nosuchskin"));
  EXPECT_EQ(RunSkingen("--skin main"), 2) << "no output folder";
}

TEST_F(SkingenTest, PreviewComposesObjectsWhereTheDefinitionPlacesThem) {
  // Overwriting lets the copy succeed even if the folder already holds a main.skin.
  fs::copy_file(kSkinDefinition, out_ / "main" / "main.skin", fs::copy_options::overwrite_existing);
  const fs::path shot = out_ / "preview.png";
  ASSERT_EQ(RunSkingen("--preview '" + (out_ / "main").string() + "' main '" + shot.string() +
                       "' --run 'BUT_3=ChangeImage(bt1,205,0,410,32)'"),
            0);
  const Pixels p = LoadPng(shot);
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 480);
  // Button 3 shows the lit half, button 4 the plain half, at their places.
  const Pixels& bt1 = Image("bt1");
  for (int x : {20, 100, 180})
    for (int y : {8, 16, 24}) {
      // BUT_3 (top 117) was switched by --run to the lit half at bt1 x + 205. BUT_4 (top 152)
      // keeps its plain half. Each expected pixel is the bt1 pixel put over opaque black, sampled
      // at nine points.
      EXPECT_EQ(p.At(25 + x, 117 + y), Over(bt1.At(205 + x, y), 0xFF000000u)) << x << "," << y;
      EXPECT_EQ(p.At(25 + x, 152 + y), Over(bt1.At(x, y), 0xFF000000u)) << x << "," << y;
    }
}

// This is a plain test, not a fixture one, so it runs even when skingen fails. It reads the
// definition directly and matches names exactly. An expected "" covers both an absent and an empty
// key.
TEST(MainSkinDefinition, NamesEveryObjectWithItsPlaceImageAndEventTexts) {
  struct Case {
    std::string name;
    int left, top, width, height;
    std::string image, hover, leave, click, rightClick;
  };
  std::vector<Case> cases = {
      {"BACK", 0, 0, 640, 480, "LXUP", "", "", "", "Action(0)"},
      {"CREDITS", 563, 440, 42, 30, "", "", "", "", ""},
      {"BT_LEFT", 23, 399, 63, 35, "LXUP", "ChangeImage(DnBtLeftRight,0,6,67,42)",
       "ChangeImage(LXUP,22,402,90,435)", "", ""},
      {"BT_RIGHT", 136, 399, 63, 35, "DnBtLeftRight", "ChangeImage(DnBtLeftRight,116,4,185,42)",
       "ChangeImage(LXUP,138,400,206,435)", "", ""},
      {"WAIT", 325, 95, 220, 90, "PleasWait2", "ChangeImage(PleasWait2,60,105,290,195)",
       "ChangeImage(PleasWait2,60,0,290,90)", "", ""},
      {"TOPTEN", 236, 33, 358, 34, "TOPTENUP", "ChangeImage(TOPTENUP,0,0,359,34)",
       "ChangeImage(LXUP,236,33,594,67)", "", ""},
      {"PAGE", 200, 400, 40, 35, "Numbers", "ChangeImage(Numbers,41,0,81,35)",
       "ChangeImage(Numbers,81,0,120,35)", "ChangeImage(Numbers,121,0,160,35)",
       "ChangeImage(Numbers,161,0,201,35)"},
      {"PLAYER", 450, 205, 60, 50, "PLAYER", "ChangeImage(PLAYER,0,0,75,50)",
       "ChangeImage(PLAYER,60,0,155,50)", "", ""},
      {"P1", 340, 205, 80, 50, "LXUP", "ChangeImage(LXUP,340,205,420,255)",
       "ChangeImage(LXUP,340,205,420,255)", "", ""},
      {"TOPTENDN", 237, 376, 358, 32, "TOPTENDN", "ChangeImage(TOPTENDN,0,0,359,34)",
       "ChangeImage(LXUP,236,376,594,408)", "", ""},
  };
  // tops[n−1] is BUT_n's top; for example, BUT_3 at 117 and BUT_4 at 152 are where the preview
  // test samples.
  const int tops[] = {47, 82, 117, 152, 184, 219, 254, 289, 324, 359};
  // Hovering button n shows bt1's right (lit) half and runs action(n). Leaving restores the left
  // half, and clicking runs action(100 + n). For BUT_3, the hover text is
  // "ChangeImage(bt1,205,0,410,32);action(3)" and the click text is "action(103)".
  for (int n = 1; n <= 10; ++n)
    cases.push_back({"BUT_" + std::to_string(n), 25, tops[n - 1], 205, 33, "bt1",
                     "ChangeImage(bt1,205,0,410,32);action(" + std::to_string(n) + ")",
                     "ChangeImage(bt1,0,0,205,32)", "action(" + std::to_string(100 + n) + ")", ""});

  const std::vector<Section> skin = ReadSkin(kSkinDefinition);
  auto find = [&](const std::string& name) -> const Section* {
    for (const Section& s : skin)
      if (s.name == name) return &s;
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Section* s = find(c.name);
    ASSERT_NE(s, nullptr) << "missing object (names are written exactly)";
    EXPECT_EQ(s->Get("left"), std::to_string(c.left));
    EXPECT_EQ(s->Get("top"), std::to_string(c.top));
    EXPECT_EQ(s->Get("width"), std::to_string(c.width));
    EXPECT_EQ(s->Get("height"), std::to_string(c.height));
    EXPECT_EQ(s->Get("image"), c.image);
    EXPECT_EQ(s->Get("onhover"), c.hover);
    EXPECT_EQ(s->Get("onleave"), c.leave);
    EXPECT_EQ(s->Get("onclick"), c.click);
    EXPECT_EQ(s->Get("onrightclick"), c.rightClick);
    // An absent visible key passes, so only an explicit 0 hides an object.
    EXPECT_NE(s->Get("visible"), "0");
  }

  // The banner: its click fades to the plain INSERT COIN; the program clears the rest.
  const Section* msg = find("MSG");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->Get("image"), "Bt_Start");
  EXPECT_EQ(msg->Get("onclick"), "FadeImage(CoinDwn,4,2,368,50,200)");
  // The banner's place, 18,435 with width 373, lines up with the background part {18,435,388,485}
  // that clears it.
  EXPECT_EQ(
      msg->Get("left") + "," + msg->Get("top") + "," + msg->Get("width") + "," + msg->Get("height"),
      "18,435,373,43");

  for (int n = 1; n <= 10; ++n) {
    const Section* button = find("BUT_" + std::to_string(n));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Get("font"), "DejaVuSans-BoldOblique,16") << n;
    EXPECT_EQ(button->Get("align"), "left") << n;
    EXPECT_EQ(button->Get("caption"), "") << n;
  }
  // CREDITS must be a panel with no image, and TOPTEN must carry alpha 128.
  EXPECT_EQ(find("CREDITS")->Get("kind"), "panel");
  EXPECT_EQ(find("TOPTEN")->Get("alpha"), "128");
}

}  // namespace
