#include "dsound/detail/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsound/DSound.h"
#include "platform/Event.h"

namespace dsound::detail {
namespace {

std::uint64_t StepFor(DWORD rate) { return (std::uint64_t{rate} << 32) / kOutputRate; }

}  // namespace

Voice::Voice(const WAVEFORMATEX& format, DWORD bytes)
    : bytes_(bytes),
      blockAlign_(format.nBlockAlign),
      frames_(bytes / format.nBlockAlign),
      step_(StepFor(format.nSamplesPerSec)),
      mixSpan_(SelectSpanMixer(format)),
      data_(bytes, SilenceByte(format)) {}

void Voice::PlayLocked(bool looping) {
  looping_ = looping;
  if (playing_) return;
  playing_ = true;
  // Starts at the play cursor, at the first block that has nothing of this
  // voice queued ahead any more (at once, unless it was stopped a moment ago
  // and the output has not yet taken back what it queued of it).
  fresh_ = true;
  mixing_ = false;
}

void Voice::StopLocked() {
  if (!playing_) return;
  playing_ = false;
  mixing_ = false;
  fresh_ = false;
  SignalStopLocked();
}

void Voice::SetCursorLocked(DWORD offset) {
  heard_ = std::uint64_t{std::min(offset / blockAlign_, frames_ - 1)} << 32;
  phase_ = heard_;
  lead_ = ahead_ = 0;
  fresh_ = playing_;
  mixing_ = false;
}

bool Voice::SetVolumeLocked(LONG hundredthsOfDb) {
  volume_ = hundredthsOfDb;
  double amplitude = std::pow(10.0, hundredthsOfDb / 2000.0);
  gain_ = static_cast<std::int32_t>(std::lround(amplitude * kUnityGain));
  return ahead_ > 0;
}

void Voice::SwapNotificationsLocked(std::vector<Notification>& sorted) {
  notifications_.swap(sorted);
}

void Voice::CopyOutLocked(DWORD offset, std::uint8_t* dest, DWORD bytes) const {
  if (bytes > 0) std::memcpy(dest, data_.data() + offset, bytes);
}

bool Voice::CopyInLocked(DWORD offset, const std::uint8_t* src, DWORD bytes) {
  if (bytes == 0) return false;
  std::memcpy(data_.data() + offset, src, bytes);
  return QueuedLocked(offset, bytes);
}

// The bytes from the play cursor to the write cursor (one frame further for
// interpolation), around the ring; all of it when a tiny buffer wrapped.
bool Voice::QueuedLocked(DWORD offset, DWORD bytes) const {
  if (ahead_ == 0) return false;
  if (std::uint64_t{ahead_} * step_ >= (std::uint64_t{frames_} << 32)) return true;
  DWORD from = ByteOf(heard_);
  DWORD length = (ByteOf(phase_) + bytes_ - from) % bytes_ + blockAlign_;
  DWORD intoQueued = (offset + bytes_ - from) % bytes_;
  DWORD intoWritten = (from + bytes_ - offset) % bytes_;
  return intoQueued < length || intoWritten < bytes;
}

// The buffer plays in spans that end at its last frame at the latest, so
// that the positions passed before and after a wrap are signalled in order:
//
//   0         cursor            frames_*blockAlign  bytes_
//   |---------[=====span=====>|------------------|..|   one span, no wrap
//   |==>|     [=====span=======================>|..|   span to the end; the
//    next span after the wrap                          tail bytes count as passed
//
// Mixing and hearing walk the same spans, so the play cursor meets exactly
// the frames and ends the write cursor met.
void Voice::MixLocked(std::int32_t* scratch, std::size_t frames, std::size_t pending) {
  if (fresh_) {
    if (lead_ + ahead_ > 0) return;
    fresh_ = false;
    mixing_ = playing_;
    phase_ = heard_;
    lead_ = pending;
  }
  std::size_t done = 0;
  while (done < frames && mixing_) {
    std::size_t n = std::min(frames - done, OutputFramesToEnd(phase_));
    Span span{data_.data(), frames_, looping_, phase_, step_, gain_, scratch + 2 * done, n};
    mixSpan_(span);
    phase_ = span.phase;
    done += n;
    if ((phase_ >> 32) < frames_) continue;
    if (looping_) {
      Wrap(phase_);
    } else {
      phase_ = 0;
      mixing_ = false;
    }
  }
  ahead_ += done;
}

void Voice::HearLocked(std::size_t frames) {
  std::size_t waited = std::min(frames, lead_);
  lead_ -= waited;
  std::size_t left = std::min(frames - waited, ahead_);
  ahead_ -= left;
  while (left > 0) {
    std::size_t n = std::min(left, OutputFramesToEnd(heard_));
    DWORD from = CursorLocked();
    heard_ += n * step_;
    left -= n;
    if ((heard_ >> 32) < frames_) {
      if (playing_) SignalPassedLocked(from, CursorLocked());
    } else {
      if (playing_) SignalPassedLocked(from, bytes_);
      HeardEndLocked();
    }
  }
}

void Voice::RollBackLocked() {
  lead_ = ahead_ = 0;
  phase_ = heard_;
  fresh_ = false;
  mixing_ = playing_;
}

// A notification at byte `offset` is signalled once the cursor moves past
// the frame it lies in (offsets in the tail bytes, at the end); a looping
// voice meets the first one again after the wrap.
std::size_t Voice::FramesToSignalLocked() const {
  if (!playing_ || ahead_ == 0) return kNoSignal;
  auto frameOf = [this](DWORD offset) { return std::min(offset / blockAlign_, frames_ - 1); };
  const std::size_t toEnd = OutputFramesToEnd(heard_);
  const bool stopEntries =
      !notifications_.empty() && notifications_.back().offset == DSBPN_OFFSETSTOP;
  std::size_t frames = looping_ || !stopEntries ? kNoSignal : toEnd;
  auto coming = FirstAtOrAfter(CursorLocked());
  if (coming != notifications_.end() && coming->offset != DSBPN_OFFSETSTOP) {
    frames = std::min(frames, OutputFramesPast(heard_, frameOf(coming->offset)));
  } else if (looping_ && !notifications_.empty() &&
             notifications_.front().offset != DSBPN_OFFSETSTOP) {
    const std::uint64_t wrapped = heard_ + toEnd * step_ - (std::uint64_t{frames_} << 32);
    frames = toEnd + OutputFramesPast(wrapped, frameOf(notifications_.front().offset));
  }
  return frames == kNoSignal ? kNoSignal : lead_ + frames;
}

std::size_t Voice::OutputFramesPast(std::uint64_t phase, std::uint32_t frame) const {
  const std::uint64_t target = (std::uint64_t{frame} + 1) << 32;
  if (target <= phase) return 0;
  return static_cast<std::size_t>((target - phase + step_ - 1) / step_);
}

std::size_t Voice::OutputFramesToEnd(std::uint64_t phase) const {
  std::uint64_t left = (std::uint64_t{frames_} << 32) - phase;
  return static_cast<std::size_t>((left + step_ - 1) / step_);
}

std::uint64_t Voice::Wrap(std::uint64_t& phase) const {
  // A high rate on a tiny buffer can step over its end more than once.
  std::uint64_t wraps = (phase >> 32) / frames_;
  phase -= (wraps * frames_) << 32;
  return wraps;
}

void Voice::HeardEndLocked() {
  if (!looping_) {
    heard_ = 0;
    ahead_ = 0;
    if (!playing_) return;
    playing_ = false;
    SignalStopLocked();
    return;
  }
  std::uint64_t wraps = Wrap(heard_);
  if (!playing_) return;
  for (std::uint64_t extra = 1; extra < wraps; ++extra) SignalPassedLocked(0, bytes_);
  SignalPassedLocked(0, CursorLocked());
}

void Voice::SignalPassedLocked(DWORD from, DWORD to) const {
  for (auto it = FirstAtOrAfter(from); it != notifications_.end() && it->offset < to; ++it) {
    it->event->Set();
  }
}

void Voice::SignalStopLocked() const {
  for (auto it = FirstAtOrAfter(DSBPN_OFFSETSTOP); it != notifications_.end(); ++it) {
    it->event->Set();
  }
}

std::vector<Notification>::const_iterator Voice::FirstAtOrAfter(DWORD offset) const {
  return std::lower_bound(notifications_.begin(), notifications_.end(), offset,
                          [](const Notification& n, DWORD o) { return n.offset < o; });
}

}  // namespace dsound::detail
