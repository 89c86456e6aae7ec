#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace platform {
namespace {

[[noreturn]] void RaiseOpenError(const std::string& fileName, int error) {
  throw EInOutError("Datei " + fileName + " kann nicht geöffnet werden: " + std::strerror(error));
}

// The new position, or current when the target lies before 0 or overflows.
std::int64_t SeekTarget(std::int64_t current, std::int64_t size, std::int64_t offset,
                        SeekOrigin origin) {
  std::int64_t base = origin == SeekOrigin::Beginning ? 0
                      : origin == SeekOrigin::Current ? current
                                                      : size;
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return current;
  return target;
}

}  // namespace

// O_NONBLOCK keeps a FIFO named like a wave file from blocking the open;
// only regular files are streams with a size, so nothing else is accepted.
TFileStream::TFileStream(const std::string& fileName)
    : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0) RaiseOpenError(fileName, errno);
  struct stat st {};
  int error = 0;
  if (::fstat(fd_, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  if (error != 0) {
    ::close(fd_);
    RaiseOpenError(fileName, error);
  }
}

TFileStream::~TFileStream() { ::close(fd_); }

// An I/O error ends the read like the end of the file: the caller compares
// the count with what it asked for.
std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
  std::int32_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::pread(fd_, bytes + done, static_cast<std::size_t>(count - done), position_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::int32_t>(n);
    position_ += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Size costs a system call; only a seek from the end needs it.
  const std::int64_t size = origin == SeekOrigin::End ? Size() : 0;
  position_ = SeekTarget(position_, size, offset, origin);
  return position_;
}

std::int64_t TFileStream::Position() const { return position_; }

std::int64_t TFileStream::Size() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  std::int64_t available = Size() - position_;
  if (count <= 0 || available <= 0) return 0;
  auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, available));
  std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget(position_, Size(), offset, origin);
  return position_;
}

}  // namespace platform
