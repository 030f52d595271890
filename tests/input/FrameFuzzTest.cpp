// A million random bytes through frame assembly and decoding. The assembler keeps only the first
// four data bytes and a count, so it is checked against the plain description it stands for - a
// buffer that grows with every data byte until the next STX - and the decoder is checked to
// allocate nothing however long the line talks without an STX.

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "emulink/WatchFlags.h"
#include "input/InputCodes.h"
#include "input/PanelFrame.h"
#include "input/ThrKeyb.h"
#include "platform/Mailslot.h"
#include "platform/SerialPort.h"

namespace {

// Allocations made by threads that asked to be counted.
thread_local bool g_counting = false;
std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// GCC takes the free() in a replaced operator delete for a mismatch with new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace input {
namespace {

// The frame buffer as first described: every data byte since the last STX.
class UnboundedAssembler {
 public:
  std::optional<std::uint32_t> Push(std::uint8_t c) {
    if (c == kStx) {
      buffer_.clear();
    } else if (c == kEtx) {
      if (buffer_.size() >= 3) {
        const std::uint32_t d3 = buffer_.size() >= 4 ? buffer_[3] : 0;
        return buffer_[0] | buffer_[1] << 8 | buffer_[2] << 16 | d3 << 24;
      }
    } else {
      buffer_.push_back(c);
    }
    return std::nullopt;
  }

 private:
  std::basic_string<std::uint8_t> buffer_;
};

// Bytes as a noisy line gives them: mostly random, STX and ETX far more often than by chance,
// and now and then a long run with no STX at all.
std::vector<std::uint8_t> NoisyLine(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const unsigned pick = rng() % 100;
    if (pick < 8) {
      out.push_back(kStx);
    } else if (pick < 16) {
      out.push_back(kEtx);
    } else if (pick < 17) {
      const std::size_t run = rng() % 5000;
      for (std::size_t i = 0; i < run && out.size() < size; ++i) {
        out.push_back(static_cast<std::uint8_t>(rng() % 3 == 0 ? kEtx : 0xFF));
      }
    } else {
      out.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  return out;
}

TEST(FrameFuzzTest, BoundedAssemblerYieldsTheSameFramesAsTheGrowingBuffer) {
  const auto line = NoisyLine(1'000'000, 1234);
  FrameAssembler bounded;
  UnboundedAssembler unbounded;
  std::size_t frames = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto a = bounded.Push(line[i]);
    const auto b = unbounded.Push(line[i]);
    ASSERT_EQ(a, b) << "byte " << i;
    frames += a.has_value();
  }
  EXPECT_GT(frames, 10'000u);  // the line really exercised decoding
}

TEST(FrameFuzzTest, CountStopsAtItsTopInsteadOfWrapping) {
  // Days of a line talking without an STX, pushed in a few seconds: a count that wrapped would
  // turn negative and the next ETX would be ignored (or the buffer indexed with it).
  FrameAssembler a;
  for (const std::uint8_t c : {kStx, std::uint8_t{0xFB}, std::uint8_t{0xFF}, std::uint8_t{0xFF}}) {
    a.Push(c);
  }
  for (std::int64_t i = 0; i < (std::int64_t{1} << 31) + 10; ++i) a.Push(0xFF);
  EXPECT_EQ(a.Count(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(a.Push(kEtx), std::optional<std::uint32_t>(0xFFFFFFFB));
}

class CountingPoster final : public platform::MessagePoster {
 public:
  bool PostMessage(platform::Hwnd, std::uint32_t msg, std::uint32_t, std::int32_t) override {
    ++(msg == WM_INPUTEVENT ? inputEvents : gameKeys);
    return true;
  }
  long inputEvents = 0;
  long gameKeys = 0;
};

class NoPorts final : public platform::SerialPortFactory {
 public:
  std::unique_ptr<platform::SerialPort> Create() override { return nullptr; }
};

class NoMailslots final : public platform::MailslotOpener {
 public:
  std::unique_ptr<platform::MailslotSink> OpenExisting(const std::string&) override {
    ++opens;
    return nullptr;
  }
  int opens = 0;
};

TEST(FrameFuzzTest, MillionRandomBytesThroughTheDecoderAllocateNothing) {
  NoPorts ports;
  NoMailslots slots;
  CountingPoster poster;
  emulink::WatchFlags watch;
  TThrKeyb reader(ports, slots, poster, watch);
  const auto line = NoisyLine(1'000'000, 99);

  g_allocations = 0;
  g_counting = true;
  for (std::size_t at = 0; at < line.size(); at += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, line.size() - at);
    reader.ProcessReceived(std::span(line.data() + at, n));
  }
  g_counting = false;

  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(poster.inputEvents, 10'000);
  EXPECT_GT(poster.gameKeys, 1'000);
  EXPECT_EQ(slots.opens, 0);  // not forwarding: ForwardStage is 0
}

}  // namespace
}  // namespace input
