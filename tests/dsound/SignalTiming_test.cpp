// Where an output that hears in steps must end a step for the next event to
// come on time: the frames a voice predicts are exactly those after which
// hearing signals, whatever the rate, the cursor and the kind of play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "dsound/detail/Voice.h"
#include "platform/Event.h"

namespace {

using dsound::detail::kNoSignal;
using dsound::detail::Notification;
using dsound::detail::Voice;

constexpr DWORD kBytes = 4000;  // 1000 frames of 16-bit stereo

std::uint64_t Signalled(const std::vector<HANDLE>& events) {
  std::uint64_t total = 0;
  for (const HANDLE& event : events) {
    std::uint64_t count = 0;
    if (::read(event->Fd(), &count, sizeof count) == sizeof count) total += count;
  }
  return total;
}

struct Positions {
  const char* name;
  std::vector<DWORD> offsets;  // sorted, stop last
};

TEST(SignalTimingTest, APredictedStepEndsExactlyWhereTheNextEventIsSignalled) {
  const std::vector<Positions> lists = {
      {"streaming halves", {kBytes / 2 - 1, kBytes - 1, DSBPN_OFFSETSTOP}},
      {"one position, met again after the wrap", {kBytes / 2 - 1}},
      {"stop only", {DSBPN_OFFSETSTOP}},
  };
  for (const DWORD rate : {8000u, 22050u, 44100u, 48000u}) {
    for (const bool looping : {false, true}) {
      for (const DWORD startFrame : {0u, 1u, 499u, 500u, 998u}) {
        for (const Positions& list : lists) {
          SCOPED_TRACE(testing::Message() << rate << " Hz, " << (looping ? "looping" : "one-shot")
                                          << ", from frame " << startFrame << ", " << list.name);
          const auto align = WORD{4};
          const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, rate, rate * align, align, 16, 0};
          Voice voice(format, kBytes);
          std::vector<HANDLE> events;
          std::vector<Notification> notifications;
          for (DWORD offset : list.offsets) {
            events.push_back(CreateEvent());
            notifications.push_back({offset, events.back()});
          }
          voice.SwapNotificationsLocked(notifications);
          voice.SetCursorLocked(startFrame * align);
          voice.PlayLocked(looping);
          std::vector<std::int32_t> scratch(2 * 30000);
          voice.MixLocked(scratch.data(), 30000, 0);  // several passes queued

          int met = 0;
          for (; met < 4; ++met) {
            const std::size_t frames = voice.FramesToSignalLocked();
            if (frames == kNoSignal) break;
            ASSERT_GT(frames, 0u);
            voice.HearLocked(frames - 1);
            ASSERT_EQ(Signalled(events), 0u) << "early, event " << met;
            voice.HearLocked(1);
            ASSERT_GT(Signalled(events), 0u) << "late, event " << met;
          }
          // A looping play with a position goes on signalling for ever;
          // where none is predicted, none comes.
          const bool positions = list.offsets.front() != DSBPN_OFFSETSTOP;
          if (looping && positions) {
            EXPECT_EQ(met, 4);
          } else {
            voice.HearLocked(30000);
            EXPECT_EQ(Signalled(events), 0u) << "an event that was not predicted";
          }
        }
      }
    }
  }
}

}  // namespace
