// The control-panel reader's speed: how long a panel frame takes from the serial line to the
// emulator's key mailslot while a game runs, and how many frames per second the decoder gets
// through.
//
//   input_bench --benchmark_filter=Latency     latency, median and 99th percentile (counters)
//   input_bench --benchmark_filter=Decode      decoder throughput (items_per_second = frames/s)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <vector>

#include "emulink/WatchFlags.h"
#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "input/PanelFrame.h"
#include "input/ThrKeyb.h"
#include "platform/Mailslot.h"
#include "platform/Paths.h"
#include "platform/Pty.h"
#include "platform/SerialPort.h"

namespace {

class CountingPoster final : public platform::MessagePoster {
 public:
  bool PostMessage(platform::Hwnd, std::uint32_t, std::uint32_t, std::int32_t) override {
    count.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  std::atomic<long> count{0};
};

class TempRoots {
 public:
  TempRoots() {
    std::string tmpl = "/tmp/lxb-XXXXXX";
    base_ = ::mkdtemp(tmpl.data());
    std::filesystem::create_directories(base_ / "root");
    platform::SetRoots({base_ / "root", base_ / "run"});
  }
  ~TempRoots() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::filesystem::path root() const { return base_ / "root"; }

 private:
  std::filesystem::path base_;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

// A frame written on the pty master until its key mask comes out of the MAMEKEY socket, with
// the reader on the real termios port and a game running.
void BM_FrameToKeyMaskLatency(benchmark::State& state) {
  TempRoots roots;
  platform::Pty pty;
  pty.LinkAs(roots.root() / "dosdevices" / "com2");
  platform::MailslotReceiver keySlot{std::string(input::kKeyMailslot)};
  platform::TermiosPortFactory ports(roots.root());
  platform::RuntimeMailslots slots;
  CountingPoster poster;
  emulink::WatchFlags watch;
  watch.GameRunning = true;
  input::TThrKeyb reader(ports, slots, poster, watch);
  reader.TargetWindow = 1;
  reader.Start();
  reader.ForwardStage = 2;

  // Player 1 up pressed and released in turn, so every frame changes the mask.
  const auto pressed = input::EncodeFrame(0xFFFFFFFB);
  const auto released = input::EncodeFrame(0xFFFFFFFF);
  // Warm up: the first frame also proves the port is open.
  pty.Write(released);
  if (!keySlot.Receive(5000)) {
    state.SkipWithError("no key mask from the reader");
    return;
  }

  std::vector<double> micros;
  bool press = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    pty.Write(press ? pressed : released);
    const auto got = keySlot.Receive(1000);
    const auto t1 = std::chrono::steady_clock::now();
    if (!got) {
      state.SkipWithError("key mask lost");
      break;
    }
    press = !press;
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    micros.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  state.counters["median_us"] = Percentile(micros, 0.5);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  reader.Terminate();
  reader.Join();
}
BENCHMARK(BM_FrameToKeyMaskLatency)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

class NoPorts final : public platform::SerialPortFactory {
 public:
  std::unique_ptr<platform::SerialPort> Create() override { return nullptr; }
};

class NullSink final : public platform::MailslotSink {
 public:
  std::size_t Write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
};

class NullMailslots final : public platform::MailslotOpener {
 public:
  std::unique_ptr<platform::MailslotSink> OpenExisting(const std::string&) override {
    return std::make_unique<NullSink>();
  }
};

// Frames from a player moving around and pressing buttons; arg 1 runs it as in a game (every
// change forwarded to a sink that takes it), arg 0 as in the menu.
void BM_DecodeFrames(benchmark::State& state) {
  NoPorts ports;
  NullMailslots slots;
  CountingPoster poster;
  emulink::WatchFlags watch;
  watch.GameRunning = state.range(0) != 0;
  input::TThrKeyb reader(ports, slots, poster, watch);
  reader.ForwardStage = state.range(0) != 0 ? 2 : 0;

  const std::uint32_t masks[] = {0xFFFFFFFF, 0xFFFFFFFB, 0xFFFFFFBB, 0xFFFFFFEB,
                                 0xFFFFFEEF, 0xFFFFBFFF, 0xFFBF3FFF, 0xFFFFFFFF};
  constexpr int kFrames = 4096;
  std::vector<std::uint8_t> line;
  for (int i = 0; i < kFrames; ++i) {
    const auto f = input::EncodeFrame(masks[(i / 3) % std::size(masks)]);
    line.insert(line.end(), f.begin(), f.end());
  }
  for (auto _ : state) {
    reader.ProcessReceived(line);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_DecodeFrames)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
