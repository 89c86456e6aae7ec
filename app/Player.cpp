// The player's life and what the transport buttons and the playlist's edits
// ask of it. Main thread only.
#include "app/Player.h"

#include <QTemporaryDir>
#include <limits>
#include <utility>

#include "disc/Formats.h"
#include "sound/TDSoundStreamBuffer.h"

namespace sonelka {

namespace {

// Where the position `at` goes when the entry at `from` moves to `to`.
int FollowedPlace(int at, int from, int to) {
  if (at == from) return to;
  if (from < at && at <= to) return at - 1;
  if (to <= at && at < from) return at + 1;
  return at;
}

}  // namespace

Player::Player(platform::TComponent& owner, HWND window, TitleList& titles,
               std::function<int()> volume)
    : owner_(owner), window_(window), titles_(titles), volume_(std::move(volume)) {}

Player::~Player() {
  // The window frees its set-up in FormDestroy; a player on its own leaves
  // no device behind whose notifications would reach it.
  if (StreamBuffer) FreeSound();
}

void Player::Start() {
  failuresInARow_ = 0;  // the user asks anew
  StartPlay();
}

void Player::Stop() {
  UserStopped = LongTrue;
  StopSound();
}

void Player::Pause() {
  UserStopped = LongTrue;
  PauseSound();
}

bool Player::StopForNext() {
  // UserStopped stays false: the stop notification that follows moves on.
  // A title that does not play (stopped, paused, refused, or none open), or
  // plays without its notifications, sends no such notification; waiting
  // for one would leave the player stuck, so NextNow moves on at once.
  const bool notifiedOn = Playing() && !StreamBuffer->Notifications.empty();
  if (notifiedOn) StopSound();
  return notifiedOn;
}

Player::Advance Player::NextNow() {
  if (titles_.Count() == 0) return Advance::EmptyList;
  failuresInARow_ = 0;  // the user asks anew
  return AdvanceAndPlay();
}

void Player::ListEmptied() {
  CurrentIndex = 0;
  CloseSound();
}

std::optional<std::uint16_t> Player::IndexAfterMove(int from, int to) const {
  // The current title is a place in the list: it moves with its entry, so
  // that the title after it in the new order comes next. A place past the
  // end (after deletions) names no entry and stays.
  const int current =
      CurrentIndex < titles_.Count() ? FollowedPlace(CurrentIndex, from, to) : CurrentIndex;
  // CurrentIndex has 16 bits: the current title cannot go where it cannot point.
  if (current > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return static_cast<std::uint16_t>(current);
}

bool Player::Playing() const {
  return IsTrue(SoundOpen) && StreamBuffer && StreamBuffer->Playing();
}

std::optional<std::int64_t> Player::HeardFrame() const {
  if (previewing_ || !(Playing() || (IsTrue(SoundOpen) && StreamBuffer && IsTrue(Paused))))
    return std::nullopt;
  const std::int64_t frameBytes = StreamBuffer->WaveFile.Format.nBlockAlign;
  if (frameBytes <= 0) return std::nullopt;
  // A piece of a file plays as a file of its own; a converted one's
  // frames are its CD-ready conversion's.
  const std::int64_t first = disc::HasOtherAudioExtension(CurrentFile) ? 0 : span_.First;
  return first + StreamBuffer->HeardBytes() / frameBytes;
}

}  // namespace sonelka
