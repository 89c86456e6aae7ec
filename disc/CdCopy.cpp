// CD-ready copies: the title as the CD will hold it (detail/Convert.h),
// written as plain 44,100 Hz 16-bit stereo PCM.
#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "disc/detail/Convert.h"
#include "disc/detail/Errors.h"
#include "disc/detail/Export.h"

namespace disc::detail {
namespace {

// The copy being written: the header first, then blocks of stereo frames.
class CopyFile {
 public:
  // A failed open is only remembered: Write does nothing once error_ is set, so callers may go on
  // and learn of it from Error() or Finish().
  explicit CopyFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = errno;
  }
  ~CopyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Error() const { return error_; }

  // The sizes go out before any sample, so exactly this many frames must follow. The fixed bytes
  // are little-endian: 0x44 0xAC is 44,100 and 0x10 0xB1 2 is 176,400 bytes per second.
  void Header(std::int64_t frames) {
    const auto data = static_cast<std::uint32_t>(frames * 4);
    unsigned char h[44] = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                           't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x44, 0xAC, 0,   0,
                           0x10, 0xB1, 2,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the samples.
    Put32(h + 4, data + 36);
    Put32(h + 40, data);
    Write(h, sizeof h);
  }
  // Splits each sample low byte first, whatever the machine's byte order: -2 is 0xFFFE and becomes
  // FE FF.
  void Frames(const std::int16_t* samples, std::int64_t frames) {
    bytes_.resize(static_cast<std::size_t>(frames) * 4);
    for (std::size_t i = 0; i < bytes_.size() / 2; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      bytes_[2 * i] = static_cast<unsigned char>(v & 0xFF);
      bytes_[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    Write(bytes_.data(), bytes_.size());
  }
  // Synced and closed; the error of any step before, else 0.
  int Finish() {
    // Some write errors surface only at the sync or the close, so both are checked, and the
    // earliest error wins. Clearing fd_ keeps the destructor from closing again.
    if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_;
  }

 private:
  static void Put32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  void Write(const unsigned char* data, std::size_t size) {
    // write() may take only part of the data or be interrupted by a signal; the loop carries on
    // with the rest. A result of 0 is treated as a full disk, else the loop could spin forever.
    while (error_ == 0 && size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : ENOSPC;
        return;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  int error_ = 0;
  std::vector<unsigned char> bytes_;
};

CopyOutcome Failed(const std::string& target, std::string error) {
  ::unlink(target.c_str());
  CopyOutcome outcome;
  outcome.Error = std::move(error);
  return outcome;
}

}  // namespace

CopyOutcome WriteCdCopy(const std::string& source, const SourceFormat& format,
                        const std::string& target, const std::string& shownTarget,
                        const std::function<bool(std::int64_t)>& progress, float gain) {
  const std::string title = "Titel „" + source + "“";
  const std::int64_t total = CdFramesOf(format);
  // The header's sizes have 32 bits. At 4 bytes a frame the limit is 1,073,741,814 frames, about
  // 6.7 hours.
  if (total * 4 > 0xFFFFFFFFLL - 36)
    return Failed(target, title + " ist zu lang für eine WAV-Datei im CD-Format");
  std::string problem;
  const SndFile file = OpenSource(source, format, problem);
  if (!file) return Failed(target, problem);
  Converter converter(file.get(), format, gain);
  if (problem = converter.Start(); !problem.empty()) return Failed(target, title + ": " + problem);

  CopyFile copy(target);
  copy.Header(total);
  CopyOutcome outcome;
  std::vector<std::int16_t> block;
  std::int64_t written = 0;
  while (written < total && copy.Error() == 0) {
    std::int64_t n = converter.Next(block, outcome.Clipped);
    if (n == 0) break;
    // Frames beyond the promised total are cut, as the header already states the length.
    n = std::min(n, total - written);
    copy.Frames(block.data(), n);
    written += n;
    if (progress && !progress(written)) {
      // Closed before Failed() removes the file. Stopped with an empty Error tells a cancelled
      // copy from a failed one.
      copy.Finish();
      outcome = Failed(target, {});
      outcome.Stopped = true;
      return outcome;
    }
  }
  // Too few converted frames are made up with silence, so that the data matches the header.
  if (copy.Error() == 0 && written < total) {
    block.assign(static_cast<std::size_t>(total - written) * 2, 0);
    copy.Frames(block.data(), total - written);
  }
  if (const int error = copy.Finish(); error != 0) {
    return Failed(target, "Die CD-Kopie „" + shownTarget +
                              "“ kann nicht geschrieben werden: " + ErrnoText(error));
  }
  // Checked even though the copy is complete by now: the padding above would otherwise hide a
  // source that ended early.
  if (converter.SourceFramesRead() != format.Frames)
    return Failed(target, title + " ist kürzer geworden, seit er geprüft wurde");
  outcome.Ok = true;
  return outcome;
}

}  // namespace disc::detail
