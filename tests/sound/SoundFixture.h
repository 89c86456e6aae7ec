#pragma once
// The engine on the manual output: the test drives the mixer clock, pumps
// the synchronized steps, and records every message box.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsound/Output.h"
#include "platform/Component.h"
#include "platform/MessageHook.h"
#include "platform/Stream.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "sound/TDSoundBuffer.h"
#include "sound/TDSoundStreamBuffer.h"
#include "sound/TDSoundThread.h"
#include "testsupport/DeviceFaults.h"
#include "testsupport/TestSynchronizer.h"

namespace soundtest {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Sample bytes that differ from one to the next, so a misplaced byte shows.
inline Bytes Samples(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
  return out;
}

// A PCM WAV file around the given sample bytes; declaredSize lets the data
// chunk claim more than it holds.
inline Bytes Wav(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate, const Bytes& data,
                 std::int64_t declaredSize = -1) {
  const std::uint32_t align = channels * bits / 8;
  const auto size = static_cast<std::uint32_t>(declaredSize < 0 ? data.size() : declaredSize);
  Bytes out{'R', 'I', 'F', 'F'};
  PutU32(out, static_cast<std::uint32_t>(36 + data.size()));  // the true length
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * align);
  PutU16(out, align);
  PutU16(out, bits);
  for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, size);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline std::unique_ptr<platform::TStream> StreamOf(const Bytes& bytes) {
  return std::make_unique<platform::TMemoryStream>(bytes);
}

// What the 16-bit stereo output holds for the given title bytes.
inline std::vector<std::int16_t> AsOutput(const Bytes& data, std::uint16_t channels,
                                          std::uint16_t bits) {
  std::vector<std::int16_t> out;
  const std::size_t bytesPerSample = bits / 8;
  const std::size_t frameBytes = bytesPerSample * channels;
  for (std::size_t f = 0; f + frameBytes <= data.size(); f += frameBytes) {
    std::int16_t sample[2];
    for (std::size_t c = 0; c < channels; ++c) {
      const std::uint8_t* p = &data[f + c * bytesPerSample];
      sample[c] = bits == 8 ? static_cast<std::int16_t>((p[0] - 128) * 256)
                            : static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
    out.push_back(sample[0]);
    out.push_back(channels == 2 ? sample[1] : sample[0]);
  }
  return out;
}

constexpr DWORD kNotifyFlags = DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sync = std::make_shared<platform::TestSynchronizer>();
    previousSync = platform::SetSynchronizer(sync);
    output = dsound::UseManualOutput();
    previousHandler =
        platform::SetMessageHandler([this](const std::string& text) { messages.push_back(text); });
    owner = std::make_unique<platform::TComponent>(nullptr);
  }

  void TearDown() override {
    DirectSoundFinalize();
    owner.reset();
    testsupport::ClearFaults();
    OnMaxEventsExceeded = nullptr;
    Settle();  // steps handed over before the end do nothing now
    EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)))
        << "a notification thread did not end";
    sync->Close();
    platform::SetSynchronizer(previousSync);
    platform::SetMessageHandler(previousHandler);
  }

  void Settle() { ASSERT_TRUE(sync->PumpUntilQuiet()) << "the engine did not settle"; }

  std::shared_ptr<TDSoundThread> Thread() const {
    return DSoundComponent ? DSoundComponent->Thread.lock() : nullptr;
  }

  std::size_t WaitListSize() const {
    auto thread = Thread();
    return thread ? thread->Handles.size() : 0;
  }

  // Runs the mixer and serves the steps this causes, a slice at a time.
  void Play(std::size_t frames, std::size_t slice = 4410) {
    while (frames > 0) {
      const std::size_t n = std::min(frames, slice);
      output->Advance(n);
      frames -= n;
      Settle();
    }
  }

  std::shared_ptr<platform::TestSynchronizer> sync;
  std::shared_ptr<platform::Synchronizer> previousSync;
  std::shared_ptr<dsound::ManualOutput> output;
  platform::MessageHandler previousHandler;
  std::vector<std::string> messages;
  std::unique_ptr<platform::TComponent> owner;
};

}  // namespace soundtest
