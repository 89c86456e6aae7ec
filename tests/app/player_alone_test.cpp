// The player without a window: a list of paths stands in for the playlist,
// a bare component owns the device, and the manual output plays whole
// titles in milliseconds. What the window shows comes only from the
// player's signals, counted here.
#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TitleSamples.h"
#include "app/Player.h"
#include "dsound/Output.h"
#include "platform/MessageHook.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestSynchronizer.h"

using namespace player;

namespace {

std::string GoneText(const std::string& path) {
  return "Datei " + path + " kann nicht geöffnet werden: " + std::strerror(ENOENT);
}

// The playlist as paths; every selection the player makes is kept.
class PathList final : public sonelka::TitleList {
 public:
  int Count() const override { return static_cast<int>(paths.size()); }
  std::string PathAt(int row) const override { return paths.at(static_cast<std::size_t>(row)); }
  int Selected() const override { return selected; }
  void Select(int row) override {
    selected = row;
    selections.push_back(row);
  }

  std::vector<std::string> paths;
  int selected = -1;
  std::vector<int> selections;
};

class PlayerAloneTest : public testing::Test {
 protected:
  void SetUp() override {
    formerHandler_ =
        platform::SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    sync_ = std::make_shared<platform::TestSynchronizer>();
    formerSync_ = platform::SetSynchronizer(sync_);
    output_ = dsound::UseManualOutput();
    // The preview writes its clip below TMPDIR; the test's folder shows it is gone.
    formerTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(folder_.Path()));
    // Any identity will do for the cooperative level; the device needs one.
    player_ = std::make_unique<sonelka::Player>(owner_, &owner_, titles_, [] { return 0; });
    QObject::connect(player_.get(), &sonelka::Player::stopped, [this] { ++stops_; });
    QObject::connect(player_.get(), &sonelka::Player::started, [this] { ++starts_; });
  }

  void TearDown() override {
    player_.reset();  // frees a set-up still standing
    EXPECT_EQ(DSoundComponent, nullptr);
    EXPECT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle";
    EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)))
        << "a notification thread did not end";
    sync_->Close();
    platform::SetSynchronizer(formerSync_);
    dsound::UseSdlOutput();
    qputenv("TMPDIR", formerTmp_);
    platform::SetMessageHandler(formerHandler_);
  }

  // A title of `seconds` whose samples name it (id), added to the list.
  void AddTitle(int id, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    AddFile(WavOf(TitleSamples(id, frames)));
  }
  void AddFile(const std::string& bytes) {
    const std::string path = folder_.Path() + "/" + std::to_string(titles_.Count()) + ".wav";
    std::ofstream(path, std::ios::binary) << bytes;
    titles_.paths.push_back(path);
  }

  // Runs the output in slices of 0.1 s, serving each slice's notifications.
  void Play(double seconds) {
    auto frames = static_cast<std::size_t>(seconds * kRate);
    while (frames > 0) {
      const std::size_t slice = std::min<std::size_t>(frames, kRate / 10);
      output_->Advance(slice);
      frames -= slice;
      ASSERT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle";
    }
  }
  // Plays on until `done` holds, at most `seconds`; whether it came to hold.
  bool PlayUntil(const std::function<bool()>& done, double seconds) {
    for (double played = 0; played < seconds && !done(); played += 0.1) {
      output_->Advance(kRate / 10);
      if (!sync_->PumpUntilQuiet()) return false;
    }
    return done();
  }
  // The ids of the titles heard since the last call, in order.
  std::vector<int> HeardIds() {
    std::vector<int> ids;
    for (const Piece& piece : Pieces(output_->TakeCaptured())) ids.push_back(piece.id);
    return ids;
  }
  bool FolderHoldsOnlyTitles() const {
    return QDir(QString::fromStdString(folder_.Path()))
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               .size() == titles_.Count();
  }

  testsupport::TempFolder folder_{"sonelka-player"};
  platform::TComponent owner_{nullptr};
  PathList titles_;
  std::unique_ptr<sonelka::Player> player_;
  std::vector<std::string> messages_;
  int stops_ = 0;
  int starts_ = 0;

 private:
  std::shared_ptr<platform::TestSynchronizer> sync_;
  std::shared_ptr<platform::Synchronizer> formerSync_;
  std::shared_ptr<dsound::ManualOutput> output_;
  platform::MessageHandler formerHandler_;
  QByteArray formerTmp_;
};

TEST_F(PlayerAloneTest, TitleEndsMoveOnAndTheLastStartsOverAtTheFirst) {
  AddTitle(1, 0.5);
  AddTitle(2, 0.3);
  player_->Start();
  ASSERT_TRUE(player_->Playing());
  ASSERT_TRUE(PlayUntil([this] { return titles_.selections.size() == 3; }, 10.0));
  EXPECT_EQ(titles_.selections, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(HeardIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(player_->CurrentIndex, 0);
  EXPECT_TRUE(player_->Playing());
  EXPECT_EQ(stops_, 0);
  EXPECT_EQ(messages_, std::vector<std::string>{});
}

TEST_F(PlayerAloneTest, TitlesThatCannotPlayArePassedOverUntilAWholeRoundFailed) {
  const std::string noObject = "TDSoundBuffer.Play: BufferObject = nil";
  AddTitle(1, 0.5);
  AddFile("no wave");
  AddTitle(2, 0.3);
  const std::string first = titles_.paths[0];
  const std::string last = titles_.paths[2];
  player_->Start();
  Play(0.1);
  std::remove(first.c_str());  // it plays on from its open file
  ASSERT_TRUE(PlayUntil([this] { return player_->CurrentIndex == 2; }, 10.0));
  EXPECT_TRUE(player_->Playing());
  EXPECT_EQ(messages_, std::vector<std::string>{noObject});
  EXPECT_EQ(stops_, 0);

  // The last title plays on from its open file too; after it, nothing can
  // play any more: one round of messages, and the window is told once.
  std::remove(last.c_str());
  Play(3.0);
  EXPECT_EQ(HeardIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(messages_,
            (std::vector<std::string>{noObject, GoneText(first), noObject, GoneText(last)}));
  EXPECT_FALSE(IsTrue(player_->SoundOpen));
  EXPECT_EQ(DSoundComponent, nullptr);
  EXPECT_EQ(stops_, 1);
  Play(2.0);
  EXPECT_EQ(messages_.size(), 4u) << "the player kept trying";
}

TEST_F(PlayerAloneTest, APreviewPlaysTheTransitionThenReopensTheTitleThatStoodOpen) {
  AddTitle(1, 1.0);
  AddTitle(2, 1.0);
  player_->OpenTitle();
  titles_.Select(-1);  // the user's selection, which the preview keeps
  player_->PreviewTransition(1, 0);
  EXPECT_TRUE(player_->Previewing());
  EXPECT_TRUE(player_->Playing());
  EXPECT_EQ(starts_, 1);
  ASSERT_TRUE(PlayUntil([this] { return !player_->Previewing(); }, 10.0));
  EXPECT_EQ(HeardIds(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(IsTrue(player_->SoundOpen)) << "the title that stood open was not reopened";
  EXPECT_FALSE(player_->Playing());
  EXPECT_EQ(player_->CurrentFile, titles_.paths[0]);
  EXPECT_EQ(player_->CurrentIndex, 0);
  EXPECT_EQ(titles_.selected, -1);
  EXPECT_EQ(stops_, 2);  // the Stop it starts with, and its end
  EXPECT_TRUE(FolderHoldsOnlyTitles()) << "the clip was left behind";
  EXPECT_EQ(messages_, std::vector<std::string>{});
}

}  // namespace
