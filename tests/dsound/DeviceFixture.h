#pragma once
// A device on a fresh manual output, buffers that release themselves, and
// small helpers to fill buffers and read what the events saw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "dsound/DSound.h"
#include "dsound/Output.h"
#include "platform/Event.h"
#include "testsupport/DeviceFaults.h"

struct Releaser {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Releaser>;

inline WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

constexpr DWORD kPlayerFlags = 0x18180;  // volume, notify, global focus, position2

// How often the event was signalled since last asked (eventfd counts), and
// resets it, so a step that passes a position twice shows as 2.
inline std::uint64_t SignalCount(const HANDLE& event) {
  std::uint64_t count = 0;
  if (::read(event->Fd(), &count, sizeof count) != sizeof count) return 0;
  return count;
}

inline void Fill(IDirectSoundBuffer* buffer, const void* bytes, DWORD size) {
  void* a1 = nullptr;
  DWORD n1 = 0;
  ASSERT_EQ(buffer->Lock(0, 0, &a1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(n1, size);
  std::memcpy(a1, bytes, size);
  ASSERT_EQ(buffer->Unlock(a1, n1, nullptr, 0), DS_OK);
}
template <typename Sample>
inline void Fill(IDirectSoundBuffer* buffer, const std::vector<Sample>& samples) {
  Fill(buffer, samples.data(), static_cast<DWORD>(samples.size() * sizeof(Sample)));
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ClearFaults();
    output = dsound::UseManualOutput();
    IDirectSound* created = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &created, nullptr), DS_OK);
    ds.reset(created);
  }
  void TearDown() override { testsupport::ClearFaults(); }

  Ref<IDirectSoundBuffer> Make(const WAVEFORMATEX& format, DWORD bytes,
                               DWORD flags = kPlayerFlags) {
    WAVEFORMATEX copy = format;
    DSBUFFERDESC desc{20, flags, bytes, 0, &copy};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    return Ref<IDirectSoundBuffer>(buffer);
  }

  // One new event per offset, set on the buffer in this order.
  static std::vector<HANDLE> SetPositions(IDirectSoundBuffer* buffer,
                                          std::initializer_list<DWORD> offsets) {
    void* raw = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &raw), DS_OK);
    Ref<IDirectSoundNotify> notify(static_cast<IDirectSoundNotify*>(raw));
    std::vector<HANDLE> events;
    std::vector<DSBPOSITIONNOTIFY> positions;
    for (DWORD offset : offsets) {
      events.push_back(CreateEvent());
      positions.push_back({offset, events.back()});
    }
    EXPECT_EQ(
        notify->SetNotificationPositions(static_cast<DWORD>(positions.size()), positions.data()),
        DS_OK);
    return events;
  }

  static DWORD Cursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0xDEAD, write = 0xDEAD;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, write);
    return play;
  }
  static DWORD Status(IDirectSoundBuffer* buffer) {
    DWORD status = 0xDEAD;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }

  std::shared_ptr<dsound::ManualOutput> output;
  Ref<IDirectSound> ds;
};
