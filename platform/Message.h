#pragma once
// Posted window messages: the one way worker threads and other processes reach a form. A window
// is a handle; the event loop of the main thread owns the table of handles and runs each
// window's handler there.

#include <cstdint>

namespace platform {

using Hwnd = std::uint32_t;  // 0: no window
constexpr Hwnd kNoWindow = 0;

struct Message {
  Hwnd hwnd = kNoWindow;
  std::uint32_t msg = 0;
  std::uint32_t wParam = 0;
  std::int32_t lParam = 0;
};

constexpr std::uint32_t WM_QUIT = 0x12;
constexpr std::uint32_t WM_DISPLAYCHANGE = 0x7E;
constexpr std::uint32_t WM_USER = 0x400;

// Anything that can queue a message for a window without waiting. Thread-safe.
class MessagePoster {
 public:
  virtual ~MessagePoster() = default;
  // Queues msg for hwnd; false when the window does not exist. Never blocks.
  virtual bool PostMessage(Hwnd hwnd, std::uint32_t msg, std::uint32_t wParam,
                           std::int32_t lParam) = 0;
};

// The receiving side of a window: its message handler, run on the main thread.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual void WndProc(const Message& m) = 0;
};

}  // namespace platform
