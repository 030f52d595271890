// Cost of drawing the main menu: a whole frame composed from the generated main skin with its
// widgets, the same during a cross-fade and with a video picture in the panel, the check the
// display makes when nothing changed, and finding an object by name.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "skin/BarGauge.h"
#include "skin/Desktop.h"
#include "skin/Display.h"
#include "skin/Form.h"
#include "skin/SegmentLabel.h"
#include "skin/VideoPanel.h"

namespace {

// The main menu as the program shows it: captions on every button, one lit, the credit
// display, the video panel and the gauge.
struct Menu {
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  skin::Desktop desktop;
  skin::Display display{desktop, skin::DisplayMode::Headless};
  skin::Form form{desktop, loop};
  skin::SegmentLabel credits{2, skin::Rect{563, 440, 42, 30}};
  skin::VideoPanel panel{skin::Rect{250, 70, 340, 300}};
  skin::BarGauge gauge{skin::Rect{258, 322, 320, 41}};

  Menu() {
    form.Skin().Load(std::filesystem::path(LUDRIX_SKIN_DIR) / "main", "main");
    skin::SkinEngine& ske = form.Skin();
    for (int n = 1; n <= 10; ++n) {
      skin::SkinObject* b = ske.Find("BUT_" + std::to_string(n));
      b->SetEnabled(false);
      b->SetCaption(" Game number " + std::to_string(n));
    }
    ske.RunEvent(ske.Find("BUT_1"), skin::Event::Hover);
    ske.RunEvent(ske.Find("TOPTEN"), skin::Event::Hover);
    credits.SetCaption("05");
    gauge.SetUnit("% Loading");
    form.AddWidget(credits);
    form.AddWidget(panel);
    form.AddWidget(gauge);
    form.Show();
  }
};

void BM_ComposeMainMenu(benchmark::State& state) {
  Menu m;
  for (auto _ : state) m.display.Render(skin::Redraw::Always);
}
BENCHMARK(BM_ComposeMainMenu)->Unit(benchmark::kMicrosecond);

// Drawing alone, without showing the frame.
void BM_DrawDesktop(benchmark::State& state) {
  Menu m;
  skin::SurfacePtr frame = skin::MakeSurface(640, 480);
  for (auto _ : state) m.display.Painter().DrawDesktop(frame.get(), m.desktop);
}
BENCHMARK(BM_DrawDesktop)->Unit(benchmark::kMicrosecond);

void BM_ComposeDuringFade(benchmark::State& state) {
  Menu m;
  skin::SkinEngine& ske = m.form.Skin();
  for (auto _ : state) {
    state.PauseTiming();
    ske.RunCommand(ske.Find("MSG"), "FadeImage(CoinDwn,4,2,368,50,200)");
    m.clock.Advance(100);
    state.ResumeTiming();
    m.display.Render();
  }
}
BENCHMARK(BM_ComposeDuringFade)->Unit(benchmark::kMicrosecond);

void BM_ComposeWithVideo(benchmark::State& state) {
  Menu m;
  platform::VideoFrame f;
  f.width = 320;
  f.height = 240;
  f.rgba.assign(320 * 240 * 4, 0x80);
  m.gauge.SetVisible(false);
  std::uint64_t serial = 0;
  for (auto _ : state) {
    f.serial = ++serial;
    m.panel.SetFrame(f, skin::Rect{10, 30, 320, 240});
    m.display.Render();
  }
}
BENCHMARK(BM_ComposeWithVideo)->Unit(benchmark::kMicrosecond);

void BM_RenderUnchanged(benchmark::State& state) {
  Menu m;
  m.display.Render();
  for (auto _ : state) benchmark::DoNotOptimize(m.display.Render());
}
BENCHMARK(BM_RenderUnchanged);

void BM_FindLastButton(benchmark::State& state) {
  Menu m;
  for (auto _ : state) benchmark::DoNotOptimize(m.form.Skin().Find("but_10"));
}
BENCHMARK(BM_FindLastButton);

}  // namespace

BENCHMARK_MAIN();
