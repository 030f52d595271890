#pragma once
// The silent preview player of the menu. The front-end opens one video file at a time, reads its
// length and its own picture size, and moves through it a few frames per tick; it never plays in
// real time and never makes a sound. The player decodes synchronously on the calling thread, so
// the position and the picture it reports are always those of the last call.
//
// All members are for the main thread only. A failed call throws MediaError; the front-end
// treats every preview error as "leave the panel black" and goes on.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the device is doing, as the front-end asks it before stepping.
enum class MediaMode {
  NotReady,  // nothing open
  Stopped,   // open, at rest (after open, rewind or stop)
  Playing,   // running on its own (the real player never does; fakes may report it)
  Seeking,   // a seek in progress (the real player seeks synchronously and never reports it)
  Paused,    // open, left on a frame by a step
};

struct VideoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

// A rectangle in the coordinates of the video surface the player draws on: right and bottom are
// exclusive, so width = right - left.
struct DisplayRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

// The picture at the current position: width * height pixels, 4 bytes each in memory order
// R, G, B, A (SDL_PIXELFORMAT_RGBA32), rows packed without padding. `serial` changes whenever
// the pixels change, so a renderer uploads a texture only when needed.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t serial = 0;
  bool Empty() const { return rgba.empty(); }
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  // The file Open will read: a host path (the caller resolves "C:\LX\..." with ResolvePath).
  virtual void SetFileName(const std::string& path) = 0;
  virtual const std::string& FileName() const = 0;

  // Opens FileName, closing an open file first, and shows its first frame. Afterwards the
  // display rectangle is the video's own size at 0,0 and the mode is Stopped. Throws MediaError
  // for a missing, unreadable, corrupt or frameless file; the player is then closed.
  virtual void Open() = 0;
  // Releases the file; harmless when nothing is open. The display rectangle becomes empty.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual MediaMode Mode() const = 0;

  // Number of frames in the video; 0 when closed.
  virtual std::int64_t LengthFrames() const = 0;
  // Frame shown now, 0 .. LengthFrames() - 1; 0 when closed.
  virtual std::int64_t PositionFrames() const = 0;

  // Decodes forward n frames and shows the last one; the mode becomes Paused. At the end of the
  // video the position stays on the last frame. Throws MediaError when nothing is open.
  virtual void Step(int frames) = 0;
  // Seeks to the first frame and returns once it is shown; the mode becomes Stopped. Throws
  // MediaError when nothing is open or the seek fails.
  virtual void Rewind() = 0;
  // Leaves the picture where it is; the mode becomes Stopped. Harmless when nothing is open.
  virtual void Stop() = 0;

  // The video's own picture size; 0 x 0 when closed.
  virtual VideoSize NativeSize() const = 0;
  // Where the picture goes on the video surface. Open sets it to the native size at 0,0.
  virtual DisplayRect GetDisplayRect() const = 0;
  virtual void SetDisplayRect(const DisplayRect& rect) = 0;

  // The last decoded picture; empty when closed.
  virtual const VideoFrame& CurrentFrame() const = 0;
};

// The FFmpeg player (any container and codec the machine's libavformat/libavcodec read; video
// stream only, audio is never decoded).
std::unique_ptr<MediaPlayer> CreateFfmpegMediaPlayer();

// A scripted player for component tests: "files" are registered with their length and size, and
// the test can make any call fail. It records the calls that move the video.
class FakeMediaPlayer final : public MediaPlayer {
 public:
  struct Video {
    std::int64_t lengthFrames = 0;
    VideoSize size;
  };
  // Registers a path that Open accepts. Any other path fails to open.
  void AddVideo(const std::string& path, Video video) { videos_.push_back({path, video}); }
  // Makes the next calls of Step/Rewind throw (a device that went bad after open).
  void FailSteps(bool fail) { failSteps_ = fail; }
  // Forces the mode reported while open (for example NotReady).
  void ForceMode(MediaMode mode) {
    forcedMode_ = mode;
    hasForcedMode_ = true;
  }

  int OpenCount() const { return opens_; }
  int RewindCount() const { return rewinds_; }
  int StopCount() const { return stops_; }
  // Frames stepped in total since construction.
  std::int64_t SteppedFrames() const { return stepped_; }

  void SetFileName(const std::string& path) override { fileName_ = path; }
  const std::string& FileName() const override { return fileName_; }
  void Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  MediaMode Mode() const override;
  std::int64_t LengthFrames() const override { return open_ ? current_.lengthFrames : 0; }
  std::int64_t PositionFrames() const override { return open_ ? position_ : 0; }
  void Step(int frames) override;
  void Rewind() override;
  void Stop() override;
  VideoSize NativeSize() const override { return open_ ? current_.size : VideoSize{}; }
  DisplayRect GetDisplayRect() const override { return rect_; }
  void SetDisplayRect(const DisplayRect& rect) override { rect_ = rect; }
  const VideoFrame& CurrentFrame() const override { return frame_; }

 private:
  std::vector<std::pair<std::string, Video>> videos_;
  std::string fileName_;
  bool open_ = false;
  Video current_;
  std::int64_t position_ = 0;
  MediaMode mode_ = MediaMode::NotReady;
  MediaMode forcedMode_ = MediaMode::NotReady;
  bool hasForcedMode_ = false;
  bool failSteps_ = false;
  DisplayRect rect_;
  VideoFrame frame_;
  int opens_ = 0;
  int rewinds_ = 0;
  int stops_ = 0;
  std::int64_t stepped_ = 0;
};

}  // namespace platform
