// Named shared memory over mapped files. See SharedMemory.h.

#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Paths.h"

namespace platform {

namespace {

// The name becomes one file name in the shm runtime folder, so a slash, "." or ".." (which would
// name another folder) and a zero byte (which would cut the C path short) are refused.
void CheckName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    throw std::invalid_argument("Not a shared memory name: \"" + name + "\"");
}

std::runtime_error Failure(const std::string& what, const std::filesystem::path& path, int err) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(err));
}

}  // namespace

std::filesystem::path SharedMemoryPath(const std::string& name) {
  CheckName(name);
  return RuntimeFolder("shm") / name;
}

std::filesystem::path SharedMemoryMutexPath(const std::string& name) {
  CheckName(name);
  return RuntimeFolder("shm") / (name + "_SMMutex");
}

SharedMemoryMutex::SharedMemoryMutex(const std::string& blockName) {
  const std::filesystem::path path = SharedMemoryMutexPath(blockName);
  // O_CREAT lets whichever process comes first make the lock file; O_NOFOLLOW refuses a symbolic
  // link in its place; O_CLOEXEC keeps started programs from sharing the lock.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw Failure("Unable to create mutex", path, errno);
}

SharedMemoryMutex::~SharedMemoryMutex() {
  if (fd_ >= 0) ::close(fd_);
}

void SharedMemoryMutex::Lock() {
  // Retries only when a signal interrupts the wait; any other failure ends the loop.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool SharedMemoryMutex::TryLock() {
  return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

void SharedMemoryMutex::Unlock() {
  ::flock(fd_, LOCK_UN);
}

SharedMemory::SharedMemory(const std::string& name, std::size_t size, Access access)
    : path_(SharedMemoryPath(name)), size_(size), mutex_(name) {
  if (size == 0) throw std::invalid_argument("Shared memory " + path_.string() + " of size 0");
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  int fd = -1;
  if (access == Access::CreateOrOpen) {
    // Only the open that creates the file sets created_; EEXIST means another process made it, and
    // the plain open below attaches.
    fd = ::open(path_.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
      created_ = true;
    else if (errno != EEXIST)
      throw Failure("Unable to create shared memory", path_, errno);
  }
  if (fd < 0) {
    fd = ::open(path_.c_str(), flags);
    if (fd < 0) throw Failure("Unable to open shared memory", path_, errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw Failure("Unable to open shared memory", path_, err);
  }
  // Example: an existing 4096-byte file asked for as 8192 bytes is grown to 8192, zero-filled,
  // under CreateOrOpen and refused under OpenExisting; a longer file is kept and only its first
  // size bytes are mapped.
  if (static_cast<std::uint64_t>(st.st_size) < size) {
    if (access == Access::OpenExisting) {
      ::close(fd);
      throw std::runtime_error("Shared memory " + path_.string() + " is smaller than " +
                               std::to_string(size) + " bytes");
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      const int err = errno;
      ::close(fd);
      throw Failure("Unable to size shared memory", path_, err);
    }
  }
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int err = errno;
  ::close(fd);  // the mapping keeps the file
  if (view == MAP_FAILED) throw Failure("Unable to map shared memory", path_, err);
  view_ = static_cast<std::uint8_t*>(view);
}

SharedMemory::~SharedMemory() {
  if (view_ != nullptr) ::munmap(view_, size_);
}

// Compares by subtraction so offset + length cannot wrap: with size 16, offset 10 allows lengths
// up to 6, offset 16 only 0, and offset 17 fails before size_ - offset could underflow.
void SharedMemory::CheckRange(std::size_t offset, std::size_t length) const {
  if (offset > size_ || length > size_ - offset)
    throw std::out_of_range("Outside shared memory " + path_.string());
}

void SharedMemory::Read(std::size_t offset, std::span<std::uint8_t> out) const {
  CheckRange(offset, out.size());
  std::memcpy(out.data(), view_ + offset, out.size());
}

void SharedMemory::Write(std::size_t offset, std::span<const std::uint8_t> bytes) {
  CheckRange(offset, bytes.size());
  std::memcpy(view_ + offset, bytes.data(), bytes.size());
}

}  // namespace platform
