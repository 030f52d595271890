// Panel scripts: names, steps and mistakes.

#include <gtest/gtest.h>

#include "input/PanelScript.h"

namespace input {
namespace {

// Names ignore case and an optional kc prefix, and bitN reaches bits 0..31 directly; unknown
// names, bit32, a bare "bit" and empty text give -1.
TEST(PanelScriptTest, InputNames) {
  const struct {
    const char* name;
    int bit;
  } cases[] = {
      {"kcCoin1", 0},      {"coin1", 0},      {"COIN1", 0},      {"kcStart1", 1},    {"p1up", 2},
      {"kcP1Button5", 10}, {"p1button5", 10}, {"test", 11},      {"testingame", 11}, {"coin2", 12},
      {"start2", 13},      {"p2up", 14},      {"p2button5", 22}, {"escape", 23},     {"tvmode", 26},
      {"kcTvMode", 26},    {"bit24", 24},     {"bit31", 31},     {"bit32", -1},      {"bit", -1},
      {"bitx", -1},        {"kc", -1},        {"coin3", -1},     {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PanelBitByName(c.name), c.bit) << c.name;
}

// Frame bytes are hex pairs, with or without spaces or a 0x prefix; wait and repeat carry their
// number in count.
TEST(PanelScriptTest, Steps) {
  using Kind = PanelStep::Kind;
  const struct {
    const char* line;
    Kind kind;
    int bit;
    std::vector<std::uint8_t> bytes;
    std::int64_t count;
  } cases[] = {
      {"press coin1", Kind::Press, 0, {}, 0},
      {"  RELEASE   kcP1Up  ", Kind::Release, 2, {}, 0},
      {"frame 02 FE ff FF FF 03", Kind::Frame, -1, {2, 0xFE, 0xFF, 0xFF, 0xFF, 3}, 0},
      {"frame 02FEFFFFFF03", Kind::Frame, -1, {2, 0xFE, 0xFF, 0xFF, 0xFF, 3}, 0},
      {"frame 0x02 0x03", Kind::Frame, -1, {2, 3}, 0},
      {"wait 250", Kind::Wait, -1, {}, 250},
      {"repeat 29", Kind::Repeat, -1, {}, 29},
  };
  for (const auto& c : cases) {
    const auto step = ParsePanelStep(c.line);
    ASSERT_TRUE(step.has_value()) << c.line;
    EXPECT_EQ(step->kind, c.kind) << c.line;
    EXPECT_EQ(step->bit, c.bit) << c.line;
    EXPECT_EQ(step->bytes, c.bytes) << c.line;
    EXPECT_EQ(step->count, c.count) << c.line;
  }
}

TEST(PanelScriptTest, BlankLinesAndComments) {
  for (const char* line : {"", "   ", "# press coin1", "  #comment"}) {
    EXPECT_FALSE(ParsePanelStep(line).has_value()) << line;
  }
}

// Missing or extra arguments, unknown inputs, negative or suffixed numbers, odd or non-hex digits
// and unknown verbs all throw PanelScriptError.
TEST(PanelScriptTest, MistakesAreReported) {
  for (const char* line : {"press", "press coin9", "press coin1 coin2", "wait", "wait -5",
                           "wait 1s", "repeat many", "frame", "frame 2", "frame 0G", "jump 3"}) {
    EXPECT_THROW(ParsePanelStep(line), PanelScriptError) << line;
  }
}

// Idle is all ones and a press clears its bit: coin1 (bit 0) and tvmode (bit 26) give 0xFFFFFFFF &
// ~0x1 & ~0x04000000 = 0xFBFFFFFE.
TEST(PanelScriptTest, StateIsActiveLow) {
  PanelState s;
  EXPECT_EQ(s.Mask(), 0xFFFFFFFFu);
  s.Apply(*ParsePanelStep("press coin1"));
  s.Apply(*ParsePanelStep("press tvmode"));
  EXPECT_EQ(s.Mask(), 0xFBFFFFFEu);
  s.Apply(*ParsePanelStep("release coin1"));
  s.Apply(*ParsePanelStep("frame 02 00 00 00 00 03"));  // raw bytes leave the state alone
  EXPECT_EQ(s.Mask(), 0xFBFFFFFFu);
}

}  // namespace
}  // namespace input
