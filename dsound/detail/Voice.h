#pragma once
// One secondary buffer's sound as the mixer sees it: its samples, where the
// play cursor stands, how loud it plays, and which events to signal on the way.
//
// Guarded by the owning Mixer's lock: every member but the immutable format
// and geometry. Functions named ...Locked expect that lock held; MixLocked is
// called by the output's thread, the others by the buffer's caller.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsound/detail/SpanMixer.h"
#include "platform/WinTypes.h"

namespace dsound::detail {

struct Notification {
  DWORD offset;  // byte offset, or DSBPN_OFFSETSTOP
  HANDLE event;
};

class Voice {
 public:
  // Filled with silence. Throws std::bad_alloc when the memory is not there.
  Voice(const WAVEFORMATEX& format, DWORD bytes);
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  DWORD Bytes() const { return bytes_; }

  void PlayLocked(bool looping);
  // Signals the stop events when the voice was playing; the cursor stays.
  void StopLocked();
  bool IsPlayingLocked() const { return playing_; }
  bool IsLoopingLocked() const { return looping_; }
  DWORD CursorLocked() const;
  // Rounds down to a whole frame.
  void SetCursorLocked(DWORD offset);
  void SetVolumeLocked(LONG hundredthsOfDb);
  LONG VolumeLocked() const { return volume_; }
  // Takes `sorted` (by offset) in exchange for the old list, which the
  // caller frees outside the lock.
  void SwapNotificationsLocked(std::vector<Notification>& sorted);

  void CopyOutLocked(DWORD offset, std::uint8_t* dest, DWORD bytes) const;
  void CopyInLocked(DWORD offset, const std::uint8_t* src, DWORD bytes);

  // Output thread: adds `frames` output frames into scratch (interleaved
  // left/right), advancing the cursor and signalling what it passes.
  void MixLocked(std::int32_t* scratch, std::size_t frames);

  // The Mixer's list of its voices.
  Voice* prev = nullptr;
  Voice* next = nullptr;

 private:
  std::size_t OutputFramesToEndLocked() const;
  // Signals every position in [from, to), in offset order.
  void SignalPassedLocked(DWORD from, DWORD to) const;
  void SignalStopLocked() const;
  std::vector<Notification>::const_iterator FirstAtOrAfter(DWORD offset) const;
  // The cursor ran past the last frame: wrap, or end a one-shot play.
  void PassEndLocked();

  // Immutable.
  const DWORD bytes_;
  const std::uint32_t blockAlign_;
  const std::uint32_t frames_;  // whole frames; bytes past them are skipped
  const std::uint64_t step_;    // source frames per output frame, 32.32
  const SpanMixer mixSpan_;

  // Guarded by the Mixer's lock.
  std::vector<std::uint8_t> data_;
  std::vector<Notification> notifications_;  // sorted by offset; stop entries last
  std::uint64_t phase_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  LONG volume_ = 0;
  std::int32_t gain_ = kUnityGain;
};

}  // namespace dsound::detail
