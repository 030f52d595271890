// The updater's window, drawn on SDL's offscreen driver: "Please Wait" in blue, centred across
// the label's box from its top, on a plain background.

#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/EventLoop.h"
#include "platform/PlainWindow.h"
#include "tests/updater/Fakes.h"
#include "updater/Form1.h"

namespace updater {
namespace {

TEST(Window, PleaseWaitIsDrawnInBlueCentredOnTheLabel) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::VirtualClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Virtual);
  test::RecordingHost host(clock);
  test::RecordingPower power(clock);
  TForm1 form({loop, host, power});

  std::string why;
  auto window = platform::PlainWindow::Open(WindowSpec(form), &why);
  ASSERT_NE(window, nullptr) << why;
  ASSERT_EQ(window->Width(), 421);
  ASSERT_EQ(window->Height(), 271);
  ASSERT_TRUE(window->TextDrawn());

  // The box around the strongly blue pixels, and nothing else but the background.
  const platform::PlainColor background = window->Pixel(0, 0);
  int left = window->Width(), right = -1, top = window->Height(), bottom = -1;
  int strangers = 0;
  for (int y = 0; y < window->Height(); ++y) {
    for (int x = 0; x < window->Width(); ++x) {
      const platform::PlainColor p = window->Pixel(x, y);
      if (p == background) continue;
      // Anti-aliased edges mix blue into the background: never more red or green than it has,
      // with the blitter's rounding, which may lose a few steps of blue.
      if (p.r > background.r || p.g > background.g || p.b + 4 < background.b) ++strangers;
      if (p.b > 200 && p.r < 60 && p.g < 60) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_EQ(strangers, 0);
  ASSERT_GE(right, 0) << "no blue text";
  const TLabel& l = form.Label1;
  EXPECT_NEAR((left + right) / 2.0, l.Left + l.Width / 2.0, 3);
  EXPECT_GE(top, l.Top);
  EXPECT_LE(bottom, l.Top + l.Height);
  // A 37-pixel font: capitals about 27 pixels high, the text well over 150 wide.
  EXPECT_GT(bottom - top, 20);
  EXPECT_GT(right - left, 150);
  window->Pump();
}

}  // namespace
}  // namespace updater
