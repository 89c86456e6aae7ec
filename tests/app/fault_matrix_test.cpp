// Every device operation the player calls fails, in every phase of a title
// where it is called, with the codes a real device returns: the window says
// what its handlers say for that failure (or nothing, where the failure is
// harmless), keeps its invariants, and once the fault has gone a title
// plays again, by itself where the player moves on, else after the user
// starts anew.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "PlayerFixture.h"

using namespace player;
using testsupport::Op;

namespace {

using Messages = std::vector<std::string>;

enum class Phase { Start, StartThenNext, Streaming, Pause, Stop, Next, TitleEnd };
enum class Then { PlaysOn, UserStartsAnew };

struct Row {
  Op op;
  Phase phase;
  // The messages for a code's error text; empty: nothing is shown.
  std::function<Messages(const std::string& errorText)> messages;
  Then then;
  std::vector<HRESULT> codes = {};  // empty: the common ones
};

const std::vector<HRESULT> kCommonCodes{DSERR_BUFFERLOST, DSERR_OUTOFMEMORY, DSERR_INVALIDPARAM,
                                        DSERR_GENERIC, DSERR_NODRIVER};

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Start:
      return "start";
    case Phase::StartThenNext:
      return "start, then next";
    case Phase::Streaming:
      return "streaming";
    case Phase::Pause:
      return "pause";
    case Phase::Stop:
      return "stop";
    case Phase::Next:
      return "next";
    case Phase::TitleEnd:
      return "title end";
  }
  return "?";
}

auto Nothing() {
  return [](const std::string&) { return Messages{}; };
}
auto Message() {
  return [](const std::string& text) { return Messages{text}; };
}
auto Fixed(Messages messages) {
  return [messages](const std::string&) { return messages; };
}
auto Context(std::string context, Messages after = {}) {
  return [context, after](const std::string& text) {
    Messages all{context + ": " + text};
    all.insert(all.end(), after.begin(), after.end());
    return all;
  };
}

const std::string kNoDevice = "Fehler beim Anlegen des DirectSound-Objekts.";
const std::string kNoBufferObject = "TDSoundBuffer.Play: BufferObject = nil";
const std::string kRefill = "TDSoundStreamBuffer.LoadNextChunk";

// Each fault hits the next call of its operation after the moment the phase
// sets it: at Start the load's, in streaming the first refill's.
const Row kRows[] = {
    // Set-up and loading at Start.
    {Op::DirectSoundCreate, Phase::Start, Fixed({kNoDevice}), Then::UserStartsAnew},
    {Op::SetCooperativeLevel, Phase::Start, Context("Setzen der Kooperationsebene"),
     Then::UserStartsAnew},
    {Op::CreatePrimaryBuffer, Phase::Start, Context("Primäres Format setzen (unkritisch)"),
     Then::PlaysOn},
    {Op::SetFormat, Phase::Start, Context("Primäres Format setzen (unkritisch)"), Then::PlaysOn},
    {Op::CreateSoundBuffer, Phase::Start, Context("Pufferobjekt anlegen", {kNoBufferObject}),
     Then::UserStartsAnew},
    {Op::Lock, Phase::Start, Context("TDSoundBuffer.LoadFromStream: Lock"), Then::UserStartsAnew},
    {Op::SetNotificationPositions, Phase::Start, Context("SetNotificationPositions"),
     Then::PlaysOn},
    {Op::GetCaps, Phase::Start, Nothing(), Then::UserStartsAnew},
    {Op::SetCurrentPosition, Phase::Start, Context("TDSoundStreamBuffer.Rewind"),
     Then::UserStartsAnew},
    {Op::Play,
     Phase::Start,
     Context("Play"),
     Then::UserStartsAnew,
     {DSERR_OUTOFMEMORY, DSERR_INVALIDPARAM, DSERR_GENERIC, DSERR_NODRIVER}},
    // A lost buffer is restored and played on, without a word.
    {Op::Play, Phase::Start, Nothing(), Then::PlaysOn, {DSERR_BUFFERLOST}},
    // Not restored: the title is loaded anew and played, without a word.
    {Op::Restore, Phase::Start, Nothing(), Then::PlaysOn},
    // Without all three notifications a title is never refilled nor moves on
    // by itself; Next moves on from it.
    {Op::QueryInterface, Phase::Start, Message(), Then::UserStartsAnew},
    {Op::QueryInterface, Phase::StartThenNext, Message(), Then::PlaysOn},
    {Op::GetCaps, Phase::StartThenNext, Nothing(), Then::PlaysOn},
    {Op::SetVolume, Phase::Start, Context("SetVolume"), Then::PlaysOn},
    // The refills.
    {Op::GetCaps, Phase::Streaming, Fixed({"LoadNextChunk: BufferObject = nil or not playing"}),
     Then::PlaysOn},
    {Op::GetCurrentPosition, Phase::Streaming, Context(kRefill), Then::PlaysOn},
    {Op::Lock, Phase::Streaming, Context(kRefill), Then::PlaysOn},
    {Op::Unlock, Phase::Streaming, Context(kRefill), Then::PlaysOn},
    // Pause and resume, Stop and start again.
    {Op::Stop, Phase::Pause, Nothing(), Then::PlaysOn},
    {Op::Play,
     Phase::Pause,
     Context("Play"),
     Then::UserStartsAnew,
     {DSERR_GENERIC, DSERR_NODRIVER}},
    {Op::Stop, Phase::Stop, Nothing(), Then::PlaysOn},
    {Op::SetCurrentPosition, Phase::Stop, Context("TDSoundStreamBuffer.Rewind"),
     Then::UserStartsAnew},
    // Next, and the set-up of the title it moves to.
    {Op::Stop, Phase::Next, Nothing(), Then::PlaysOn},
    {Op::DirectSoundCreate, Phase::Next, Fixed({kNoDevice}), Then::UserStartsAnew},
    {Op::CreateSoundBuffer, Phase::Next, Context("Pufferobjekt anlegen"), Then::PlaysOn},
    // The end of a title and the set-up of the next.
    {Op::SetCooperativeLevel, Phase::TitleEnd, Context("Setzen der Kooperationsebene"),
     Then::UserStartsAnew},
    {Op::Lock, Phase::TitleEnd, Context(kRefill), Then::PlaysOn},
    {Op::Play, Phase::TitleEnd, Context("Play"), Then::PlaysOn, {DSERR_GENERIC, DSERR_NODRIVER}},
};

}  // namespace

class FaultMatrixTest : public PlayerTest {
 protected:
  // Titles: a runs past one buffer (so it is refilled), b is short.
  void SetUp() override {
    PlayerTest::SetUp();
    MakeTitle("a.wav", 2.2);
    MakeTitle("b.wav", 0.3);
  }

  void Inject(const Row& row, HRESULT code) {
    testsupport::InjectFault(row.op, code, 1);
    // Restore is only asked for a buffer that was lost.
    if (row.op == Op::Restore) testsupport::InjectFault(Op::Play, DSERR_BUFFERLOST, 1);
  }

  // Drives the phase, with the fault set at its moment.
  void RunPhase(const Row& row, HRESULT code) {
    TForm1& form = *form_;
    switch (row.phase) {
      case Phase::Start:
        Inject(row, code);
        form.StartButton->click();
        Play(0.2);
        break;
      case Phase::StartThenNext:
        Inject(row, code);
        form.StartButton->click();
        Play(0.3);
        form.WeiterButton->click();
        Play(0.2);
        break;
      case Phase::Streaming:
        form.StartButton->click();
        Play(0.5);
        Inject(row, code);
        Play(1.0);
        break;
      case Phase::Pause:
      case Phase::Stop:
        form.StartButton->click();
        Play(0.3);
        Inject(row, code);
        (row.phase == Phase::Pause ? form.PauseButton : form.StopButton)->click();
        Play(0.2);
        form.StartButton->click();
        Play(0.2);
        break;
      case Phase::Next:
        form.StartButton->click();
        Play(0.3);
        Inject(row, code);
        form.WeiterButton->click();
        Play(0.2);
        break;
      case Phase::TitleEnd:
        // b first: it ends after 0.3 s and half a buffer of silence.
        form.ListBox1->setCurrentRow(0);
        form.DelButton->click();
        Add("a.wav");
        form.StartButton->click();
        Play(0.1);
        Inject(row, code);
        Play(0.6);
        break;
    }
  }

  void CheckInvariants() {
    EXPECT_EQ(form_->VolumeBar->isEnabled(), IsTrue(form_->SoundOpen));
    EXPECT_TRUE(!IsTrue(form_->Paused) || IsTrue(form_->SoundOpen));
  }

  // Once the fault has gone: b is heard whole, either as the player moves
  // on by itself or after the user empties the list, adds b and starts.
  void CheckItPlaysAgain(Then then) {
    testsupport::ClearFaults();
    Heard();
    if (then == Then::UserStartsAnew) {
      Press(form_->DelAllButton);
      Add("b.wav");
      Press(form_->StartButton);
    }
    Play(4.0);
    const auto heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), Whole("b.wav")), heard.end())
        << "b was not heard whole";
  }
};

TEST_F(FaultMatrixTest, EachFailureIsShownAsItsHandlerSaysAndTheProgramGoesOn) {
  for (const Row& row : kRows) {
    for (HRESULT code : row.codes.empty() ? kCommonCodes : row.codes) {
      const std::string text = DSoundErrorText(code);
      SCOPED_TRACE(std::string(PhaseName(row.phase)) + ", operation " +
                   std::to_string(static_cast<int>(row.op)) + ", " + text);
      messages_.clear();
      OpenPlayer();
      Add("a.wav");
      Add("b.wav");
      RunPhase(row, code);
      EXPECT_EQ(messages_, row.messages(text));
      CheckInvariants();
      CheckItPlaysAgain(row.then);
      CheckInvariants();
      form_.reset();
      Settle();
      testsupport::ClearFaults();
      if (HasFatalFailure()) return;
    }
  }
}

namespace {

enum class Damage { Deleted, Directory, Fifo, Truncated };
enum class When { BeforeStart, WhilePlaying };

std::string CannotOpen(const std::string& path, int error) {
  return "Datei " + path + " kann nicht geöffnet werden: " + std::strerror(error);
}

}  // namespace

// The file of a title vanishes, turns into something unreadable, or loses
// its end, before Start or while it plays: a clear message or a clean early
// end, and the player goes on.
TEST_F(FaultMatrixTest, ATitleFileThatGoesOrBreaksGivesAMessageOrACleanEnd) {
  const std::string path = StdPath("music/a.wav");
  struct Case {
    Damage damage;
    When when;
    Messages messages;
    Then then;
  };
  const Case cases[] = {
      {Damage::Deleted,
       When::BeforeStart,
       {CannotOpen(path, ENOENT), kNoBufferObject},
       Then::UserStartsAnew},
      {Damage::Directory,
       When::BeforeStart,
       {CannotOpen(path, EISDIR), kNoBufferObject},
       Then::UserStartsAnew},
      {Damage::Fifo,
       When::BeforeStart,
       {CannotOpen(path, EINVAL), kNoBufferObject},
       Then::UserStartsAnew},
      {Damage::Truncated, When::BeforeStart, {kNoBufferObject}, Then::UserStartsAnew},
      // The open file plays on; its next round finds it gone and passes it over.
      {Damage::Deleted, When::WhilePlaying, {}, Then::PlaysOn},
      {Damage::Directory, When::WhilePlaying, {}, Then::PlaysOn},
      {Damage::Fifo, When::WhilePlaying, {}, Then::PlaysOn},
      // The refills meet the end early and pad it with silence.
      {Damage::Truncated, When::WhilePlaying, {}, Then::PlaysOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.damage)) +
                 (c.when == When::BeforeStart ? " before Start" : " while playing"));
    MakeTitle("a.wav", 2.2);
    messages_.clear();
    OpenPlayer();
    Add("a.wav");
    Add("b.wav");
    const auto damage = [&] {
      if (c.damage == Damage::Truncated) {
        ASSERT_EQ(truncate(path.c_str(), 44 + kRate * 4 / 2), 0);  // half a second left
        return;
      }
      ASSERT_EQ(std::remove(path.c_str()), 0);
      if (c.damage == Damage::Directory) {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      } else if (c.damage == Damage::Fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      }
    };
    if (c.when == When::BeforeStart) damage();
    Press(form_->StartButton);
    Play(0.6);
    if (c.when == When::WhilePlaying) damage();
    Play(0.2);
    EXPECT_EQ(messages_, c.messages);
    CheckInvariants();
    CheckItPlaysAgain(c.then);
    CheckInvariants();
    form_.reset();
    Settle();
    std::remove(path.c_str());
    rmdir(path.c_str());
  }
}

// A title of 2 to 4 GB: its sizes no longer fit a signed 32-bit field, and
// the reader refuses what it cannot describe; Next goes on to the next
// title. Sparse files, so they cost no disk.
TEST_F(FaultMatrixTest, ATitleOfTwoToFourGigabytesIsRefusedAndNextGoesOn) {
  for (std::uint64_t dataBytes : {0x80000000ull, 0xC0000000ull, 0xFFFFFF00ull}) {
    SCOPED_TRACE(dataBytes);
    std::string header = WavBytes(2, 16, "");
    const auto put32 = [&](std::size_t at, std::uint64_t value) {
      for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(4, 36 + dataBytes);  // wraps past 4 GB as the field would
    put32(40, dataBytes);
    WriteMusic("huge.wav", header);
    const std::string path = StdPath("music/huge.wav");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(header.size() + dataBytes)), 0);
    messages_.clear();
    OpenPlayer();
    Add("huge.wav");
    Add("b.wav");
    Press(form_->StartButton);
    Play(0.5);
    EXPECT_EQ(messages_, Messages{kNoBufferObject});
    CheckInvariants();
    Heard();
    Press(form_->WeiterButton);
    Play(1.0);
    const auto heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), Whole("b.wav")), heard.end());
    form_.reset();
    Settle();
    std::remove(path.c_str());
  }
}
