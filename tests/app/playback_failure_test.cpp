// Failures of the sound set-up, of loading a title and of refilling it: each
// is shown with its own text, and the player goes on.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#include "PlayerFixture.h"

using namespace player;

using Messages = std::vector<std::string>;

namespace {

// The expected text for a file that is not there. strerror supplies the reason, so the comparison
// does not depend on how the C library words ENOENT.
std::string CannotOpen(const std::string& path) {
  return "Datei " + path + " kann nicht geöffnet werden: " + std::strerror(ENOENT);
}

}  // namespace

// Two starts without an output must each undo their set-up, so that the second fails with the same
// message as the first. The same window then plays the title once an output exists again.
TEST_F(PlayerTest, WithoutASoundDeviceEachStartShowsOneMessageAndNothingIsLeftBehind) {
  MakeTitle("a.wav", 0.3);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  dsound::UseNoOutput();
  for (int attempt = 0; attempt < 2; ++attempt) {
    form.FileListBox1DblClick(form.StartButton);
    EXPECT_EQ(DSoundComponent, nullptr) << "a failed set-up keeps its device";
    EXPECT_FALSE(IsTrue(form.SoundOpen));
    EXPECT_FALSE(form.VolumeBar->isEnabled());
  }
  // Two equal texts, one for each attempt: a second message from either start would make the list
  // longer and fail here.
  EXPECT_EQ(messages_, Messages(2, "Fehler beim Anlegen des DirectSound-Objekts."));
  output_ = dsound::UseManualOutput();
  form.FileListBox1DblClick(form.StartButton);
  Play(0.5);
  EXPECT_EQ(Heard(), std::vector<Piece>{Whole("a.wav")});
}

// The sound server dies mid-title (the device stops the buffer by itself):
// the window says so once for that title, as for a title that fails, and
// the next title plays on a device made afresh.
TEST_F(PlayerTest, ASoundOutputThatGoesAwayMidTitleIsShownAndTheNextTitlePlays) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 0.3);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  Add("b.wav");
  form.FileListBox1DblClick(form.StartButton);
  Play(0.5);
  output_->Lose();
  Play(1.0);
  EXPECT_EQ(messages_, Messages{"Die Tonausgabe ist nicht mehr verfügbar."});
  const std::vector<Piece> heard = Heard();
  // At least two, not exactly two: b.wav lasts 0.3 s of the 1.0 s played after the loss, so the
  // list may already have gone on to a further title.
  ASSERT_GE(heard.size(), 2u);
  // Half a second was played before the loss, so the piece ends after kRate / 2 frames and nothing
  // more of a.wav follows it.
  EXPECT_EQ(heard[0], Part("a.wav", 0, kRate / 2));
  EXPECT_EQ(heard[1].id, Id("b.wav"));
  EXPECT_EQ(heard[1].first, 0u);
  EXPECT_EQ(heard[1].frames, Whole("b.wav").frames);
  EXPECT_TRUE(Playing());
}

TEST_F(PlayerTest, ARefusedSetUpStepIsShownAndOnlyTheCooperativeLevelStopsTheTitle) {
  MakeTitle("a.wav", 0.3);
  // One refused step: the call that fails, its code, the one message it must give, and whether the
  // title plays in spite of it.
  struct Case {
    testsupport::Op op;
    HRESULT code;
    std::string message;
    bool plays;
  };
  const Case cases[] = {
      {testsupport::Op::SetCooperativeLevel, DSERR_INVALIDPARAM,
       "Setzen der Kooperationsebene: " + DSoundErrorText(DSERR_INVALIDPARAM), false},
      {testsupport::Op::SetFormat, DSERR_BADFORMAT,
       "Primäres Format setzen (unkritisch): " + DSoundErrorText(DSERR_BADFORMAT), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages_.clear();
    TForm1& form = OpenPlayer();
    Add("a.wav");
    // The fault strikes once. In the case that stops the title, the second Start below therefore
    // gets through without another message.
    testsupport::InjectFault(c.op, c.code, 1);
    form.FileListBox1DblClick(form.StartButton);
    EXPECT_EQ(messages_, Messages{c.message});
    EXPECT_EQ(IsTrue(form.SoundOpen), c.plays);
    EXPECT_EQ(DSoundComponent != nullptr, c.plays);
    // Half a second covers the 0.3 s title but not yet an audible repeat of the one-entry list, so
    // exactly one whole piece is expected in both cases.
    Play(0.5);
    if (!c.plays) {  // the next Start makes a new set-up
      form.FileListBox1DblClick(form.StartButton);
      Play(0.5);
    }
    EXPECT_EQ(Heard(), std::vector<Piece>{Whole("a.wav")});
    EXPECT_EQ(messages_.size(), 1u);
    testsupport::ClearFaults();
    form_.reset();
  }
}

// A failure in the middle of the set-up that is not the engine's own kind
// (no memory, no descriptors for an event): here the box of the harmless
// format message cannot be shown. The set-up is undone whole, the failure
// is shown, and the next Start finds the device free.
TEST_F(PlayerTest, ASetUpThatFailsWithAnyExceptionIsUndoneWhole) {
  MakeTitle("a.wav", 0.3);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  struct Failure {
    const char* what;
    std::function<void()> raise;
  };
  const Failure failures[] = {
      {"std::bad_alloc", [] { throw std::bad_alloc(); }},
      {"std::system_error",
       [] { throw std::system_error(EMFILE, std::generic_category(), "eventfd"); }},
      {"an unknown exception", [] { throw 42; }},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    messages_.clear();
    // Throws out of the message box while the set-up is still running, and before the text is
    // recorded. The format message thus never reaches messages_, and the one entry found there is
    // the report of the exception.
    platform::SetMessageHandler([&](const std::string& text) {
      if (text.rfind("Primäres Format", 0) == 0) failure.raise();
      messages_.push_back(text);
    });
    // The refused format is harmless in itself; it only serves to bring up the message box in the
    // middle of the set-up.
    testsupport::InjectFault(testsupport::Op::SetFormat, DSERR_BADFORMAT, 1);
    form.StartButton->click();  // its handler entry shows what was raised
    EXPECT_EQ(DSoundComponent, nullptr) << "the half-made set-up keeps its device";
    EXPECT_FALSE(IsTrue(form.SoundOpen));
    ASSERT_EQ(messages_.size(), 1u) << "the failure is shown";
    // This text would mean that the start met a device left over from the round before, and not
    // the exception raised in this one.
    EXPECT_NE(messages_[0], "Nur eine DSound-Komponente möglich!");
    testsupport::ClearFaults();
  }
  // The handler set in the loop refers to the loop's own variables, so it is replaced before
  // another message can come.
  platform::SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
  messages_.clear();
  form.StartButton->click();
  Play(0.5);
  EXPECT_EQ(messages_, Messages{});
  EXPECT_EQ(Heard(), std::vector<Piece>{Whole("a.wav")});
}

TEST_F(PlayerTest, ATitleThatCannotBeLoadedIsShownAtStartAndTheButtonsStay) {
  MakeTitle("gone.wav", 0.3);
  WriteMusic("text.wav", "This is not a wave file.\n");
  const std::string gonePath = StdPath("music/gone.wav");
  struct Case {
    const char* file;
    Messages messages;
  };
  // A missing file gives two messages, one for opening it and one for playing without a buffer
  // object. A file that opens but holds no wave data gives only the second.
  const Case cases[] = {
      {"gone.wav", {CannotOpen(gonePath), "TDSoundBuffer.Play: BufferObject = nil"}},
      {"text.wav", {"TDSoundBuffer.Play: BufferObject = nil"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    messages_.clear();
    TForm1& form = OpenPlayer();
    Add(c.file);
    // Removed only after Add, so that the entry is in the list while its file is gone. In the
    // second round the file is already missing and the failed removal does not matter.
    std::remove(gonePath.c_str());
    Press(form.StartButton);
    EXPECT_EQ(messages_, c.messages);
    // The rest of the Start handler did not run.
    EXPECT_TRUE(form.StartButton->isEnabled());
    EXPECT_FALSE(form.StopButton->isEnabled());
    EXPECT_TRUE(form.StreamBuffer->Notifications.empty());
    Play(0.5);
    EXPECT_TRUE(Heard().empty());
    form.ListBox1->setCurrentRow(0);
    Press(form.DelButton);
    EXPECT_FALSE(IsTrue(form.SoundOpen));
    form_.reset();
  }
}

TEST_F(PlayerTest, WithoutItsCapabilitiesATitlePlaysWithoutNotificationsAndWithoutAMessage) {
  MakeTitle("a.wav", 3.0);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  // With the capabilities refused once, the title gets no notification positions. It must still
  // start, and Stop must still bring back the Start button.
  testsupport::InjectFault(testsupport::Op::GetCaps, DSERR_GENERIC, 1);
  Press(form.StartButton);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(form.StreamBuffer->Notifications.empty());
  Press(form.StopButton);
  Settle();
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(form.StartButton->isEnabled());
}

TEST_F(PlayerTest, NotificationPositionsLieBeforeTheMiddleAndTheEndOfTheBuffer) {
  struct Case {
    std::size_t bytes;
    DWORD half, end;
  };
  // The positions are the last byte before the middle and the last byte of the buffer: 999 / 2 - 1
  // = 498 and 998 for the odd size, 1000 / 2 - 1 = 499 and 999 for the even one.
  const Case cases[] = {{999, 498, 998}, {1000, 499, 999}};
  TForm1& form = OpenPlayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string name = "short" + std::to_string(c.bytes) + ".wav";
    // In 8-bit mono a frame is one byte, which is what makes an odd size such as 999 possible.
    WriteMusic(name, WavBytes(1, 8, std::string(c.bytes, '\x90')));  // 8-bit mono
    Add(name);
    // The window and its list stay for both cases, so the title just added is the last entry:
    // index 0, then 1.
    form.CurrentIndex = static_cast<std::uint16_t>(form.ListBox1->count() - 1);
    form.OpenTitle();
    ASSERT_TRUE(IsTrue(form.SoundOpen));
    std::vector<DWORD> positions;
    for (const auto& entry : form.StreamBuffer->Notifications) positions.push_back(entry->Position);
    // The order counts as well as the values. DSBPN_OFFSETSTOP is DirectSound's special offset for
    // the buffer being stopped, not a place in the data.
    EXPECT_EQ(positions, (std::vector<DWORD>{c.half, c.end, DSBPN_OFFSETSTOP}));
  }
  EXPECT_EQ(messages_, Messages{});
}

TEST_F(PlayerTest, ARefillFailureIsShownOnceAndTheNextTitlePlays) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 0.3);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  Add("b.wav");
  // Loading and the rewind at Start lock once each; the first refill fails.
  testsupport::InjectFault(testsupport::Op::Lock, DSERR_BUFFERLOST, 1, 2);
  Press(form.StartButton);
  // The refill falls due after about 1 s; with up to 0.1 s until the failure takes effect and the
  // 0.3 s of b.wav, 1.4 s hold both titles and no third piece.
  Play(1.4);
  EXPECT_EQ(messages_,
            Messages{"TDSoundStreamBuffer.LoadNextChunk: " + DSoundErrorText(DSERR_BUFFERLOST)});
  EXPECT_EQ(form.CurrentIndex, 1);
  const auto heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].id, Id("a.wav"));
  // The limit is 1.1 s: the first half of the buffer and a tenth of a second. More would mean that
  // the buffer ran on over old data.
  EXPECT_LE(heard[0].frames, kRate + kRate / 10) << "the stale first half was heard again";
  EXPECT_EQ(heard[1], Whole("b.wav"));
}

// After a.wav the list tries x.wav and y.wav, wraps round to a.wav, whose file is gone by then,
// and must give up there.
TEST_F(PlayerTest, WhenNoTitleCanPlayAnyMoreOneRoundOfMessagesEndsInTheStoppedState) {
  MakeTitle("a.wav", 0.5);
  WriteMusic("x.wav", "no wave");
  WriteMusic("y.wav", "no wave either");
  TForm1& form = StartList({"a.wav", "x.wav", "y.wav"});
  Play(0.1);
  const std::string aPath = StdPath("music/a.wav");
  std::remove(aPath.c_str());  // it plays on from the open file
  Play(2.0);
  const std::string noObject = "TDSoundBuffer.Play: BufferObject = nil";
  // The messages come in playing order: x.wav, y.wav, then a.wav.
  EXPECT_EQ(messages_, (Messages{noObject, noObject, CannotOpen(aPath)}));
  EXPECT_FALSE(IsTrue(form.SoundOpen));
  EXPECT_EQ(DSoundComponent, nullptr);
  EXPECT_TRUE(form.StartButton->isEnabled());
  for (QPushButton* button : {form.PauseButton, form.StopButton, form.WeiterButton}) {
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  }
  // Two more seconds with nothing open: a player still going round the list would add messages to
  // the three.
  Play(2.0);
  EXPECT_EQ(messages_.size(), 3u) << "the player kept trying";
  EXPECT_EQ(Heard(), std::vector<Piece>{Whole("a.wav")});
}

TEST_F(PlayerTest, TheOverflowMessageComesFromTheOpenWindowOnly) {
  MakeTitle("a.wav", 0.3);
  StartList({"a.wav"});
  // The hook is called directly below, so the open window must have set it.
  ASSERT_TRUE(OnMaxEventsExceeded);
  OnMaxEventsExceeded(nullptr);
  EXPECT_EQ(messages_, Messages{"MaxEventsExceeded: LoopSound stopped"});
  form_.reset();
  OnMaxEventsExceeded(nullptr);  // the window is gone: nothing happens
  EXPECT_EQ(messages_.size(), 1u);
  // The hook outlives the window, so it is cleared here and does not carry over into later tests.
  OnMaxEventsExceeded = nullptr;
}
