// The streaming buffer: its size, its refills, and whole titles played end
// to end on the manual output as the main window drives them.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "platform/Exception.h"

namespace {

using namespace soundtest;

constexpr DWORD kWindowFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                               DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

struct Title {
  std::string name;
  std::uint16_t channels;
  std::uint16_t bits;
  std::size_t dataBytes;
  std::size_t BlockAlign() const { return channels * bits / 8u; }
};

void PrintTo(const Title& title, std::ostream* os) { *os << title.name; }

class StreamBuffer : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(DirectSoundInitialize(owner.get()));
    buffer = new TDSoundStreamBuffer(owner.get());
  }

  void TearDown() override {
    EngineTest::TearDown();
    if (!path.empty()) std::remove(path.c_str());
  }

  // Loads the title from a file and sets the three notifications.
  void Open(const Title& title) {
    data = Samples(title.dataBytes);
    // One file per process: ctest runs the cases of a title side by side.
    path = ::testing::TempDir() + "sonelka_" + title.name + "_" + std::to_string(getpid()) + ".wav";
    const Bytes file = Wav(title.channels, title.bits, 44100, data);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    buffer->LoadFromFile(path, DSBCAPS_CTRLVOLUME | kWindowFlags);
    ASSERT_NE(buffer->BufferObject, nullptr);
    DSBCAPS caps{};
    caps.dwSize = 20;
    ASSERT_EQ(buffer->BufferObject->GetCaps(&caps), DS_OK);
    size = caps.dwBufferBytes;
    ASSERT_EQ(buffer->AddNotification(size / 2 - 1), 0);
    ASSERT_EQ(buffer->AddNotification(size - 1), 1);
    ASSERT_EQ(buffer->AddNotification(DSBPN_OFFSETSTOP), 2);
    buffer->SetOnNotify([this](platform::TObject*) {
      if (buffer->EventNo == 2) {
        stops.push_back(output->FramesMixed());
      } else {
        buffer->LoadNextChunk();
      }
    });
  }

  // Plays until the next stop notification; false when none came in time.
  bool PlayUntilStop(std::size_t slice, std::size_t boundFrames) {
    const std::size_t before = stops.size();
    for (std::size_t played = 0; stops.size() == before && played < boundFrames; played += slice) {
      Play(slice, slice);
    }
    return stops.size() > before;
  }

  DWORD Cursor() const {
    DWORD play = 0, write = 0;
    buffer->BufferObject->GetCurrentPosition(&play, &write);
    return play;
  }

  TDSoundStreamBuffer* buffer = nullptr;
  Bytes data;
  std::string path;
  DWORD size = 0;
  std::vector<std::size_t> stops;  // frames mixed when each stop arrived
};

TEST_F(StreamBuffer, BufferSizeFollowsBufferTimeAndTheData) {
  struct Case {
    DWORD avgBytes;
    std::int32_t bufferTime, dataSize;
    DWORD bytes;
    std::int32_t eofCount, bufferTimeAfter;
  };
  const Case cases[] = {
      {176400, 2000, 1764000, 352800, 0, 2000},  // 10 s: twice one second
      {176400, 300, 1764000, 88200, 0, 500},     // raised to the floor
      {176400, -7, 1764000, 88200, 0, 500},
      {176400, 2000, 176400, 176400, 1, 2000},  // 1 s: the whole title
      {176400, 2000, 352800, 352800, 0, 2000},  // exactly the time-based size
      {44100, 2000, 1000, 1000, 1, 2000},
      // The product wraps in 32 bits: 3528000000 reads as -766967296.
      {176400, 20000, 1764000, static_cast<DWORD>(-766967), 0, 20000},
  };
  for (const Case& c : cases) {
    buffer->WaveFile.Format.nAvgBytesPerSec = c.avgBytes;
    buffer->WaveFile.DataSize = c.dataSize;
    buffer->BufferTime = c.bufferTime;
    buffer->EofCount = 5;
    DSBUFFERDESC desc;
    buffer->FillBufferDesc(0x18180, desc);
    EXPECT_EQ(desc.dwBufferBytes, c.bytes) << c.bufferTime << " ms of " << c.dataSize;
    EXPECT_EQ(buffer->EofCount, c.eofCount);
    EXPECT_EQ(buffer->BufferTime, c.bufferTimeAfter);
    EXPECT_EQ(desc.dwSize, 20u);
    EXPECT_EQ(desc.dwFlags, 0x18180u);  // never static
    EXPECT_EQ(desc.lpwfxFormat, &buffer->WaveFile.Format);
  }
}

// Every data byte in order, then H - r bytes of silence, then the stop:
// r is what the first short refill found, H half the buffer.
class WholeTitle : public StreamBuffer,
                   public ::testing::WithParamInterface<std::tuple<Title, std::size_t>> {};

TEST_P(WholeTitle, PlaysEveryByteThenTheSilenceOfTheTimeline) {
  const auto& [title, slice] = GetParam();
  Open(title);
  const std::size_t half = size / 2;
  const std::size_t r = title.dataBytes > size ? (title.dataBytes - size) % half : 0;
  const std::size_t silenceFrames = (half - r) / title.BlockAlign();
  const std::size_t dataFrames = title.dataBytes / title.BlockAlign();

  buffer->Rewind();
  EXPECT_EQ(buffer->EofCount, 0);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  ASSERT_TRUE(PlayUntilStop(slice, dataFrames + size));
  EXPECT_FALSE(buffer->Playing());
  EXPECT_EQ(buffer->EofCount, 3);

  const std::size_t stopFrame = stops.back();
  EXPECT_GE(stopFrame, dataFrames + silenceFrames);
  EXPECT_LT(stopFrame, dataFrames + silenceFrames + slice);
  if (slice == 4410) {
    // The halves end exactly where a slice ends: the cursor then stands on
    // a half's first byte when the refill runs.
    EXPECT_EQ(stopFrame, dataFrames + silenceFrames);
  }

  const auto captured = output->TakeCaptured();
  const auto expected = AsOutput(data, title.channels, title.bits);
  ASSERT_GE(captured.size(), 2 * stopFrame);
  ASSERT_EQ(std::vector<std::int16_t>(captured.begin(), captured.begin() + expected.size()),
            expected);
  const std::vector<std::int16_t> silence(captured.begin() + expected.size(), captured.end());
  EXPECT_EQ(silence, std::vector<std::int16_t>(silence.size(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, WholeTitle,
    ::testing::Combine(::testing::Values(Title{"ten_seconds", 2, 16, 1764000},
                                         Title{"one_second", 2, 16, 176400},
                                         Title{"buffer_size", 2, 16, 352800},
                                         Title{"tail_of_0_6_s", 2, 16, 458640},
                                         Title{"eight_bit_mono", 1, 8, 143325}),
                       ::testing::Values(std::size_t{4410}, std::size_t{1000})),
    [](const auto& instance) {
      return std::get<0>(instance.param).name + "_slice_" +
             std::to_string(std::get<1>(instance.param));
    });

TEST_F(StreamBuffer, PauseAndResumeContinueAtTheSameByte) {
  Open({"pause", 2, 16, 529200});  // 3 s
  buffer->Rewind();
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  Play(46305, 4410);  // past the first refill
  const DWORD cursor = Cursor();
  const auto eofCount = buffer->EofCount;
  buffer->Stop();
  Settle();
  EXPECT_EQ(stops.size(), 1u);  // the pause's own stop notification
  Play(22050);                  // nothing moves while paused
  EXPECT_EQ(Cursor(), cursor);
  EXPECT_EQ(buffer->EofCount, eofCount);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  ASSERT_TRUE(PlayUntilStop(4410, 529200));

  auto captured = output->TakeCaptured();
  const auto paused = captured.begin() + 2 * 46305;
  EXPECT_EQ(std::vector<std::int16_t>(paused, paused + 2 * 22050),
            std::vector<std::int16_t>(2 * 22050, 0));
  captured.erase(paused, paused + 2 * 22050);
  const auto expected = AsOutput(data, 2, 16);
  EXPECT_EQ(std::vector<std::int16_t>(captured.begin(), captured.begin() + expected.size()),
            expected);
}

TEST_F(StreamBuffer, StopRewindAndPlayStartAgainAtTheFirstByte) {
  Open({"restart", 2, 16, 705600});  // 4 s
  buffer->Rewind();
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  Play(66150);
  // Rewinding a playing buffer stops it, which the handler hears as EventNo 2.
  buffer->Rewind();
  Settle();
  EXPECT_EQ(stops.size(), 1u);
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(buffer->EofCount, 0);
  output->TakeCaptured();
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  Play(88200);
  const auto expected = AsOutput(data, 2, 16);
  EXPECT_EQ(output->TakeCaptured(),
            std::vector<std::int16_t>(expected.begin(), expected.begin() + 2 * 88200));
}

TEST_F(StreamBuffer, RewindWithoutABufferObjectDoesNothing) {
  buffer->Rewind();
  EXPECT_EQ(buffer->BufferObject, nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(StreamBuffer, RefillFailuresRaiseWithTheirContext) {
  auto messageOf = [&] {
    try {
      buffer->LoadNextChunk();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("(no exception)");
  };
  EXPECT_EQ(messageOf(), "LoadNextChunk: BufferObject = nil or not playing");
  Open({"failures", 2, 16, 705600});
  struct Case {
    testsupport::Op op;
    HRESULT code;
    std::string message;
  };
  const std::string context = "TDSoundStreamBuffer.LoadNextChunk: ";
  const Case cases[] = {
      {testsupport::Op::GetCaps, DSERR_GENERIC, "LoadNextChunk: BufferObject = nil or not playing"},
      {testsupport::Op::Lock, DSERR_INVALIDCALL, context + DSoundErrorText(DSERR_INVALIDCALL)},
      {testsupport::Op::Unlock, DSERR_INVALIDPARAM, context + DSoundErrorText(DSERR_INVALIDPARAM)},
      // Without the cursor the refill could land in the half that plays.
      {testsupport::Op::GetCurrentPosition, DSERR_BUFFERLOST,
       context + DSoundErrorText(DSERR_BUFFERLOST)},
  };
  for (const Case& c : cases) {
    testsupport::InjectFault(c.op, c.code, 1);
    EXPECT_EQ(messageOf(), c.message);
  }
  EXPECT_EQ(messageOf(), "(no exception)");  // a stopped buffer may be refilled
}

// A rewind whose cursor stays put would start the title part-way through;
// one whose first half the device refused at Unlock would play silence.
TEST_F(StreamBuffer, ARewindThatCannotMoveTheCursorOrCommitTheDataRaises) {
  struct Case {
    testsupport::Op op;
    std::string message;
  };
  const Case cases[] = {
      {testsupport::Op::SetCurrentPosition,
       "TDSoundStreamBuffer.Rewind: " + DSoundErrorText(DSERR_GENERIC)},
      {testsupport::Op::Unlock,
       "TDSoundBuffer.LoadFromStream: Unlock: " + DSoundErrorText(DSERR_GENERIC)},
  };
  Open({"rewind", 2, 16, 705600});
  for (const Case& c : cases) {
    ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
    Play(22050);
    testsupport::InjectFault(c.op, DSERR_GENERIC, 1);
    try {
      buffer->Rewind();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_FALSE(buffer->Playing());
    buffer->Rewind();
    EXPECT_EQ(Cursor(), 0u);
  }
}

// How many of this process's descriptors are open on the file.
std::size_t DescriptorsOn(const std::string& file) {
  std::size_t n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      char target[4096];
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      if (length > 0 && std::string(target, length) == file) ++n;
    }
    closedir(dir);
  }
  return n;
}

TEST_F(StreamBuffer, TheFileStaysOpenUntilTheBufferGoes) {
  Open({"kept_open", 2, 16, 705600});
  EXPECT_EQ(DescriptorsOn(path), 1u);
  buffer->Rewind();  // the refills still read from it
  EXPECT_EQ(DescriptorsOn(path), 1u);
  delete buffer;
  EXPECT_EQ(DescriptorsOn(path), 0u);
}

}  // namespace
