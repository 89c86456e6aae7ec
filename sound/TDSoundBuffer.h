#pragma once
// A sound buffer component: one DirectSound secondary buffer, loaded from a
// WAV stream, with a list of position notifications. The notification
// thread waits on their events while the buffer plays with a handler and
// calls OnNotify in the main thread, EventNo telling which one fired.
// Main thread only; the thread reads Playing, OnNotify and Notifications and
// writes EventNo inside its synchronized steps.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsound/DSound.h"
#include "platform/Component.h"
#include "platform/Stream.h"
#include "wave/DXWaveUtils.h"

// One position notification, laid out as DSBPOSITIONNOTIFY. The entry owns
// its auto-reset event.
struct TNotificationEntry {
  DWORD Position;  // byte offset, or DSBPN_OFFSETSTOP
  HANDLE Event;
};

class TDSoundBuffer : public platform::TComponent {
 public:
  // Registers with the device through the owner's insert notice.
  explicit TDSoundBuffer(platform::TComponent* owner);
  ~TDSoundBuffer() override;

  // Index of the new entry, or -1 when the buffer has no notification
  // interface (shown in a message box).
  std::int32_t AddNotification(DWORD position);
  void DeleteNotification(std::int32_t index);  // out of range: no effect
  void ClearNotification();                     // keeps OnNotify

  void SetOnNotify(platform::TNotifyEvent handler);
  const platform::TNotifyEvent& OnNotify() const { return onNotify_; }
  void SetPlaying(bool value);
  bool Playing() const { return playing_; }

  HRESULT Play(DWORD flags);  // a failed play raises nothing
  void Stop();
  // A quiet Stop (stop entry last, handler assigned) owes the handler its
  // stop notification; the thread keeps waiting on the buffer until it has
  // delivered it, even when it never saw the buffer playing.
  bool StopNotificationOwed() const { return stopOwed_; }
  // The thread's dispatch of entry `index`: the stop entry pays the debt.
  void NotificationDelivered(std::int32_t index);

  // Takes the stream; returns quietly when it is no usable WAV file.
  void LoadFromStream(std::unique_ptr<platform::TStream> stream, DWORD flags);
  virtual void LoadFromFile(const std::string& fileName, DWORD flags);
  virtual void FillBufferDesc(DWORD flags, DSBUFFERDESC& desc);
  void LoadBufferData();  // fills the whole buffer from the wave file
  HRESULT ApplyNotificationPositions();

  // The description of the buffer points at WaveFile.Format, so the record
  // stays in place for the object's life.
  TWaveFile WaveFile;
  std::int32_t EventNo = 0;  // written by the thread's dispatch
  std::vector<std::unique_ptr<TNotificationEntry>> Notifications;
  platform::TNotifyEvent OnRestore;
  IDirectSoundNotify* NotifyObject = nullptr;  // one reference held, or null
  IDirectSoundBuffer* BufferObject = nullptr;  // one reference held, or null

 private:
  void StopAndApply(bool wasPlaying, DWORD& status);
  void RestartIfPlaying(bool wasPlaying, DWORD status);
  void ReleaseBufferObject();

  bool playing_ = false;
  bool stopOwed_ = false;
  platform::TNotifyEvent onNotify_;
};

// Raises Exception("<context>: <error text>") when result is a failure.
void CheckDSResult(const std::string& context, HRESULT result);
