#pragma once
// One secondary buffer's sound as the mixer sees it: its samples, where the
// play and write cursors stand, how loud it plays, and which events to signal
// on the way.
//
// Two cursors, as a sound card has them. The write cursor is where mixing
// goes on; the play cursor follows what the output has committed to be
// heard (HearLocked), and only it signals notifications and the end of a
// one-shot play. An output that plays what it mixes at once (SDL, manual)
// hears each block right after mixing it, so both stand together. An output
// that keeps sound queued ahead (the sound server) may take back what is not
// yet committed (RollBackLocked) and mix it anew: that is how Play, Stop and
// a new position reach the listener at once.
//
//   heard ----- lead ----- [======= ahead =======> write cursor
//              frames without this voice, then frames mixed from the play cursor
//
// Guarded by the owning Mixer's lock: every member but the immutable format
// and geometry. Functions named ...Locked expect that lock held; MixLocked,
// HearLocked and RollBackLocked are called by the output's thread, the
// others by the buffer's caller.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsound/detail/SpanMixer.h"
#include "platform/WinTypes.h"

namespace dsound::detail {

constexpr std::size_t kNoSignal = static_cast<std::size_t>(-1);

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
  // Signals the stop events when the voice was playing; the play cursor
  // stays where the output's taking back of the queued sound leaves it.
  void StopLocked();
  bool IsPlayingLocked() const { return playing_; }
  bool IsLoopingLocked() const { return looping_; }
  // The play cursor.
  DWORD CursorLocked() const { return ByteOf(heard_); }
  // Where mixing goes on: the play cursor unless sound is queued ahead.
  DWORD WriteCursorLocked() const { return ahead_ > 0 ? ByteOf(phase_) : ByteOf(heard_); }
  // Rounds down to a whole frame.
  void SetCursorLocked(DWORD offset);
  // True when sound mixed ahead had the old volume.
  bool SetVolumeLocked(LONG hundredthsOfDb);
  LONG VolumeLocked() const { return volume_; }
  // Takes `sorted` (by offset) in exchange for the old list, which the
  // caller frees outside the lock.
  void SwapNotificationsLocked(std::vector<Notification>& sorted);

  void CopyOutLocked(DWORD offset, std::uint8_t* dest, DWORD bytes) const;
  // True when the bytes written lie in sound already mixed ahead.
  bool CopyInLocked(DWORD offset, const std::uint8_t* src, DWORD bytes);

  // Output thread: adds `frames` output frames into scratch (interleaved
  // left/right), advancing the write cursor. `pending` output frames lie
  // between what is heard and the block: a voice that starts in this block
  // waits for them.
  void MixLocked(std::int32_t* scratch, std::size_t frames, std::size_t pending);
  // Output thread: `frames` more output frames are committed; the play
  // cursor follows, signalling what it passes and the end of a one-shot play.
  void HearLocked(std::size_t frames);
  // Output thread: what is mixed ahead of the play cursor is dropped; mixing
  // goes on from the play cursor.
  void RollBackLocked();
  bool IsActiveLocked() const { return playing_ || ahead_ > 0; }
  // Output frames after what is heard until HearLocked next signals an
  // event (a notification, or the end of a one-shot play) if the voice plays
  // on as queued; kNoSignal when it signals nothing.
  std::size_t FramesToSignalLocked() const;

  // The Mixer's list of its voices.
  Voice* prev = nullptr;
  Voice* next = nullptr;

 private:
  DWORD ByteOf(std::uint64_t phase) const {
    return static_cast<DWORD>((phase >> 32) * blockAlign_);
  }
  std::size_t OutputFramesToEnd(std::uint64_t phase) const;
  // Output frames from `phase` until the play cursor passes `frame`.
  std::size_t OutputFramesPast(std::uint64_t phase, std::uint32_t frame) const;
  // Wraps a looping phase that ran past the last frame; returns the wraps.
  std::uint64_t Wrap(std::uint64_t& phase) const;
  // Signals every position in [from, to), in offset order.
  void SignalPassedLocked(DWORD from, DWORD to) const;
  void SignalStopLocked() const;
  std::vector<Notification>::const_iterator FirstAtOrAfter(DWORD offset) const;
  // The play cursor ran past the last frame: wrap, or end a one-shot play.
  void HeardEndLocked();
  bool QueuedLocked(DWORD offset, DWORD bytes) const;

  // Immutable.
  const DWORD bytes_;
  const std::uint32_t blockAlign_;
  const std::uint32_t frames_;  // whole frames; bytes past them are skipped
  const std::uint64_t step_;    // source frames per output frame, 32.32
  const SpanMixer mixSpan_;

  // Guarded by the Mixer's lock.
  std::vector<std::uint8_t> data_;
  std::vector<Notification> notifications_;  // sorted by offset; stop entries last
  std::uint64_t heard_ = 0;                  // the play cursor, 32.32 like phase_
  bool playing_ = false;                     // as the caller sees it
  bool looping_ = false;
  std::uint64_t phase_ = 0;  // the write cursor
  bool mixing_ = false;      // mixing goes on at phase_
  bool fresh_ = false;       // started: mixing begins once nothing is queued ahead
  std::size_t lead_ = 0;     // output frames queued before this voice's own
  std::size_t ahead_ = 0;    // output frames of this voice queued after them
  LONG volume_ = 0;
  std::int32_t gain_ = kUnityGain;
};

}  // namespace dsound::detail
