// The process may end in any state of a notification thread: waiting, or
// blocked in a step the main thread will never serve.
#include <cstdlib>

#include "SoundFixture.h"

namespace {

using namespace soundtest;

enum class WorkerState { Waiting, BlockedThenClosed, BlockedNotClosed };

[[noreturn]] void PlayAndExit(WorkerState state) {
  auto sync = std::make_shared<platform::TestSynchronizer>();
  platform::SetSynchronizer(sync);
  auto output = dsound::UseManualOutput();
  auto* owner = new platform::TComponent(nullptr);
  DirectSoundInitialize(owner);
  auto* buffer = new TDSoundStreamBuffer(owner);
  buffer->LoadFromStream(StreamOf(Wav(2, 16, 44100, Samples(352800))), kNotifyFlags);
  buffer->AddNotification(1000);
  buffer->SetOnNotify([](platform::TObject*) {});
  buffer->Play(DSBPLAY_LOOPING);
  sync->PumpUntilQuiet();
  if (state != WorkerState::Waiting) {
    output->Advance(1000);  // the worker hands a dispatch over and blocks
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sync->QueuedSteps() == 0) {
      if (std::chrono::steady_clock::now() > deadline) std::_Exit(4);
      std::this_thread::yield();
    }
  }
  if (state == WorkerState::BlockedThenClosed) {
    sync->Close();  // as the program does before it ends
    if (!platform::WaitForThreadsToEnd(std::chrono::seconds(30))) std::_Exit(3);
  }
  std::exit(0);
}

TEST(ProcessExit, EndsCleanlyWhateverTheWorkerIsDoing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (auto state :
       {WorkerState::Waiting, WorkerState::BlockedThenClosed, WorkerState::BlockedNotClosed}) {
    EXPECT_EXIT(PlayAndExit(state), ::testing::ExitedWithCode(0), "")
        << "state " << static_cast<int>(state);
  }
}

}  // namespace
