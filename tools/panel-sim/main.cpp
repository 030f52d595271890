// panel-sim: drives a cabinet without control-panel hardware.
//
//   panel-sim --port PATH [--hold-rate HZ] [--stay]      write to a serial line ("COM2" or a tty)
//   panel-sim --create-pty LINK [--hold-rate HZ] [--stay] make a pseudo-terminal, link it as LINK
//
// The script comes on standard input, one step per line, and is run as it is read, so steps can
// also be typed. See input/PanelScript.h for the steps. With --hold-rate the current panel state
// is sent at that many frames per second while a script waits (a real panel repeats its state
// all the time); --stay keeps the line open after the script has ended, until SIGINT or SIGTERM.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "input/PanelFrame.h"
#include "input/PanelScript.h"
#include "platform/Paths.h"
#include "platform/Pty.h"
#include "platform/SerialPort.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
  g_stop = true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: panel-sim (--port PATH | --create-pty LINK) [--hold-rate HZ] [--stay]\n"
               "  script on standard input, one step per line:\n"
               "    press NAME | release NAME | frame HEX... | wait MS | repeat N | # comment\n");
  return 2;
}

using Clock = std::chrono::steady_clock;

class Sender {
 public:
  Sender(std::function<void(std::span<const std::uint8_t>)> write, double holdRate)
      : write_(std::move(write)) {
    if (holdRate > 0) {
      period_ = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / holdRate));
    }
  }

  void SendState() { write_(input::EncodeFrame(state_.Mask())); }

  void Run(const input::PanelStep& step) {
    using Kind = input::PanelStep::Kind;
    switch (step.kind) {
      case Kind::Press:
      case Kind::Release:
        state_.Apply(step);
        SendState();
        break;
      case Kind::Frame:
        write_(step.bytes);
        break;
      case Kind::Repeat:
        for (std::int64_t i = 0; i < step.count && !g_stop; ++i) {
          if (period_ && i > 0) std::this_thread::sleep_for(*period_);
          SendState();
        }
        break;
      case Kind::Wait:
        Hold(Clock::now() + std::chrono::milliseconds(step.count));
        break;
    }
  }

  // Until the deadline (or a signal), sending the state at the hold rate if there is one.
  void Hold(std::optional<Clock::time_point> until) {
    auto next = Clock::now();
    while (!g_stop && (!until || Clock::now() < *until)) {
      auto wake = Clock::now() + std::chrono::milliseconds(50);
      if (period_) {
        if (Clock::now() >= next) {
          SendState();
          next += *period_;
        }
        wake = std::min(wake, next);
      }
      if (until) wake = std::min(wake, *until);
      std::this_thread::sleep_until(wake);
    }
  }

 private:
  std::function<void(std::span<const std::uint8_t>)> write_;
  std::optional<Clock::duration> period_;
  input::PanelState state_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string port;
  std::string link;
  double holdRate = 0;
  bool stay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (a == "--create-pty" && i + 1 < argc) {
      link = argv[++i];
    } else if (a == "--hold-rate" && i + 1 < argc) {
      try {
        holdRate = std::stod(argv[++i]);
      } catch (const std::exception&) {
        return Usage();
      }
      if (holdRate <= 0 || holdRate > 10000) return Usage();
    } else if (a == "--stay") {
      stay = true;
    } else {
      return Usage();
    }
  }
  if (port.empty() == link.empty()) return Usage();

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<platform::Pty> pty;
  std::unique_ptr<platform::SerialPort> serial;
  std::function<void(std::span<const std::uint8_t>)> write;
  try {
    if (!link.empty()) {
      pty = std::make_unique<platform::Pty>();
      pty->LinkAs(link);
      std::fprintf(stderr, "panel-sim: %s linked as %s\n", pty->SlaveName().c_str(), link.c_str());
      write = [&pty](std::span<const std::uint8_t> bytes) { pty->Write(bytes); };
    } else {
      serial = std::make_unique<platform::TermiosSerialPort>(platform::CurrentRoots().root);
      serial->Open(port);
      write = [&serial](std::span<const std::uint8_t> bytes) { serial->Write(bytes); };
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panel-sim: %s\n", e.what());
    return 1;
  }

  // Typed steps with a mistake are reported and skipped; a script with one stops.
  const bool interactive = ::isatty(STDIN_FILENO) != 0;
  Sender sender(write, holdRate);
  std::string line;
  int number = 0;
  try {
    while (!g_stop && std::getline(std::cin, line)) {
      ++number;
      try {
        if (const auto step = input::ParsePanelStep(line)) sender.Run(*step);
      } catch (const input::PanelScriptError& e) {
        std::fprintf(stderr, "panel-sim: line %d: %s\n", number, e.what());
        if (!interactive) return 2;
      }
    }
    if (stay) sender.Hold(std::nullopt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panel-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
