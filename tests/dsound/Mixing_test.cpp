// What reaches the output: bit-exact pass-through, volume, conversion of
// other formats and rates, and the sum of several buffers.
#include <cmath>
#include <cstdlib>

#include "DeviceFixture.h"

namespace {

using MixingTest = DeviceTest;

// The start value is fixed, so each run gets the same samples. The two ends of the 16-bit range
// are written over the first two, so the size must be at least 2.
std::vector<std::int16_t> Pattern(std::size_t samples) {
  std::vector<std::int16_t> v(samples);
  std::uint32_t x = 12345;
  for (auto& s : v) {
    x = x * 1103515245u + 12345u;
    s = static_cast<std::int16_t>(x >> 16);
  }
  v[0] = -32768;
  v[1] = 32767;
  return v;
}

TEST_F(MixingTest, FullVolumePassesSamplesBitExactAndMinus20DbIsATenth) {
  // 4410 stereo frames are exactly one pass, so the second Advance starts at frame 0 again and
  // quiet[i] lines up with samples[i].
  auto samples = Pattern(2 * 4410);
  auto buffer = Make(Pcm(2, 16, 44100), static_cast<DWORD>(samples.size() * 2));
  Fill(buffer.get(), samples);
  ASSERT_EQ(buffer->SetVolume(0), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(4410);
  EXPECT_EQ(output->TakeCaptured(), samples);

  // Volume counts hundredths of a decibel: -2000 is -20 dB, a factor of 10^(-20/20) = 0.1. The
  // tolerance of 1 leaves the rounding open.
  ASSERT_EQ(buffer->SetVolume(-2000), DS_OK);
  output->Advance(4410);
  auto quiet = output->TakeCaptured();
  ASSERT_EQ(quiet.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_NEAR(quiet[i], samples[i] * 0.1, 1.0) << i;
  }
}

// Each byte becomes (byte - 128) * 256 on both channels: 255 gives 127 * 256 = 32512 and 64 gives
// -16384.
TEST_F(MixingTest, EightBitUnsignedMonoBecomesSixteenBitStereo) {
  std::vector<std::uint8_t> bytes{0, 128, 255, 64};
  auto buffer = Make(Pcm(1, 8, 44100), 4);
  Fill(buffer.get(), bytes);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  output->Advance(4);
  std::vector<std::int16_t> expected{-32768, -32768, 0, 0, 32512, 32512, -16384, -16384};
  EXPECT_EQ(output->TakeCaptured(), expected);
}

TEST_F(MixingTest, HalfRateIsInterpolatedLinearly) {
  // 22050 Hz mono ramp 0, 100, 200, ...: every other output frame lies halfway.
  std::vector<std::int16_t> ramp(100);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(100 * i);
  auto buffer = Make(Pcm(1, 16, 22050), 200);
  Fill(buffer.get(), ramp);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Stops at output frame 197, source position 98.5, halfway between 9800 and 9900: 9850 = 50 *
  // 197. Frame 199 would need a source frame after the last one.
  output->Advance(198);
  auto captured = output->TakeCaptured();
  for (std::size_t k = 0; k < 198; ++k) {
    ASSERT_EQ(captured[2 * k], static_cast<std::int16_t>(50 * k)) << k;
    ASSERT_EQ(captured[2 * k + 1], captured[2 * k]);
  }
}

TEST_F(MixingTest, A48kHzSecondLastsOneSecondAtTheOutputRate) {
  std::vector<std::int16_t> tone(2 * 48000, 1000);
  auto buffer = Make(Pcm(2, 16, 48000), static_cast<DWORD>(tone.size() * 2));
  Fill(buffer.get(), tone);
  auto events = SetPositions(buffer.get(), {DSBPN_OFFSETSTOP});
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // 48000 source frames last 44100 output frames, so this runs well past the end and leaves a
  // silent tail to check. The count of heard frames may be off by one where the rate conversion
  // rounds.
  output->Advance(50000);
  EXPECT_EQ(SignalCount(events[0]), 1u);
  auto captured = output->TakeCaptured();
  std::size_t heard = 0;
  while (heard < 50000 && captured[2 * heard] == 1000) ++heard;
  EXPECT_NEAR(static_cast<double>(heard), 44100.0, 1.0);
  for (std::size_t k = heard; k < 50000; ++k) ASSERT_EQ(captured[2 * k], 0) << k;
}

// The sum has to be formed wider than 16 bits and clipped afterwards: 20000 + 20000 = 40000
// becomes 32767, where wrapping would give -25536.
TEST_F(MixingTest, PlayingBuffersAreSummedAndClipped) {
  struct Case {
    std::int16_t a, b, sum;
  } cases[] = {{1000, -300, 700}, {20000, 20000, 32767}, {-20000, -20000, -32768}};
  for (const auto& c : cases) {
    // Both buffers hold 4 frames, 8 bytes in mono and 16 in stereo, so 6 output frames also cover
    // the wrap. They are released at the end of each round, so the next case hears just its own
    // pair.
    auto first = Make(Pcm(1, 16, 44100), 8);
    auto second = Make(Pcm(2, 16, 44100), 16);
    Fill(first.get(), std::vector<std::int16_t>(4, c.a));
    Fill(second.get(), std::vector<std::int16_t>(8, c.b));
    ASSERT_EQ(first->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(second->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    output->Advance(6);
    EXPECT_EQ(output->TakeCaptured(), std::vector<std::int16_t>(12, c.sum)) << c.a << "+" << c.b;
  }
}

}  // namespace
