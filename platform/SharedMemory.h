#pragma once
// Named shared memory: block "NAME" is the file $LUDRIX_RUNTIME/shm/NAME of the block's size,
// mapped shared, so every process that opens the name sees the same bytes. Its mutex
// "NAME_SMMutex" is an advisory lock on the file $LUDRIX_RUNTIME/shm/NAME_SMMutex.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

// A view of a shared block. The bytes may change under the reader at any time (another process
// writes them); Read copies them out in one go.
class SharedBlock {
 public:
  virtual ~SharedBlock() = default;
  virtual std::size_t Size() const = 0;
  // Copy bytes out of / into the block. Throw std::out_of_range for a range past the end.
  // Any thread.
  virtual void Read(std::size_t offset, std::span<std::uint8_t> out) const = 0;
  virtual void Write(std::size_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// The file of block NAME and of its mutex. Throws std::invalid_argument for a name that is not
// a plain file name (empty, ".", "..", or holding a slash or a zero byte).
std::filesystem::path SharedMemoryPath(const std::string& name);
std::filesystem::path SharedMemoryMutexPath(const std::string& name);

// The block's mutex: an exclusive lock on its file, held by one open mutex at a time (also
// between two mutexes of one process). RAII: closing releases the lock.
class SharedMemoryMutex final {
 public:
  explicit SharedMemoryMutex(const std::string& blockName);
  ~SharedMemoryMutex();
  SharedMemoryMutex(const SharedMemoryMutex&) = delete;
  SharedMemoryMutex& operator=(const SharedMemoryMutex&) = delete;

  void Lock();     // blocks until held
  bool TryLock();  // never blocks
  void Unlock();

 private:
  int fd_ = -1;
};

class SharedMemory final : public SharedBlock {
 public:
  enum class Access {
    CreateOrOpen,  // make the block when missing (zero-filled), else attach to it
    OpenExisting,  // attach only; a missing block throws
  };

  // Maps size bytes of block name, together with its mutex. A block file shorter than size is
  // grown when creating, refused when only opening (mapping past its end would fault). Throws
  // std::runtime_error naming the file on failure.
  SharedMemory(const std::string& name, std::size_t size, Access access);
  ~SharedMemory() override;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  std::size_t Size() const override { return size_; }
  void Read(std::size_t offset, std::span<std::uint8_t> out) const override;
  void Write(std::size_t offset, std::span<const std::uint8_t> bytes) override;
  // True when this object made the block.
  bool Created() const { return created_; }
  SharedMemoryMutex& Mutex() { return mutex_; }

 private:
  void CheckRange(std::size_t offset, std::size_t length) const;
  std::filesystem::path path_;
  std::size_t size_ = 0;
  std::uint8_t* view_ = nullptr;
  bool created_ = false;
  SharedMemoryMutex mutex_;
};

}  // namespace platform
