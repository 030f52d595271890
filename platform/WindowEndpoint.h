#pragma once
// Top-level windows that other processes find by class name and post to: a Unix datagram socket
// $LUDRIX_RUNTIME/windows/<class in lower case>. A message is 12 bytes, little-endian: u32
// message, u32 wParam, i32 lParam. The owner accepts datagrams only from processes of its own
// user and only of exactly 12 bytes; everything else is dropped.

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "platform/Message.h"

namespace platform {

class EventLoop;

// Binds the class's socket and posts every accepted datagram to hwnd on the loop. A receiver
// thread owned by this object; the destructor stops and joins it and removes the socket. A socket
// file left by a dead owner is replaced; a class still owned by a live process, or a socket that
// cannot be made, throws std::runtime_error naming the path.
class WindowEndpoint final {
 public:
  WindowEndpoint(const std::string& className, MessagePoster& poster, Hwnd hwnd);
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

 private:
  void ThreadBody();
  MessagePoster& poster_;
  Hwnd hwnd_;
  std::string path_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// FindWindow: the endpoint of a class if a socket for it exists and something listens on it.
struct RemoteWindow {
  std::string path;
};
std::optional<RemoteWindow> FindWindow(const std::string& className);

// Posts one message to a remote window; false when nobody listens. Never blocks for long.
bool PostMessage(const RemoteWindow& w, std::uint32_t msg, std::uint32_t wParam,
                 std::int32_t lParam);

}  // namespace platform
