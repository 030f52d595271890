// The preview player on FFmpeg. Only the video stream is decoded; every other stream is
// discarded by the demuxer. Stepping decodes each frame in between (the codecs predict frames
// from earlier ones) but converts only the last one to RGBA, which is the part the menu shows.
// Positions are counted from the start: the front-end only ever seeks back to the first frame,
// so a count is exact where container timestamps may not be.

#include "platform/MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;

std::string AvErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

// Frames in the stream: the container's count when it has one, else duration times rate.
std::int64_t StreamFrameCount(const AVFormatContext* fmt, const AVStream* st) {
  if (st->nb_frames > 0) return st->nb_frames;
  AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  double seconds = 0;
  if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
    seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
  } else if (fmt->duration > 0 && fmt->duration != AV_NOPTS_VALUE) {
    seconds = static_cast<double>(fmt->duration) / AV_TIME_BASE;
  }
  return static_cast<std::int64_t>(std::llround(seconds * av_q2d(rate)));
}

class FfmpegMediaPlayer final : public MediaPlayer {
 public:
  void SetFileName(const std::string& path) override { fileName_ = path; }
  const std::string& FileName() const override { return fileName_; }

  void Open() override {
    Close();
    try {
      OpenFile();
    } catch (...) {
      Close();
      throw;
    }
  }

  void Close() override {
    sws_.reset();
    frame_.reset();
    scratch_.reset();
    packet_.reset();
    codec_.reset();
    format_.reset();
    streamIndex_ = -1;
    length_ = 0;
    position_ = 0;
    demuxDone_ = drainSent_ = false;
    size_ = {};
    rect_ = {};
    mode_ = MediaMode::NotReady;
    picture_.width = picture_.height = 0;
    picture_.rgba.clear();
    picture_.rgba.shrink_to_fit();
    ++picture_.serial;
  }

  bool IsOpen() const override { return format_ != nullptr; }
  MediaMode Mode() const override { return IsOpen() ? mode_ : MediaMode::NotReady; }
  std::int64_t LengthFrames() const override { return length_; }
  std::int64_t PositionFrames() const override { return position_; }

  void Step(int frames) override {
    RequireOpen("step");
    bool decoded = false;
    for (int i = 0; i < frames; ++i) {
      if (!DecodeNext()) {
        // The real end: a container that announced more frames than it holds would otherwise
        // never reach the front-end's loop point.
        length_ = std::max<std::int64_t>(position_ + 1, 1);
        break;
      }
      ++position_;
      decoded = true;
    }
    if (decoded) ConvertCurrent();
    mode_ = MediaMode::Paused;
  }

  void Rewind() override {
    RequireOpen("rewind");
    AVStream* st = format_->streams[streamIndex_];
    std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int err = av_seek_frame(format_.get(), streamIndex_, start, AVSEEK_FLAG_BACKWARD);
    if (err < 0) {
      err = avformat_seek_file(format_.get(), streamIndex_, INT64_MIN, start, start, 0);
    }
    if (err < 0) throw MediaError("cannot seek " + fileName_ + ": " + AvErrorText(err));
    avcodec_flush_buffers(codec_.get());
    demuxDone_ = drainSent_ = false;
    if (!DecodeNext()) throw MediaError("no frame after seeking in " + fileName_);
    position_ = 0;
    ConvertCurrent();
    mode_ = MediaMode::Stopped;
  }

  void Stop() override {
    if (IsOpen()) mode_ = MediaMode::Stopped;
  }

  VideoSize NativeSize() const override { return size_; }
  DisplayRect GetDisplayRect() const override { return rect_; }
  void SetDisplayRect(const DisplayRect& rect) override { rect_ = rect; }
  const VideoFrame& CurrentFrame() const override { return picture_; }

 private:
  void RequireOpen(const char* what) const {
    if (!IsOpen()) throw MediaError(std::string("cannot ") + what + ": no video open");
  }

  void OpenFile() {
    if (fileName_.empty()) throw MediaError("no video file name");
    // Only local files: a crafted playlist must not make the player fetch or read elsewhere.
    // The "file:" prefix keeps a path with a colon from being taken for another protocol.
    const std::string url = "file:" + fileName_;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawFormat = nullptr;
    int err = avformat_open_input(&rawFormat, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (err < 0) throw MediaError("cannot open " + fileName_ + ": " + AvErrorText(err));
    format_.reset(rawFormat);

    err = avformat_find_stream_info(format_.get(), nullptr);
    if (err < 0) throw MediaError("cannot read " + fileName_ + ": " + AvErrorText(err));

    const AVCodec* decoder = nullptr;
    streamIndex_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex_ < 0 || decoder == nullptr) {
      throw MediaError("no video stream in " + fileName_);
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      if (static_cast<int>(i) != streamIndex_) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* st = format_->streams[streamIndex_];

    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_) throw MediaError("out of memory opening " + fileName_);
    err = avcodec_parameters_to_context(codec_.get(), st->codecpar);
    if (err < 0) throw MediaError("bad video parameters in " + fileName_);
    // One thread: frame threading would hold frames back and the pictures are small.
    codec_->thread_count = 1;
    err = avcodec_open2(codec_.get(), decoder, nullptr);
    if (err < 0) throw MediaError("cannot decode " + fileName_ + ": " + AvErrorText(err));

    frame_.reset(av_frame_alloc());
    scratch_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !scratch_ || !packet_) throw MediaError("out of memory opening " + fileName_);

    if (!DecodeNext()) throw MediaError("no picture in " + fileName_);
    position_ = 0;
    size_ = {frame_->width, frame_->height};
    if (size_.width <= 0 || size_.height <= 0) throw MediaError("bad picture size in " + fileName_);
    length_ = std::max<std::int64_t>(StreamFrameCount(format_.get(), st), 1);
    ConvertCurrent();
    rect_ = {0, 0, size_.width, size_.height};
    mode_ = MediaMode::Stopped;
  }

  // Decodes the next picture of the video stream into frame_. False at the end of the stream.
  // Damaged packets are skipped: the decoder resynchronises on the next key frame.
  bool DecodeNext() {
    for (;;) {
      // Received into a scratch frame: a failed receive empties the frame it is given, and
      // frame_ must keep the picture shown.
      int err = avcodec_receive_frame(codec_.get(), scratch_.get());
      if (err == 0) {
        av_frame_unref(frame_.get());
        av_frame_move_ref(frame_.get(), scratch_.get());
        return true;
      }
      if (err == AVERROR_EOF) return false;
      if (err != AVERROR(EAGAIN)) {
        throw MediaError("decoding " + fileName_ + " failed: " + AvErrorText(err));
      }
      if (drainSent_) return false;
      if (demuxDone_) {
        // Drain the frames the decoder still holds.
        avcodec_send_packet(codec_.get(), nullptr);
        drainSent_ = true;
        continue;
      }
      err = av_read_frame(format_.get(), packet_.get());
      if (err < 0) {
        // End of file, or a read error that ends the usable part of it.
        demuxDone_ = true;
        continue;
      }
      if (packet_->stream_index == streamIndex_) {
        // A damaged packet is skipped (AVERROR_INVALIDDATA); the stream goes on.
        avcodec_send_packet(codec_.get(), packet_.get());
      }
      av_packet_unref(packet_.get());
    }
  }

  // Converts frame_ into the RGBA picture.
  void ConvertCurrent() {
    const int w = frame_->width;
    const int h = frame_->height;
    sws_.reset(sws_getCachedContext(sws_.release(), w, h,
                                    static_cast<AVPixelFormat>(frame_->format), w, h,
                                    AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws_) throw MediaError("cannot convert the pictures of " + fileName_);
    picture_.width = w;
    picture_.height = h;
    picture_.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    std::uint8_t* dst[4] = {picture_.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, h, dst, dstStride);
    ++picture_.serial;
  }

  std::string fileName_;
  FormatPtr format_;
  CodecPtr codec_;
  FramePtr frame_;    // the picture shown
  FramePtr scratch_;  // receives the next one
  PacketPtr packet_;
  SwsPtr sws_;
  int streamIndex_ = -1;
  std::int64_t length_ = 0;
  std::int64_t position_ = 0;
  bool demuxDone_ = false;
  bool drainSent_ = false;
  VideoSize size_;
  DisplayRect rect_;
  MediaMode mode_ = MediaMode::NotReady;
  VideoFrame picture_;
};

}  // namespace

std::unique_ptr<MediaPlayer> CreateFfmpegMediaPlayer() {
  // A bad preview is expected and reported as a MediaError; FFmpeg's own chatter about it on
  // standard error would only bury the messages that matter.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  return std::make_unique<FfmpegMediaPlayer>();
}

// --- FakeMediaPlayer -------------------------------------------------------------------------

void FakeMediaPlayer::Open() {
  Close();
  ++opens_;
  for (const auto& [path, video] : videos_) {
    if (path == fileName_) {
      open_ = true;
      current_ = video;
      position_ = 0;
      mode_ = MediaMode::Stopped;
      rect_ = {0, 0, video.size.width, video.size.height};
      return;
    }
  }
  throw MediaError("cannot open " + fileName_);
}

void FakeMediaPlayer::Close() {
  open_ = false;
  position_ = 0;
  mode_ = MediaMode::NotReady;
  rect_ = {};
}

MediaMode FakeMediaPlayer::Mode() const {
  if (!open_) return MediaMode::NotReady;
  return hasForcedMode_ ? forcedMode_ : mode_;
}

void FakeMediaPlayer::Step(int frames) {
  if (!open_ || failSteps_) throw MediaError("cannot step");
  stepped_ += frames;
  position_ = std::clamp<std::int64_t>(position_ + frames, 0,
                                       std::max<std::int64_t>(current_.lengthFrames - 1, 0));
  mode_ = MediaMode::Paused;
}

void FakeMediaPlayer::Rewind() {
  if (!open_ || failSteps_) throw MediaError("cannot rewind");
  ++rewinds_;
  position_ = 0;
  mode_ = MediaMode::Stopped;
}

void FakeMediaPlayer::Stop() {
  ++stops_;
  if (open_) mode_ = MediaMode::Stopped;
}

}  // namespace platform
