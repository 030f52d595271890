// Encoding the preview: MPEG-4 Visual in AVI, one key frame a second and no B-frames, so the
// menu's player can step through it cheaply and rewind to the first frame exactly.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "tools/mkpreview/Preview.h"

namespace mkpreview {

// --- options ---------------------------------------------------------------------------------

namespace {

// Parses the whole text with from_chars, so trailing characters ("12x"), an empty string, a
// leading space or '+', and a value out of range for T all throw instead of being partly accepted.
template <typename T>
T ParseNumber(const std::string& option, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) {
    throw std::invalid_argument(option + ": not a number: \"" + text + "\"");
  }
  return value;
}

}  // namespace

// Takes each option either as "--name=value" or as "--name value". An unknown name is rejected
// before any value is consumed, and a repeated option overwrites the earlier one. Only --out is
// required.
PreviewOptions ParseOptions(const std::vector<std::string>& args) {
  PreviewOptions o;
  bool haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Only an argument that starts with "--" and contains '=' is split, and the value may be
    // empty: "--title=" gives an empty title, while "--out=" reaches the empty-name check below.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    static const char* const known[] = {"--out",   "--size", "--seconds", "--fps",
                                        "--title", "--seed", "--font"};
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    // The message quotes the whole argument, including any "=value" part.
    if (!isKnown) throw std::invalid_argument("unknown option \"" + args[i] + "\"");
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw std::invalid_argument(name + ": value missing");
      // The next argument is taken as the value even when it looks like an option, so "--title
      // --seed" sets the title to "--seed".
      value = args[++i];
    }

    if (name == "--out") {
      if (value.empty()) throw std::invalid_argument("--out: empty file name");
      o.out = value;
      haveOut = true;
    } else if (name == "--size") {
      // Either 'x' or 'X' separates the numbers, so "320x240" gives 320 by 240. "320x" fails in
      // ParseNumber because the height text is empty.
      const auto x = value.find_first_of("xX");
      if (x == std::string::npos)
        throw std::invalid_argument("--size: expected WxH, got \"" + value + "\"");
      o.width = ParseNumber<int>(name, value.substr(0, x));
      o.height = ParseNumber<int>(name, value.substr(x + 1));
      // The encoder's colour format halves the chroma in both directions.
      if (o.width < 16 || o.height < 16 || o.width > 4096 || o.height > 4096 || o.width % 2 ||
          o.height % 2) {
        throw std::invalid_argument("--size: width and height must be even, from 16 to 4096");
      }
    } else if (name == "--seconds") {
      o.seconds = ParseNumber<double>(name, value);
      // The negated test also rejects NaN, which from_chars can produce, because every comparison
      // with NaN is false. An infinity fails the upper bound.
      if (!(o.seconds > 0 && o.seconds <= 600)) {
        throw std::invalid_argument("--seconds: must be above 0 and at most 600");
      }
    } else if (name == "--fps") {
      o.fps = ParseNumber<int>(name, value);
      if (o.fps < 1 || o.fps > 60) throw std::invalid_argument("--fps: must be from 1 to 60");
    } else if (name == "--title") {
      o.title = value;
    } else if (name == "--seed") {
      // A given seed is kept even when it is 0, because EffectiveSeed tests whether a seed is
      // present, not its value.
      o.seed = ParseNumber<std::uint32_t>(name, value);
    } else if (name == "--font") {
      o.font = value;
    }
  }
  if (!haveOut) throw std::invalid_argument("--out FILE is required");
  return o;
}

// The same title always gives the same seed, so repeated runs draw the same scene. The unsigned
// multiply wraps modulo 2^32, and an empty title returns the starting constant unchanged.
std::uint32_t EffectiveSeed(const PreviewOptions& options) {
  if (options.seed) return *options.seed;
  std::uint32_t h = 2166136261u;  // FNV-1a of the title
  for (unsigned char c : options.title) h = (h ^ c) * 16777619u;
  return h;
}

// --- encoding --------------------------------------------------------------------------------

namespace {

struct OutputFreer {
  void operator()(AVFormatContext* oc) const {
    // Finish closes pb with avio_closep, which resets it to null, so after a successful write the
    // file is not closed a second time here.
    if (oc->pb != nullptr) avio_closep(&oc->pb);
    avformat_free_context(oc);
  }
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

std::string AvErrorText(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

// Only negative FFmpeg codes count as failures; zero and positive results pass.
void Check(int err, const std::string& what) {
  if (err < 0) throw std::runtime_error(what + ": " + AvErrorText(err));
}

// Removes the temporary file unless the write went through.
struct TempFile {
  std::filesystem::path path;
  bool keep = false;
  ~TempFile() {
    if (!keep) {
      std::error_code ec;
      // The error_code overload keeps the destructor from throwing while an exception unwinds, and
      // a file that was never created is ignored.
      std::filesystem::remove(path, ec);
    }
  }
};

// Use in this order: the constructor sets up the encoder, stream, file and AVI header; Add is
// called once per frame in frame order; Finish is called once. If Finish is skipped, the file is
// left without its trailer.
class Encoder {
 public:
  Encoder(const PreviewOptions& o, const std::filesystem::path& file) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr) throw std::runtime_error("this FFmpeg has no MPEG-4 encoder");

    AVFormatContext* raw = nullptr;
    // Picks the AVI muxer by name only; the output file is not opened until the stream is set up.
    Check(avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr), "AVI muxer");
    out_.reset(raw);

    ctx_.reset(avcodec_alloc_context3(codec));
    if (!ctx_) throw std::runtime_error("out of memory");
    ctx_->width = o.width;
    ctx_->height = o.height;
    // With a time base of 1/fps, a frame's index is its timestamp in ticks: at 25 fps, frame 50 is
    // at 2 s.
    ctx_->time_base = AVRational{1, o.fps};
    ctx_->framerate = AVRational{o.fps, 1};
    ctx_->pix_fmt = AV_PIX_FMT_YUV420P;
    // A group of fps frames puts a key frame at the start of each second.
    ctx_->gop_size = o.fps;
    ctx_->max_b_frames = 0;
    ctx_->thread_count = 1;
    // QSCALE with global_quality fixes the quantiser at 6 instead of aiming at a bitrate.
    ctx_->flags |= AV_CODEC_FLAG_QSCALE;
    ctx_->global_quality = FF_QP2LAMBDA * 6;
    // Some muxers want the codec headers once in the stream parameters instead of in each key
    // frame.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(ctx_.get(), codec, nullptr), "MPEG-4 encoder");

    stream_ = avformat_new_stream(out_.get(), nullptr);
    if (stream_ == nullptr) throw std::runtime_error("out of memory");
    // The muxer may change the stream time base in avformat_write_header, which is why Send
    // rescales each packet.
    stream_->time_base = ctx_->time_base;
    stream_->avg_frame_rate = ctx_->framerate;
    Check(avcodec_parameters_from_context(stream_->codecpar, ctx_.get()), "stream parameters");

    // "file:" so that a folder with a colon (drive folders "c:") is not read as a protocol.
    const std::string url = "file:" + file.string();
    // avio_open stores the IO context in out_->pb, so OutputFreer closes it if construction fails
    // later.
    Check(avio_open(&out_->pb, url.c_str(), AVIO_FLAG_WRITE), "cannot create " + file.string());
    Check(avformat_write_header(out_.get(), nullptr), "AVI header");

    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !packet_) throw std::runtime_error("out of memory");
    frame_->format = ctx_->pix_fmt;
    frame_->width = o.width;
    frame_->height = o.height;
    // One frame buffer is allocated here and reused for every Add.
    Check(av_frame_get_buffer(frame_.get(), 0), "frame buffer");

    // Same size on both sides with point sampling, so only the colour format changes from RGBA to
    // YUV 4:2:0, with no scaling.
    sws_.reset(sws_getContext(o.width, o.height, AV_PIX_FMT_RGBA, o.width, o.height,
                              AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws_) throw std::runtime_error("colour conversion");
  }

  // rgba must hold width * height * 4 bytes in tightly packed rows, and index becomes the frame's
  // timestamp.
  void Add(const std::uint8_t* rgba, std::int64_t index) {
    // The encoder may still hold a reference to the previous frame's buffer; if it does, this
    // gives the frame a fresh buffer before it is overwritten.
    Check(av_frame_make_writable(frame_.get()), "frame buffer");
    const std::uint8_t* src[4] = {rgba, nullptr, nullptr, nullptr};
    const int srcStride[4] = {ctx_->width * 4, 0, 0, 0};
    sws_scale(sws_.get(), src, srcStride, 0, ctx_->height, frame_->data, frame_->linesize);
    frame_->pts = index;
    // With a fixed quantiser the encoder takes the quality from each frame.
    frame_->quality = ctx_->global_quality;
    Send(frame_.get());
  }

  void Finish() {
    // A null frame flushes the encoder, so the packets it still holds are written before the
    // trailer.
    Send(nullptr);
    Check(av_write_trailer(out_.get()), "AVI index");
    // Closing here, with a checked result, reports a failed final write; in the destructor, the
    // result would be lost.
    Check(avio_closep(&out_->pb), "closing the file");
  }

 private:
  void Send(AVFrame* frame) {
    // Drains every packet the encoder has ready. EAGAIN means it needs more input, and EOF comes
    // only after the flush.
    Check(avcodec_send_frame(ctx_.get(), frame), "encoding");
    for (;;) {
      const int err = avcodec_receive_packet(ctx_.get(), packet_.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
      Check(err, "encoding");
      av_packet_rescale_ts(packet_.get(), ctx_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      Check(av_interleaved_write_frame(out_.get(), packet_.get()), "writing");
    }
  }

  std::unique_ptr<AVFormatContext, OutputFreer> out_;
  std::unique_ptr<AVCodecContext, CodecFreer> ctx_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<SwsContext, SwsFreer> sws_;
  AVStream* stream_ = nullptr;
};

}  // namespace

// Renders the title, then encodes every frame into a temporary file next to the output and renames
// it over --out only after the encoder has finished. On any exception the temporary file is
// removed and --out is left untouched.
void WritePreview(const PreviewOptions& o) {
  // FFmpeg prints only errors, not its usual progress and information lines.
  av_log_set_level(AV_LOG_ERROR);
  TextImage title;
  try {
    title = RenderTitle(o.title, o.font, o.width, o.height);
  } catch (const std::runtime_error& e) {
    // The scene still tells the games apart by its colours and sprites.
    std::fprintf(stderr, "mkpreview: %s; the title is left out\n", e.what());
  }
  const Scene scene(o.width, o.height, o.fps, EffectiveSeed(o), std::move(title));
  // Rounded and at least 1: 3 s at 25 fps gives 75 frames, and 0.01 s at 25 fps rounds 0.25 to 0,
  // which becomes 1.
  const auto frames = std::max<std::int64_t>(1, std::llround(o.seconds * o.fps));

  // The process id keeps concurrent runs for the same output apart, and the name keeps the file in
  // the output's folder for the rename.
  TempFile temp{o.out.string() + ".tmp" + std::to_string(::getpid())};
  {
    Encoder encoder(o, temp.path);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(o.width) * o.height * 4);
    for (std::int64_t i = 0; i < frames; ++i) {
      // The frame count is at most 600 s times 60 fps, so the index fits in an int.
      scene.Render(static_cast<int>(i), rgba);
      encoder.Add(rgba.data(), i);
    }
    encoder.Finish();
  }
  // If rename throws, keep stays false and TempFile deletes the temporary file.
  std::filesystem::rename(temp.path, o.out);
  temp.keep = true;
}

}  // namespace mkpreview
