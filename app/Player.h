#pragma once
// The player: what plays, apart from the window. It owns the sound set-up
// of the current title, the place in the playlist (CurrentIndex), the
// advance after a title end, the policy for titles that cannot play, and
// the transition preview as a mode of its own. It reads the playlist only
// through a TitleList and tells the window what happened through its
// signals; it holds no widget. Main thread only: BufferNotify comes in
// through the notification thread's synchronized step.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/LongBool.h"
#include "platform/Component.h"
#include "platform/WinTypes.h"

class QTemporaryDir;
class TDSoundStreamBuffer;

// Loads FileName into Buffer with the notification flags added to Flags;
// false when an Exception was raised, after showing its message.
bool LoadTitleFile(const std::string& FileName, TDSoundStreamBuffer* Buffer, DWORD Flags);
// The same for the frames [First, First + Frames) of the file only (Frames
// 0: to its end), at its own rate: a piece of a split recording.
struct TitleSpan {
  std::int64_t First = 0;
  std::int64_t Frames = 0;
};
bool LoadTitleFile(const std::string& FileName, TitleSpan Span, TDSoundStreamBuffer* Buffer,
                   DWORD Flags);

namespace sonelka {

// The playlist as the player sees it: the titles by row, and the selection.
class TitleList {
 public:
  virtual ~TitleList() = default;
  virtual int Count() const = 0;
  // The full path of the title at row, 0 <= row < Count().
  virtual std::string PathAt(int row) const = 0;
  // The selected row, or -1.
  virtual int Selected() const = 0;
  virtual void Select(int row) = 0;
  // The part of its file the title at row plays: the whole file, unless it
  // is a piece of a split recording.
  virtual TitleSpan SpanAt(int) const { return {}; }
};

class Player : public QObject {
  Q_OBJECT

 public:
  // What moving on after a title end or Next came to.
  enum class Advance { Playing, NoSetUp, AllFailed, EmptyList };

  // owner: the component that owns the device and the stream buffer of each
  // set-up (the window); window: the identity given to the device's
  // cooperative level, not null; volume: the attenuation, in hundredths of a
  // decibel, a title opens with.
  Player(platform::TComponent& owner, HWND window, TitleList& titles, std::function<int()> volume);
  // Frees a set-up still standing, without telling anyone.
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  std::uint16_t CurrentIndex = 0;
  LongBool SoundOpen = LongFalse;
  LongBool Paused = LongFalse;
  LongBool UserStopped = LongFalse;
  TDSoundStreamBuffer* StreamBuffer = nullptr;
  std::string CurrentFile;

  // The sound set-up of one title (SoundSetup.cpp). InitSound answers
  // whether the set-up is complete; a failed one is freed again, so that the
  // next attempt starts afresh.
  bool InitSound();
  void FreeSound();
  bool CheckResult(const std::string& Context, HRESULT Result);
  void LoadTitle(platform::TObject* Sender);  // also the buffer's OnRestore
  void MaxEventsExceeded(platform::TObject* Sender);

  // Opening, starting, pausing, stopping and closing the current title
  // (Transport.cpp).
  void CloseSound();
  void OpenTitle();
  // The set-up of one file, all or nothing whatever is raised; selects the
  // row (none when negative) once a device stands. False when no device
  // could be made, which has been shown.
  bool OpenSound(const std::string& file, int rowToSelect);
  void StartPlay();
  void StopSound();
  void PauseSound();
  // The stream buffer's OnNotify; Sender is that buffer. Runs in the main
  // thread, inside a step of the notification thread.
  void BufferNotify(platform::TObject* Sender);
  // Sets the open title's volume from the volume the player was given.
  void ApplyVolume();

  // What the transport buttons ask (Player.cpp). Start, Stop and
  // Pause as the buttons do; Start starts a new round of failures.
  void Start();
  void Stop();
  void Pause();
  // Next, first half: stops a title that will move on by its own stop
  // notification, and answers whether it did. Otherwise NextNow moves on at
  // once, as a new request of the user's.
  bool StopForNext();
  Advance NextNow();
  // The playlist was emptied: back to its first place, nothing open.
  void ListEmptied();
  // Where CurrentIndex goes when the entry at `from` moves to `to`; nothing
  // when it could not follow (16 bits).
  std::optional<std::uint16_t> IndexAfterMove(int from, int to) const;
  // Whether the open title plays.
  bool Playing() const;
  // The frame of CurrentFile heard now, counted from the file's start also
  // for a piece of it, while a title plays or is paused (not a preview);
  // nullopt otherwise.
  std::optional<std::int64_t> HeardFrame() const;

  // "Übergang anhören" (PlayerPreview.cpp): stops as Stop does and plays
  // the end of the title before row, pauseSeconds of silence and the start
  // of row's title; a request while one plays ends it instead. Neither
  // CurrentIndex nor the playlist change.
  void PreviewTransition(int row, int pauseSeconds);
  // The same for a clip write() makes at the path it is given (an empty
  // answer, or what went wrong): the disc window's transition at a mark.
  void PreviewClip(const std::function<std::string(const std::string& clip)>& write);
  // Ends a preview under way and leaves the player as after Stop; false
  // when none was under way.
  bool EndPreview();
  bool Previewing() const { return previewing_; }

 signals:
  // Right after SoundOpen changed.
  void soundOpenChanged(bool open);
  // Playback stopped without a Stop: the window shows itself as after Stop.
  void stopped();
  // A preview plays: the window shows itself as after Start.
  void started();

 private:
  // Moving on after a title end or a title that cannot play (Transport.cpp).
  Advance AdvanceAndPlay();
  enum class TitleFailure { TryNext, GiveUp };
  TitleFailure TitleFailed(const std::string& textToShow);
  void GoOnAfterFailedTitle(const std::string& textToShow);
  void Report(Advance advance);
  void SetSoundOpen(bool open);
  void PlayPreview(const std::string& clip);
  // OpenSound for the part `span` of the file.
  bool OpenSoundOf(const std::string& file, TitleSpan span, int rowToSelect);

  platform::TComponent& owner_;
  HWND window_;
  TitleList& titles_;
  std::function<int()> volume_;
  // Titles that failed one after the other; a whole round of them stops
  // playback instead of trying on for ever.
  int failuresInARow_ = 0;
  // Loading the open title failed and said so already.
  bool loadFailureShown_ = false;
  // The part of CurrentFile the open title plays (OpenTitle); the whole
  // file for any other set-up.
  TitleSpan span_;
  // A transition preview plays in the current title's place from a file in
  // a temporary folder of its own; the title stood open before it.
  bool previewing_ = false;
  bool reopenAfterPreview_ = false;
  std::unique_ptr<QTemporaryDir> previewFolder_;
};

}  // namespace sonelka
