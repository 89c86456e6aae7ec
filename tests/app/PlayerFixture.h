#pragma once
// The window playing titles on the manual output: the test drives the mixer
// clock, serves the notification threads' steps through the test
// synchronizer, and reads back what was mixed.
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TitleSamples.h"
#include "WindowFixture.h"
#include "dsound/Output.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "sound/TDSoundStreamBuffer.h"
#include "testsupport/DeviceFaults.h"
#include "testsupport/TestSynchronizer.h"

namespace player {

class PlayerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sync_ = std::make_shared<platform::TestSynchronizer>();
    formerSync_ = platform::SetSynchronizer(sync_);
    output_ = dsound::UseManualOutput();
    MakeFolder("music");
    StartDir = StdPath("music");
  }

  void TearDown() override {
    WindowTest::TearDown();  // the window frees its sound set-up
    testsupport::ClearFaults();
    EXPECT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle";
    EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)))
        << "a notification thread did not end";
    sync_->Close();
    platform::SetSynchronizer(formerSync_);
    dsound::UseSdlOutput();
  }

  // Writes music/<name> with `seconds` of the title's own samples.
  void MakeTitle(const std::string& name, double seconds) {
    const int id = static_cast<int>(titles_.size()) + 1;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    titles_[name] = {id, frames};
    WriteMusic(name, WavOf(TitleSamples(id, frames)));
  }
  void WriteMusic(const std::string& name, const std::string& bytes) {
    std::ofstream(StdPath("music/" + QString::fromStdString(name)), std::ios::binary) << bytes;
  }
  // The whole title as a piece, or its frames from `first` on, or `frames`
  // of them.
  Piece Whole(const std::string& name) const {
    const auto& [id, frames] = titles_.at(name);
    return {id, 0, frames, 0};
  }
  Piece Part(const std::string& name, std::size_t first, std::size_t frames) const {
    return {titles_.at(name).first, first, frames, 0};
  }
  int Id(const std::string& name) const { return titles_.at(name).first; }

  // Opens the window on the music folder (after the files are written).
  TForm1& OpenPlayer() { return Open(); }

  // Selects the file in the file list and presses ">>", as a user would.
  void Add(const std::string& name) {
    TFileListBox* files = form_->FileListBox1;
    files->SetDirectory(files->Directory());  // files written after the window opened
    const auto found = files->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    files->setCurrentItem(found.front());
    form_->AddButton->click();
  }
  // Opens the window, adds the titles in this order and presses Start.
  TForm1& StartList(std::initializer_list<const char*> names) {
    TForm1& form = OpenPlayer();
    for (const char* name : names) Add(name);
    Press(form.StartButton);
    return form;
  }

  void Press(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }

  // Runs the output clock in slices of 0.1 s and serves what each slice
  // causes before the next, as the real output's pace allows.
  void Play(double seconds) {
    auto frames = static_cast<std::size_t>(seconds * kRate);
    while (frames > 0) {
      const std::size_t slice = std::min<std::size_t>(frames, kRate / 10);
      output_->Advance(slice);
      frames -= slice;
      Settle();
    }
  }
  void Settle() { ASSERT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle"; }

  // Everything mixed since the last call, as pieces of titles.
  std::vector<Piece> Heard() { return Pieces(output_->TakeCaptured()); }

  bool Playing() const {
    return IsTrue(form_->SoundOpen) && form_->StreamBuffer && form_->StreamBuffer->Playing();
  }

  std::shared_ptr<platform::TestSynchronizer> sync_;
  std::shared_ptr<dsound::ManualOutput> output_;

 private:
  std::shared_ptr<platform::Synchronizer> formerSync_;
  std::map<std::string, std::pair<int, std::size_t>> titles_;  // id, frames
};

}  // namespace player
