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
  playing_ = true;
  looping_ = looping;
}

void Voice::StopLocked() {
  if (!playing_) return;
  playing_ = false;
  SignalStopLocked();
}

DWORD Voice::CursorLocked() const { return static_cast<DWORD>((phase_ >> 32) * blockAlign_); }

void Voice::SetCursorLocked(DWORD offset) {
  phase_ = std::uint64_t{std::min(offset / blockAlign_, frames_ - 1)} << 32;
}

void Voice::SetVolumeLocked(LONG hundredthsOfDb) {
  volume_ = hundredthsOfDb;
  double amplitude = std::pow(10.0, hundredthsOfDb / 2000.0);
  gain_ = static_cast<std::int32_t>(std::lround(amplitude * kUnityGain));
}

void Voice::SwapNotificationsLocked(std::vector<Notification>& sorted) {
  notifications_.swap(sorted);
}

void Voice::CopyOutLocked(DWORD offset, std::uint8_t* dest, DWORD bytes) const {
  if (bytes > 0) std::memcpy(dest, data_.data() + offset, bytes);
}

void Voice::CopyInLocked(DWORD offset, const std::uint8_t* src, DWORD bytes) {
  if (bytes > 0) std::memcpy(data_.data() + offset, src, bytes);
}

// The buffer plays in spans that end at its last frame at the latest, so
// that the positions passed before and after a wrap are signalled in order:
//
//   0         cursor            frames_*blockAlign  bytes_
//   |---------[=====span=====>|------------------|..|   one span, no wrap
//   |==>|     [=====span=======================>|..|   span to the end; the
//    next span after the wrap                          tail bytes count as passed
void Voice::MixLocked(std::int32_t* scratch, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames && playing_) {
    std::size_t n = std::min(frames - done, OutputFramesToEndLocked());
    DWORD from = CursorLocked();
    Span span{data_.data(), frames_, looping_, phase_, step_, gain_, scratch + 2 * done, n};
    mixSpan_(span);
    phase_ = span.phase;
    done += n;
    if ((phase_ >> 32) < frames_) {
      SignalPassedLocked(from, CursorLocked());
    } else {
      SignalPassedLocked(from, bytes_);
      PassEndLocked();
    }
  }
}

std::size_t Voice::OutputFramesToEndLocked() const {
  std::uint64_t left = (std::uint64_t{frames_} << 32) - phase_;
  return static_cast<std::size_t>((left + step_ - 1) / step_);
}

void Voice::PassEndLocked() {
  if (!looping_) {
    phase_ = 0;
    playing_ = false;
    SignalStopLocked();
    return;
  }
  // A high rate on a tiny buffer can step over its end more than once.
  std::uint64_t wraps = (phase_ >> 32) / frames_;
  for (std::uint64_t extra = 1; extra < wraps; ++extra) SignalPassedLocked(0, bytes_);
  phase_ -= (wraps * frames_) << 32;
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
