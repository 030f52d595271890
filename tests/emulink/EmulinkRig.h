/*
 * Lets tests drive code that sends records and reads patches without an emulator.
 * RecordingMailslots hands out sinks that append each write, stamped with the clock's current
 * time, to its public sent list; SentOn filters that list by name, and LastCapture and LastOverlay
 * parse the newest entry on their mailslot. The public missing set, allMissing flag and opens
 * counter let a test refuse opens and count attempts. MemoryBlock keeps a zero-filled byte vector
 * behind a mutex and throws out_of_range for any access that does not fit.
 */
#pragma once
// Fakes for the emulator-link tests: mailslots that record what was sent to them (with the
// virtual time of sending) or are missing, a shared block in memory, and a temporary folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulink/Records.h"
#include "platform/Clock.h"
#include "platform/Mailslot.h"
#include "platform/SharedMemory.h"
#include "tests/common/TempDir.h"

namespace emulink::testing {

using ::test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// One recorded write: the mailslot's name, a copy of the bytes and the clock's time when they were
// written.
struct Sent {
  std::string mailslot;
  Bytes bytes;
  platform::Millis at;
};

// Mailslots that exist unless listed as missing; every write is recorded.
class RecordingMailslots final : public platform::MailslotOpener {
 public:
  explicit RecordingMailslots(const platform::Clock& clock) : clock_(clock) {}

  // Counts every attempt, refused ones included; a refused open gives nullptr instead of a sink.
  std::unique_ptr<platform::MailslotSink> OpenExisting(const std::string& name) override {
    ++opens;
    if (missing.count(name) != 0 || allMissing) return nullptr;
    return std::make_unique<Sink>(*this, name);
  }

  std::vector<Sent> SentOn(const std::string& name) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.mailslot == name) out.push_back(s);
    return out;
  }
  // Parses only the newest record sent to "MAMEINP"; nullopt when nothing was sent there.
  std::optional<CaptureRecord> LastCapture() const {
    const auto all = SentOn("MAMEINP");
    if (all.empty()) return std::nullopt;
    return CaptureRecord::Parse(all.back().bytes);
  }
  std::optional<OverlayRecord> LastOverlay() const {
    const auto all = SentOn("MAMEDLG");
    if (all.empty()) return std::nullopt;
    return OverlayRecord::Parse(all.back().bytes);
  }

  std::vector<Sent> sent;
  std::set<std::string> missing;
  bool allMissing = false;
  int opens = 0;

 private:
  // A sink pushes straight into its owner's sent list and reports the whole span as written, so it
  // must not outlive the RecordingMailslots that opened it.
  class Sink final : public platform::MailslotSink {
   public:
    Sink(RecordingMailslots& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
      owner_.sent.push_back({name_, Bytes(bytes.begin(), bytes.end()), owner_.clock_.Now()});
      return bytes.size();
    }

   private:
    RecordingMailslots& owner_;
    std::string name_;
  };
  // Held by reference: the clock must outlive this object.
  const platform::Clock& clock_;
};

// A shared block in this process's memory.
class MemoryBlock final : public platform::SharedBlock {
 public:
  // Zero-filled, sized for one PatchBlock unless another size is given.
  explicit MemoryBlock(std::size_t size = PatchBlock::kSize) : bytes_(size, 0) {}
  std::size_t Size() const override { return bytes_.size(); }
  void Read(std::size_t offset, std::span<std::uint8_t> out) const override {
    std::lock_guard lock(mutex_);
    // Checking offset first and then comparing against size - offset avoids overflowing offset +
    // size; with 10 bytes, offset 8 and 3 bytes to read, 3 > 2 throws.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
      throw std::out_of_range("outside the block");
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  }
  void Write(std::size_t offset, std::span<const std::uint8_t> in) override {
    std::lock_guard lock(mutex_);
    if (offset > bytes_.size() || in.size() > bytes_.size() - offset)
      throw std::out_of_range("outside the block");
    std::copy(in.begin(), in.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  }

 private:
  // Mutable so the const Read can lock too; one lock per call keeps a read from seeing half of a
  // write.
  mutable std::mutex mutex_;
  Bytes bytes_;
};

}  // namespace emulink::testing
