/*
 * Measures how many frames an audio file really yields by decoding it, and words any damage in
 * German for the user. DecodedLengthOf stamps the file, asks the process-wide LengthCache and, on
 * a miss, runs Decode over the open libsndfile handle. Decode compares its count with the length
 * libsndfile claims; for an MP3 it first looks in the raw file for a gapless tag, which decides
 * whether that claim can be held against it. The cache is the state shared between calls, and its
 * mutex is not held while decoding.
 */
#include "disc/detail/Decoded.h"

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "disc/Layout.h"
#include "disc/Texts.h"
#include "disc/detail/Mp3Gapless.h"

namespace disc::detail {
namespace {

// What says a file is still the one decoded.
struct FileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  std::int64_t ModifiedNs = 0;
  // The inode's change time: it moves even when a rewrite keeps the size and puts the modification
  // time back.
  std::int64_t ChangedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Seconds are widened to 64 bits before the multiplication: 1 s and 500000000 ns become
  // 1500000000.
  stamp = {st.st_dev, st.st_ino, st.st_size,
           std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
           std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  return true;
}

struct Known {
  FileStamp Stamp;
  DecodedLength Length;
};

// Guarded by its mutex; forgotten whole when full, which only costs a
// decode again.
class LengthCache {
 public:
  bool Find(const std::string& path, const FileStamp& stamp, DecodedLength& out) {
    const std::lock_guard lock(mutex_);
    const auto it = known_.find(path);
    // A stale entry counts as a miss and stays until Keep overwrites it or clears the map.
    if (it == known_.end() || !(it->second.Stamp == stamp)) return false;
    out = it->second.Length;
    return true;
  }
  void Keep(const std::string& path, const FileStamp& stamp, const DecodedLength& length) {
    const std::lock_guard lock(mutex_);
    if (known_.size() >= kMaxFiles) known_.clear();
    known_[path] = {stamp, length};
  }

 private:
  static constexpr std::size_t kMaxFiles = 100000;
  std::mutex mutex_;
  std::unordered_map<std::string, Known> known_;
};

LengthCache& Cache() {
  static LengthCache cache;
  return cache;
}

bool IsMp3(int sfFormat) {
  return (sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG &&
         (sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III;
}

// The bytes after the ID3v2 tags, enough for the first frame.
bool HasGaplessTag(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(16384);
  std::uint64_t skip = 0;
  // Tags may be large (cover pictures): read the headers, skip their bodies.
  for (;;) {
    in.seekg(static_cast<std::streamoff>(skip));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return false;
    const std::uint64_t tags = Id3v2Size(bytes.data(), got);
    if (tags == 0) return ReadMp3Gapless(bytes.data(), got).Found;
    skip += tags;
    // A read cut short by the file's end sets failbit, and the next seekg would then fail. The
    // loop ends because skip grows each round until a read gets nothing.
    in.clear();
  }
}

std::string SecondsText(std::int64_t frames, int rate) { return MinutesText(frames / rate); }

DecodedLength Decode(const std::string& path, SNDFILE* file, const SF_INFO& info) {
  DecodedLength length;
  std::vector<short> block(static_cast<std::size_t>(1 << 14) *
                           static_cast<std::size_t>(info.channels));
  for (sf_count_t n = 0; (n = sf_readf_short(file, block.data(), 1 << 14)) > 0;) {
    length.Frames += n;
    // Stops at most one block of 16384 frames past the bound, so an overlong file ends with Frames
    // above kMaxTitleFrames instead of being decoded whole.
    if (length.Frames > kMaxTitleFrames) break;
  }
  const std::string what = "Beschädigte " + CodecName(info.format) + "-Datei: ";
  length.NoGapless = IsMp3(info.format) && !HasGaplessTag(path);
  // An MP3's length without its tag is an estimate from its size; every
  // other format's claim is exact, so a shortfall is damage.
  const bool claimExact = !IsMp3(info.format) || !length.NoGapless;
  // A read error wins over the length comparison. Without one, 441000 frames claimed at 44100 Hz
  // but 220500 decoded are reported as 5 s of 10 s.
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    length.Damage =
        what + "nach " + SecondsText(length.Frames, info.samplerate) + " nicht mehr lesbar";
  } else if (claimExact && info.frames > 0 && info.frames < kMaxTitleFrames &&
             length.Frames != info.frames) {
    length.Damage = length.Frames < info.frames
                        ? what + "nur " + SecondsText(length.Frames, info.samplerate) + " von " +
                              SecondsText(info.frames, info.samplerate) + " lesbar"
                        : what + SecondsText(length.Frames, info.samplerate) + " statt " +
                              SecondsText(info.frames, info.samplerate) + " lang";
  }
  return length;
}

}  // namespace

std::string CodecName(int sfFormat) {
  switch (sfFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
      return {};
    case SF_FORMAT_FLAC:
      return "FLAC";
    case SF_FORMAT_AIFF:
      return "AIFF";
    case SF_FORMAT_OGG:
      return (sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? "Opus" : "Ogg Vorbis";
    case SF_FORMAT_MPEG:
      return IsMp3(sfFormat) ? "MP3" : "MPEG";
    default:
      break;
  }
  SF_FORMAT_INFO format{};
  format.format = sfFormat & SF_FORMAT_TYPEMASK;
  // The null handle is right here: the query is about the library's format table, not an open
  // file. 0 means success.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &format, sizeof format) == 0 && format.name)
    return format.name;
  return "Audio";
}

DecodedLength DecodedLengthOf(const std::string& path, SNDFILE* file, const SF_INFO& info) {
  FileStamp stamp;
  const bool stamped = StampOf(path, stamp);
  DecodedLength length;
  // A hit leaves the handle unread; a miss reads it on from its current position, so the caller
  // must pass it at the start and not count on its position afterwards. Two threads missing on one
  // file both decode it.
  if (stamped && Cache().Find(path, stamp, length)) return length;
  length = Decode(path, file, info);
  // Kept only when the file was the same before and after: one changed
  // meanwhile is decoded again next time.
  FileStamp after;
  if (stamped && StampOf(path, after) && after == stamp) Cache().Keep(path, stamp, length);
  return length;
}

}  // namespace disc::detail
