// The FFmpeg preview player against videos made by the preview generator: what the menu reads
// after open, stepping and rewinding, the loop the main tick runs, and files that must fail
// cleanly.

#include "platform/MediaPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "tools/mkpreview/Preview.h"

namespace fs = std::filesystem;
using platform::CreateFfmpegMediaPlayer;
using platform::DisplayRect;
using platform::MediaError;
using platform::MediaMode;
using platform::MediaPlayer;
using platform::VideoSize;

namespace {

struct Sample {
  const char* name;
  int width, height;
  double seconds;
  int fps;
  std::int64_t frames;
};

// The two sizes the menu must place, plus a clip shorter than one step of the tick.
constexpr Sample kSamples[] = {
    {"small.avi", 320, 240, 3.0, 25, 75},
    {"large.avi", 400, 300, 2.0, 25, 50},
    {"short.avi", 64, 48, 0.16, 25, 4},
};

class MediaPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/ludrix-media-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const Sample& s : kSamples) {
      mkpreview::PreviewOptions o;
      o.out = dir_ / s.name;
      o.width = s.width;
      o.height = s.height;
      o.seconds = s.seconds;
      o.fps = s.fps;
      o.title = "Test Game";
      o.seed = 42;
      mkpreview::WritePreview(o);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path Path(const char* name) { return dir_ / name; }

  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  std::unique_ptr<MediaPlayer> OpenSample(const char* name) {
    auto player = CreateFfmpegMediaPlayer();
    player->SetFileName(Path(name).string());
    player->Open();
    return player;
  }

  static inline fs::path dir_;
};

// Mean absolute difference of two RGBA pictures, colour channels only.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    for (int k = 0; k < 3; ++k) sum += std::abs(int(a[i + k]) - int(b[i + k]));
    n += 3;
  }
  return n ? sum / n : 0;
}

bool AllBlack(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > 16 || rgba[i + 1] > 16 || rgba[i + 2] > 16) return false;
  }
  return true;
}

TEST_F(MediaPlayerTest, OpenReportsLengthSizeAndFirstPicture) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    auto p = OpenSample(s.name);
    EXPECT_TRUE(p->IsOpen());
    EXPECT_EQ(p->Mode(), MediaMode::Stopped);
    EXPECT_EQ(p->LengthFrames(), s.frames);
    EXPECT_EQ(p->PositionFrames(), 0);
    EXPECT_EQ(p->NativeSize(), (VideoSize{s.width, s.height}));
    // The display rectangle is the video's own size until the menu places it.
    EXPECT_EQ(p->GetDisplayRect(), (DisplayRect{0, 0, s.width, s.height}));
    const auto& f = p->CurrentFrame();
    ASSERT_EQ(f.width, s.width);
    ASSERT_EQ(f.height, s.height);
    ASSERT_EQ(f.rgba.size(), std::size_t(s.width) * s.height * 4);
    EXPECT_FALSE(AllBlack(f.rgba));
    EXPECT_EQ(f.rgba[3], 255) << "opaque pixels";
  }
}

TEST_F(MediaPlayerTest, DisplayRectangleIsKeptUntilClose) {
  auto p = OpenSample("large.avi");
  p->SetDisplayRect({2, 15, 332, 271});
  p->Step(5);
  EXPECT_EQ(p->GetDisplayRect(), (DisplayRect{2, 15, 332, 271}));
  p->Close();
  EXPECT_EQ(p->GetDisplayRect(), DisplayRect{});
}

TEST_F(MediaPlayerTest, StepAdvancesByTheAskedFrames) {
  struct Case {
    std::vector<int> steps;
    std::int64_t position;
  };
  const Case cases[] = {
      {{1}, 1}, {{5}, 5}, {{5, 5, 5}, 15}, {{7, 1, 0}, 8}, {{30, 30}, 60},
  };
  for (const Case& c : cases) {
    auto p = OpenSample("small.avi");
    for (int n : c.steps) p->Step(n);
    EXPECT_EQ(p->PositionFrames(), c.position) << "after " << c.steps.size() << " steps";
    EXPECT_EQ(p->Mode(), MediaMode::Paused);
  }
}

// The position must name the picture actually shown: the decoded frame k looks like the
// generator's frame k more than like its neighbours.
TEST_F(MediaPlayerTest, PositionNamesThePictureShown) {
  const Sample& s = kSamples[0];
  mkpreview::Scene scene(
      s.width, s.height, s.fps, 42,
      mkpreview::RenderTitle("Test Game", mkpreview::kDefaultFont, s.width, s.height));
  auto render = [&](int k) {
    std::vector<std::uint8_t> rgba(std::size_t(s.width) * s.height * 4);
    scene.Render(k, rgba);
    return rgba;
  };
  auto p = OpenSample(s.name);
  for (int k : {0, 5, 12, 40, 74}) {
    SCOPED_TRACE(k);
    p->Step(static_cast<int>(k - p->PositionFrames()));
    ASSERT_EQ(p->PositionFrames(), k);
    const auto& shown = p->CurrentFrame().rgba;
    const double own = MeanDifference(shown, render(k));
    if (k > 0) {
      EXPECT_LT(own, MeanDifference(shown, render(k - 1)));
    }
    if (k < 74) {
      EXPECT_LT(own, MeanDifference(shown, render(k + 1)));
    }
  }
}

TEST_F(MediaPlayerTest, StepChangesThePicture) {
  auto p = OpenSample("small.avi");
  const auto first = p->CurrentFrame().rgba;
  const auto serial = p->CurrentFrame().serial;
  p->Step(5);
  EXPECT_NE(p->CurrentFrame().serial, serial);
  EXPECT_GT(MeanDifference(first, p->CurrentFrame().rgba), 0.5);
}

TEST_F(MediaPlayerTest, RewindShowsTheFirstFrameAgain) {
  auto p = OpenSample("small.avi");
  const auto first = p->CurrentFrame().rgba;
  p->Step(37);
  p->Rewind();
  EXPECT_EQ(p->PositionFrames(), 0);
  EXPECT_EQ(p->Mode(), MediaMode::Stopped);
  EXPECT_EQ(p->CurrentFrame().rgba, first);
  // And stepping after the rewind continues from the start.
  p->Step(5);
  EXPECT_EQ(p->PositionFrames(), 5);
}

TEST_F(MediaPlayerTest, StepPastTheEndStaysOnTheLastFrame) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    auto p = OpenSample(s.name);
    p->Step(static_cast<int>(s.frames) + 20);
    EXPECT_EQ(p->PositionFrames(), s.frames - 1);
    EXPECT_EQ(p->LengthFrames(), s.frames);
    p->Step(5);
    EXPECT_EQ(p->PositionFrames(), s.frames - 1);
    p->Rewind();
    EXPECT_EQ(p->PositionFrames(), 0);
  }
}

// The menu's loop: rewind when position + 6 > length, else step 5. It must go round forever, on
// the frames a player that stops at the last frame would show; a clip shorter than 6 frames is
// rewound on every tick.
TEST_F(MediaPlayerTest, TickLoopWrapsAround) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    auto p = OpenSample(s.name);
    std::int64_t expected = 0;
    int rewinds = 0;
    for (int tick = 0; tick < 60; ++tick) {
      if (p->PositionFrames() + 6 > p->LengthFrames()) {
        p->Rewind();
        ++rewinds;
        expected = 0;
      }
      p->Step(5);
      expected = std::min(expected + 5, s.frames - 1);
      ASSERT_EQ(p->PositionFrames(), expected) << "tick " << tick;
    }
    if (s.frames < 6) {
      EXPECT_EQ(rewinds, 60);
    } else {
      // A round shows frames 5, 10, ... up to the first beyond length - 6, then rewinds; the first
      // round starts on frame 0 without a rewind.
      const std::int64_t round = (s.frames - 6) / 5 + 1;
      EXPECT_EQ(rewinds, 59 / round);
    }
  }
}

// A file cut short after writing: the header promises more frames than there are. Stepping must
// reach the real end and report it as the length, so the menu's loop still rewinds.
TEST_F(MediaPlayerTest, TruncatedFileEndsWhereItsDataEnds) {
  const fs::path cut = dir_ / "cut.avi";
  fs::copy_file(Path("small.avi"), cut, fs::copy_options::overwrite_existing);
  fs::resize_file(cut, fs::file_size(cut) / 2);
  auto p = CreateFfmpegMediaPlayer();
  p->SetFileName(cut.string());
  p->Open();
  for (int i = 0; i < 40; ++i) p->Step(5);
  EXPECT_LT(p->LengthFrames(), 75);
  EXPECT_EQ(p->PositionFrames(), p->LengthFrames() - 1);
  p->Rewind();
  EXPECT_EQ(p->PositionFrames(), 0);
}

TEST_F(MediaPlayerTest, BadFilesFailCleanlyAndLeaveThePlayerUsable) {
  std::mt19937 rng(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  WriteBytes(dir_ / "NOISE.AVI", noise);
  WriteBytes(dir_ / "EMPTY.AVI", "");
  WriteBytes(dir_ / "TEXT.AVI", "this is not a video\n");
  // A real AVI header with nothing after it.
  std::ifstream in(Path("small.avi"), std::ios::binary);
  std::string head(512, '\0');
  in.read(head.data(), head.size());
  WriteBytes(dir_ / "HEADONLY.AVI", head);
  fs::create_directories(dir_ / "FOLDER.AVI");

  const std::string cases[] = {
      (dir_ / "MISSING.AVI").string(),
      (dir_ / "NOISE.AVI").string(),
      (dir_ / "EMPTY.AVI").string(),
      (dir_ / "TEXT.AVI").string(),
      (dir_ / "HEADONLY.AVI").string(),
      (dir_ / "FOLDER.AVI").string(),
      "",
  };
  auto p = CreateFfmpegMediaPlayer();
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // Open over an open file: the failure must close it too.
    p->SetFileName(Path("small.avi").string());
    p->Open();
    p->SetFileName(path);
    EXPECT_THROW(p->Open(), MediaError);
    EXPECT_FALSE(p->IsOpen());
    EXPECT_EQ(p->Mode(), MediaMode::NotReady);
    EXPECT_EQ(p->LengthFrames(), 0);
    EXPECT_EQ(p->PositionFrames(), 0);
    EXPECT_EQ(p->NativeSize(), VideoSize{});
    EXPECT_EQ(p->GetDisplayRect(), DisplayRect{});
    EXPECT_TRUE(p->CurrentFrame().Empty());
  }
  p->SetFileName(Path("large.avi").string());
  p->Open();
  EXPECT_EQ(p->NativeSize(), (VideoSize{400, 300}));
}

TEST_F(MediaPlayerTest, ClosedPlayerRefusesToMoveButStopsAndClosesQuietly) {
  auto p = CreateFfmpegMediaPlayer();
  EXPECT_EQ(p->Mode(), MediaMode::NotReady);
  EXPECT_THROW(p->Step(5), MediaError);
  EXPECT_THROW(p->Rewind(), MediaError);
  EXPECT_NO_THROW(p->Stop());
  EXPECT_NO_THROW(p->Close());

  p = OpenSample("small.avi");
  p->Step(5);
  p->Stop();
  EXPECT_EQ(p->Mode(), MediaMode::Stopped);
  EXPECT_EQ(p->PositionFrames(), 5) << "stop leaves the picture where it is";
  p->Close();
  EXPECT_FALSE(p->IsOpen());
  EXPECT_THROW(p->Step(5), MediaError);
}

TEST_F(MediaPlayerTest, ReopeningSwitchesToTheNewFile) {
  auto p = OpenSample("small.avi");
  p->Step(10);
  p->SetFileName(Path("large.avi").string());
  p->Open();
  EXPECT_EQ(p->NativeSize(), (VideoSize{400, 300}));
  EXPECT_EQ(p->LengthFrames(), 50);
  EXPECT_EQ(p->PositionFrames(), 0);
  EXPECT_EQ(p->CurrentFrame().width, 400);
}

// The fake the front-end's tests use must behave like the real player where the menu depends
// on it; both run the same checks.
void CheckPlayerContract(MediaPlayer& p, const std::string& good, std::int64_t length,
                         VideoSize size) {
  EXPECT_EQ(p.Mode(), MediaMode::NotReady);
  EXPECT_THROW(p.Step(5), MediaError);
  EXPECT_THROW(p.Rewind(), MediaError);
  EXPECT_NO_THROW(p.Stop());

  p.SetFileName(good + ".missing");
  EXPECT_THROW(p.Open(), MediaError);
  EXPECT_FALSE(p.IsOpen());

  p.SetFileName(good);
  p.Open();
  EXPECT_EQ(p.FileName(), good);
  EXPECT_EQ(p.Mode(), MediaMode::Stopped);
  EXPECT_EQ(p.LengthFrames(), length);
  EXPECT_EQ(p.NativeSize(), size);
  EXPECT_EQ(p.GetDisplayRect(), (DisplayRect{0, 0, size.width, size.height}));
  p.Step(5);
  EXPECT_EQ(p.PositionFrames(), 5);
  EXPECT_EQ(p.Mode(), MediaMode::Paused);
  p.Step(static_cast<int>(length));
  EXPECT_EQ(p.PositionFrames(), length - 1);
  p.Rewind();
  EXPECT_EQ(p.PositionFrames(), 0);
  EXPECT_EQ(p.Mode(), MediaMode::Stopped);
  p.Close();
  EXPECT_EQ(p.Mode(), MediaMode::NotReady);
  EXPECT_EQ(p.LengthFrames(), 0);
}

TEST_F(MediaPlayerTest, FakeKeepsTheRealPlayersContract) {
  const std::string good = Path("small.avi").string();
  {
    SCOPED_TRACE("ffmpeg");
    auto real = CreateFfmpegMediaPlayer();
    CheckPlayerContract(*real, good, 75, {320, 240});
  }
  {
    SCOPED_TRACE("fake");
    platform::FakeMediaPlayer fake;
    fake.AddVideo(good, {75, {320, 240}});
    CheckPlayerContract(fake, good, 75, {320, 240});
  }
}

}  // namespace
