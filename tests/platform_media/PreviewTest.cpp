// The preview generator: its command line, that the seed really changes the scene, that the
// title is drawn, and that the output file appears whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/MediaPlayer.h"
#include "tools/mkpreview/Preview.h"

namespace fs = std::filesystem;
using mkpreview::ParseOptions;
using mkpreview::PreviewOptions;

namespace {

TEST(PreviewOptions, ReadsEveryOption) {
  const PreviewOptions o =
      ParseOptions({"--out", "/tmp/x.avi", "--size", "400x300", "--seconds", "2.5", "--fps=30",
                    "--title", "Space Ace", "--seed", "17", "--font=/f.ttf"});
  EXPECT_EQ(o.out, "/tmp/x.avi");
  EXPECT_EQ(o.width, 400);
  EXPECT_EQ(o.height, 300);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.title, "Space Ace");
  EXPECT_EQ(o.seed, 17u);
  EXPECT_EQ(o.font, "/f.ttf");

  const PreviewOptions d = ParseOptions({"--out=a.avi"});
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 240);
  EXPECT_DOUBLE_EQ(d.seconds, 3.0);
  EXPECT_EQ(d.fps, 25);
  EXPECT_FALSE(d.seed.has_value());
}

TEST(PreviewOptions, RejectsBadCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--size", "320x240"},
      {"--out"},
      {"--out", "a.avi", "--size", "320"},
      {"--out", "a.avi", "--size", "321x240"},
      {"--out", "a.avi", "--size", "8x8"},
      {"--out", "a.avi", "--size", "320x240x2"},
      {"--out", "a.avi", "--seconds", "0"},
      {"--out", "a.avi", "--seconds", "abc"},
      {"--out", "a.avi", "--fps", "0"},
      {"--out", "a.avi", "--fps", "25.5"},
      {"--out", "a.avi", "--seed", "-1"},
      {"--out", "a.avi", "--colour", "red"},
      {"a.avi"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_THROW(ParseOptions(args), std::invalid_argument) << line;
  }
}

TEST(PreviewOptions, SeedDefaultsToOneDerivedFromTheTitle) {
  PreviewOptions a, b, c;
  a.title = b.title = "Galaxy Raiders";
  c.title = "Galaxy Raiders 2";
  EXPECT_EQ(mkpreview::EffectiveSeed(a), mkpreview::EffectiveSeed(b));
  EXPECT_NE(mkpreview::EffectiveSeed(a), mkpreview::EffectiveSeed(c));
  c.seed = 99;
  EXPECT_EQ(mkpreview::EffectiveSeed(c), 99u);
}

std::vector<std::uint8_t> Frame(const mkpreview::Scene& scene, int index, int w = 320,
                                int h = 240) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  scene.Render(index, rgba);
  return rgba;
}

std::size_t DifferingPixels(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return n;
}

TEST(PreviewScene, SeedsLookDifferentAndFramesMove) {
  const mkpreview::Scene one(320, 240, 25, 1, {});
  const mkpreview::Scene again(320, 240, 25, 1, {});
  const mkpreview::Scene other(320, 240, 25, 2, {});
  const std::size_t pixels = 320 * 240;
  EXPECT_EQ(Frame(one, 10), Frame(again, 10)) << "same seed, same picture";
  EXPECT_GT(DifferingPixels(Frame(one, 10), Frame(other, 10)), pixels / 2);
  EXPECT_GT(DifferingPixels(Frame(one, 10), Frame(one, 11)), pixels / 50) << "animated";
}

TEST(PreviewScene, TitleIsDrawnAndFitsThePicture) {
  for (const char* title : {"Pac", "A Really Very Long Game Title For A Small Preview"}) {
    SCOPED_TRACE(title);
    const auto text = mkpreview::RenderTitle(title, mkpreview::kDefaultFont, 320, 240);
    ASSERT_GT(text.width, 0);
    EXPECT_LE(text.width, 320);
    const mkpreview::Scene bare(320, 240, 25, 5, {});
    const mkpreview::Scene titled(320, 240, 25, 5, text);
    EXPECT_GT(DifferingPixels(Frame(bare, 0), Frame(titled, 0)), 100u);
  }
  EXPECT_THROW(mkpreview::RenderTitle("X", "/no/such/font.ttf", 320, 240), std::runtime_error);
  EXPECT_EQ(mkpreview::RenderTitle("", mkpreview::kDefaultFont, 320, 240).width, 0);
}

class PreviewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ludrix-preview-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PreviewFileTest, ReplacesAnOldFileAndLeavesNoTemporaryBehind) {
  PreviewOptions o;
  o.out = dir_ / "GAME.AVI";
  o.seconds = 1;
  o.title = "Replaced";
  std::ofstream(o.out) << "old content";
  mkpreview::WritePreview(o);
  auto player = platform::CreateFfmpegMediaPlayer();
  player->SetFileName(o.out.string());
  ASSERT_NO_THROW(player->Open());
  EXPECT_EQ(player->LengthFrames(), 25);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PreviewFileTest, MissingFontStillGivesAPreview) {
  PreviewOptions o;
  o.out = dir_ / "nofont.avi";
  o.seconds = 0.2;
  o.title = "No Font";
  o.font = dir_ / "missing.ttf";
  ASSERT_NO_THROW(mkpreview::WritePreview(o));
  EXPECT_TRUE(fs::exists(o.out));
}

TEST_F(PreviewFileTest, FailedWriteLeavesNothing) {
  PreviewOptions o;
  o.out = dir_ / "no-such-folder" / "x.avi";
  EXPECT_THROW(mkpreview::WritePreview(o), std::runtime_error);
  // An output path that is a folder: the video is made, the final rename fails.
  fs::create_directories(dir_ / "taken.avi" / "inside");
  o.out = dir_ / "taken.avi";
  o.seconds = 0.2;
  EXPECT_ANY_THROW(mkpreview::WritePreview(o));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "only the folder remains";
}

}  // namespace
