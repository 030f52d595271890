#pragma once
// A named single-instance lock, the counterpart of a named mutex that one process holds for its
// whole life: an flock'ed file in the runtime folder. The lock goes with the process, so a
// crashed holder never leaves it taken.

#include <filesystem>
#include <string>

namespace platform {

class InstanceLock final {
 public:
  enum class Result { Acquired, AlreadyHeld, Failed };

  // Tries to take the lock on file (created when missing). Never blocks.
  explicit InstanceLock(const std::filesystem::path& file);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result result() const { return result_; }

  // The lock file of a name: <runtime>/locks/<name>.
  static std::filesystem::path PathFor(const std::string& name);

 private:
  int fd_ = -1;
  Result result_ = Result::Failed;
};

}  // namespace platform
