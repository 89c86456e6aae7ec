// CD-ready copies: libsndfile reads the source, libsoxr resamples, TPDF
// dither takes what is more than 16 bits, and the copy is written as plain
// 44,100 Hz 16-bit stereo PCM.
#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "disc/detail/Errors.h"
#include "disc/detail/Export.h"

namespace disc::detail {
namespace {

constexpr std::int64_t kBlockFrames = 1 << 15;

// Triangular noise of +-1 LSB: the sum of two uniform draws.
class Dither {
 public:
  float Next() {
    return static_cast<float>(Uniform()) * kScale + static_cast<float>(Uniform()) * kScale - 1.0f;
  }

 private:
  static constexpr float kScale = 1.0f / 4294967296.0f;
  std::uint32_t Uniform() {  // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint32_t state_ = 0x9E3779B9u;
};

// The copy being written: the header first, then blocks of stereo frames.
class CopyFile {
 public:
  explicit CopyFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = errno;
  }
  ~CopyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Error() const { return error_; }

  void Header(std::int64_t frames) {
    const auto data = static_cast<std::uint32_t>(frames * 4);
    unsigned char h[44] = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                           't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x44, 0xAC, 0,   0,
                           0x10, 0xB1, 2,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
    Put32(h + 4, data + 36);
    Put32(h + 40, data);
    Write(h, sizeof h);
  }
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

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
struct SoxrDeleter {
  void operator()(soxr* s) const { soxr_delete(s); }
};

// Reads the source in blocks and hands out 44,100 Hz stereo frames as
// 16-bit samples, exactly `total` of them, zeros after the source's end.
class Converter {
 public:
  // 8 and 16 bits at 44,100 Hz need no rounding: sample for sample (8-bit
  // steps become 16-bit ones exactly). All else goes through float.
  Converter(SNDFILE* file, const SourceFormat& format)
      : file_(file),
        format_(format),
        exact_(format.Rate == kCdRate && !format.Float && (format.Bits == 8 || format.Bits == 16)) {
  }

  std::string Start() {
    if (exact_ || format_.Rate == kCdRate) return {};
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler_.reset(soxr_create(format_.Rate, static_cast<double>(kCdRate), format_.Channels,
                                 &error, &io, &quality, &runtime));
    return error ? std::string(error) : std::string();
  }

  // Up to kBlockFrames stereo frames into out; 0 at the source's end.
  std::int64_t Next(std::vector<std::int16_t>& out, std::int64_t& clipped) {
    return exact_ ? NextExact(out) : NextDithered(out, clipped);
  }
  std::int64_t SourceFramesRead() const { return read_; }

 private:
  std::int64_t NextExact(std::vector<std::int16_t>& out) {
    in16_.resize(static_cast<std::size_t>(kBlockFrames) * format_.Channels);
    const sf_count_t n = sf_readf_short(file_, in16_.data(), kBlockFrames);
    read_ += n;
    out.resize(static_cast<std::size_t>(n) * 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const std::size_t from = i * format_.Channels;
      out[2 * i] = in16_[from];
      out[2 * i + 1] = in16_[format_.Channels == 1 ? from : from + 1];
    }
    return n;
  }

  // Float frames at 44,100 Hz in the source's channels, resampled if need be.
  std::int64_t NextFloat() {
    const std::size_t channels = format_.Channels;
    inF_.resize(static_cast<std::size_t>(kBlockFrames) * channels);
    sf_count_t n = 0;
    if (!ended_) {
      n = sf_readf_float(file_, inF_.data(), kBlockFrames);
      read_ += n;
      ended_ = n == 0;
    }
    if (!resampler_) {
      mid_.swap(inF_);
      mid_.resize(static_cast<std::size_t>(n) * channels);
      return n;
    }
    const std::size_t room = static_cast<std::size_t>(kBlockFrames) * 2 + 64;
    mid_.resize(room * channels);
    std::size_t done = 0;
    std::size_t used = 0;
    // A null input flushes the resampler's tail once the source has ended.
    soxr_process(resampler_.get(), ended_ ? nullptr : inF_.data(), static_cast<std::size_t>(n),
                 &used, mid_.data(), room, &done);
    mid_.resize(done * channels);
    return static_cast<std::int64_t>(done);
  }

  std::int64_t NextDithered(std::vector<std::int16_t>& out, std::int64_t& clipped) {
    std::int64_t n = 0;
    // The resampler may hold back a whole block before it gives anything.
    do {
      n = NextFloat();
    } while (n == 0 && !ended_);
    const std::size_t channels = format_.Channels;
    out.resize(static_cast<std::size_t>(n) * 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * channels; ++i) {
      const float v = mid_[i] * 32768.0f + dither_.Next();
      const float held = std::clamp(v, -32768.0f, 32767.0f);
      clipped += held != v && std::fabs(v - held) >= 1.0f;
      const auto s = static_cast<std::int16_t>(std::lrint(held));
      if (channels == 1) {
        out[2 * i] = s;
        out[2 * i + 1] = s;
      } else {
        out[i] = s;
      }
    }
    return n;
  }

  SNDFILE* file_;
  SourceFormat format_;
  bool exact_;
  bool ended_ = false;
  std::int64_t read_ = 0;
  std::unique_ptr<soxr, SoxrDeleter> resampler_;
  Dither dither_;
  std::vector<std::int16_t> in16_;
  std::vector<float> inF_, mid_;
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
                        const std::function<bool(std::int64_t)>& progress) {
  const std::string title = "Titel „" + source + "“";
  if (format.Channels < 1 || format.Channels > 2) {
    return Failed(target, title + " hat " + std::to_string(format.Channels) +
                              " Kanäle; für die CD lassen sich nur Mono und Stereo umwandeln");
  }
  const std::int64_t total = CdFramesOf(format);
  if (total * 4 > 0xFFFFFFFFLL - 36)
    return Failed(target, title + " ist zu lang für eine WAV-Datei im CD-Format");
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndCloser> file(sf_open(source.c_str(), SFM_READ, &info));
  if (!file) return Failed(target, title + " kann nicht gelesen werden: " + sf_strerror(nullptr));
  if (info.frames != format.Frames || info.samplerate != static_cast<int>(format.Rate) ||
      info.channels != format.Channels)
    return Failed(target, title + " hat sich geändert, seit er geprüft wurde");
  Converter converter(file.get(), format);
  if (const std::string error = converter.Start(); !error.empty())
    return Failed(target, title + ": " + error);

  CopyFile copy(target);
  copy.Header(total);
  CopyOutcome outcome;
  std::vector<std::int16_t> block;
  std::int64_t written = 0;
  while (written < total && copy.Error() == 0) {
    std::int64_t n = converter.Next(block, outcome.Clipped);
    if (n == 0) break;
    n = std::min(n, total - written);
    copy.Frames(block.data(), n);
    written += n;
    if (progress && !progress(written)) {
      copy.Finish();
      outcome = Failed(target, {});
      outcome.Stopped = true;
      return outcome;
    }
  }
  if (copy.Error() == 0 && written < total) {
    block.assign(static_cast<std::size_t>(total - written) * 2, 0);
    copy.Frames(block.data(), total - written);
  }
  if (const int error = copy.Finish(); error != 0) {
    return Failed(target, "Die CD-Kopie „" + shownTarget +
                              "“ kann nicht geschrieben werden: " + ErrnoText(error));
  }
  if (converter.SourceFramesRead() != format.Frames)
    return Failed(target, title + " ist kürzer geworden, seit er geprüft wurde");
  outcome.Ok = true;
  return outcome;
}

}  // namespace disc::detail
