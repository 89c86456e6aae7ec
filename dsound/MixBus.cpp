/*
 * Sums the voices of the attached mixers block by block and clips the result for the output.
 * Render counts its frames as heard at once, while MixAhead leaves that to a later Hear. One lock
 * covers the mixer list and the mixing; the wake-up callback has another.
 */
#include "dsound/detail/MixBus.h"

#include <algorithm>

namespace dsound::detail {
namespace {

// Saturates: 40000 becomes 32767, where a plain cast would wrap to -25536.
std::int16_t Clip(std::int32_t sample) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sample, -32768, 32767));
}

}  // namespace

MixBus::MixBus() {
  // Room for the usual one device and a few overlapping ones, so that
  // attaching does not allocate while the output waits for the lock.
  mixers_.reserve(4);
}

void MixBus::Attach(std::shared_ptr<Mixer> mixer) {
  std::lock_guard lock(mutex_);
  mixers_.push_back(std::move(mixer));
}

// Waits for a mix in progress, so after the return no bus call reaches this mixer. Because last is
// declared ahead of the guard, it is destroyed after the unlock.
void MixBus::Detach(const Mixer* mixer) {
  std::shared_ptr<Mixer> last;  // freed outside the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(mixers_.begin(), mixers_.end(),
                         [mixer](const auto& m) { return m.get() == mixer; });
  if (it == mixers_.end()) return;
  last = std::move(*it);
  mixers_.erase(it);
}

void MixBus::Render(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  while (frames > 0) {
    std::size_t n = std::min(frames, kBlockFrames);
    MixBlockLocked(out, n, 0);
    for (const auto& mixer : mixers_) mixer->Hear(n);
    out += n * kOutputChannels;
    frames -= n;
  }
}

void MixBus::MixAhead(std::int16_t* out, std::size_t frames, std::size_t pending) {
  std::lock_guard lock(mutex_);
  while (frames > 0) {
    std::size_t n = std::min(frames, kBlockFrames);
    MixBlockLocked(out, n, pending);
    out += n * kOutputChannels;
    frames -= n;
    // The next block starts behind this one: pending 100 and n 64 give 164.
    pending += n;
  }
}

// The caller holds mutex_, which guards scratch_ too, and passes at most kBlockFrames. Clipping
// waits for the full sum: 30000 + 10000 - 20000 gives 20000, but clipping at each step would give
// 12767.
void MixBus::MixBlockLocked(std::int16_t* out, std::size_t frames, std::size_t pending) {
  std::fill_n(scratch_.begin(), frames * kOutputChannels, 0);
  for (const auto& mixer : mixers_) mixer->MixAdd(scratch_.data(), frames, pending);
  for (std::size_t i = 0; i < frames * kOutputChannels; ++i) out[i] = Clip(scratch_[i]);
}

void MixBus::Hear(std::size_t frames) {
  std::lock_guard lock(mutex_);
  for (const auto& mixer : mixers_) mixer->Hear(frames);
}

void MixBus::RollBack() {
  std::lock_guard lock(mutex_);
  for (const auto& mixer : mixers_) mixer->RollBack();
}

bool MixBus::IsActive() {
  std::lock_guard lock(mutex_);
  for (const auto& mixer : mixers_) {
    if (mixer->IsActive()) return true;
  }
  return false;
}

std::size_t MixBus::FramesToSignal() {
  std::lock_guard lock(mutex_);
  std::size_t frames = kNoSignal;
  for (const auto& mixer : mixers_) frames = std::min(frames, mixer->FramesToSignal());
  return frames;
}

// The mixers stay attached; each device's Close still detaches its own.
void MixBus::Lose() {
  std::lock_guard lock(mutex_);
  for (const auto& mixer : mixers_) mixer->Shutdown();
}

void MixBus::Poke() {
  // Set before the callback runs, so that a thread it wakes can already see the flag.
  poked_.store(true);
  std::lock_guard lock(wakeMutex_);
  if (wake_) wake_();
}

void MixBus::SetWake(std::function<void()> wake) {
  std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
}

}  // namespace dsound::detail
