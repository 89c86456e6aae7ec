// A thousand seeded random sequences of what a user does to the window:
// adding and deleting titles, the transport buttons, the volume, titles
// ending, and message boxes that keep serving the engine as a modal box
// does. After every handler the controls are as the table below says, and
// after every step the window's invariants hold.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "EnabledStates.h"
#include "PlayerFixture.h"
#include "soak_process.h"

using namespace player;
using namespace enabled_states;

namespace {

constexpr std::size_t kSlice = 200;  // frames; under a quarter of the shortest buffer
constexpr int kSequences = 1000;
constexpr int kStepsPerSequence = 20;

unsigned BaseSeed() {
  const char* seed = std::getenv("SONELKA_SOAK_SEED");
  return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 0)) : 20261216u;
}

}  // namespace

class RandomActionsTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The window test's recorder stays; a box may also serve the engine
    // before it is closed, as a modal loop does.
    platform::SetMessageHandler([this](const std::string& text) {
      messages_.push_back(text);
      ServeWhileABoxIsOpen();
    });
  }

  std::array<QWidget*, 7> Controls() const {
    return {form_->StartButton, form_->PauseButton,  form_->StopButton, form_->WeiterButton,
            form_->DelButton,   form_->DelAllButton, form_->VolumeBar};
  }

  // Sometimes the user reads the box a while: sound goes on and the
  // notification threads' steps are served, a handler of theirs may show a
  // box of its own.
  void ServeWhileABoxIsOpen() {
    if (boxDepth_ >= 2 || !OneIn(2)) return;
    ++boxDepth_;
    ++boxesServing_;
    const int slices = Between(1, 4);
    for (int i = 0; i < slices; ++i) {
      output_->Advance(kSlice);
      // The threads answer the mixer's signals within microseconds; a bound
      // keeps a box whose steps have all been served from waiting long.
      while (sync_->WaitForStep(std::chrono::milliseconds(5))) sync_->Pump();
    }
    --boxDepth_;
  }

  bool OneIn(int n) { return std::uniform_int_distribution<int>(1, n)(rng_) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  void CheckInvariants(const std::string& after) {
    TForm1& f = *form_;
    EXPECT_EQ(f.VolumeBar->isEnabled(), IsTrue(f.SoundOpen)) << "VolumeBar after " << after;
    EXPECT_TRUE(!IsTrue(f.Paused) || IsTrue(f.SoundOpen)) << "Paused after " << after;
    EXPECT_TRUE(f.AddButton->isEnabled()) << after;
    if (IsTrue(f.SoundOpen)) {
      // The buffer the window uses is the one its live device holds.
      ASSERT_NE(DSoundComponent, nullptr) << after;
      const auto& buffers = DSoundComponent->Buffers;
      EXPECT_NE(std::find(buffers.begin(), buffers.end(), f.StreamBuffer), buffers.end()) << after;
    }
  }

  // Performs one action a user could take now; its table row, or nothing
  // when the chosen control is off (the user cannot use it).
  std::optional<Row> Act(std::string& what) {
    TForm1& f = *form_;
    const int count = f.ListBox1->count();
    switch (Between(0, 9)) {
      case 0:
      case 1: {  // a title, the file that is no wave, or nothing selected
        const int row = Between(-1, f.FileListBox1->count() - 1);
        f.FileListBox1->setCurrentRow(row);
        const bool selected = row >= 0;
        const bool playing = IsTrue(f.SoundOpen) && f.StreamBuffer->Playing();
        what = "Add " + std::to_string(row);
        f.AddButton->click();
        return !selected ? Row::AddNothingSelected
               : playing ? Row::AddWhilePlaying
                         : Row::AddOtherwise;
      }
      case 2: {
        if (!f.DelButton->isEnabled()) return std::nullopt;
        const int row = Between(-1, count - 1);
        f.ListBox1->setCurrentRow(row);
        what = "Del " + std::to_string(row);
        f.DelButton->click();
        return row < 0 ? Row::DelNothingSelected : count > 1 ? Row::DelSomeLeft : Row::DelNoneLeft;
      }
      case 3:
        return Click(f.DelAllButton, Row::DelAll, "Del All", what);
      case 4:
        return Click(f.StartButton, Row::Start, "Start", what);
      case 5:
        return Click(f.PauseButton, Row::Pause, "Pause", what);
      case 6:
        return Click(f.StopButton, Row::Stop, "Stop", what);
      case 7:
        return Click(f.WeiterButton, Row::Next, "Next", what);
      case 8: {
        if (!f.VolumeBar->isEnabled()) return std::nullopt;
        const int value = Between(0, 2000);
        what = "volume " + std::to_string(value);
        f.VolumeBar->setValue(value);
        return Row::Volume;
      }
      default: {  // up to about two titles' ends
        const int slices = Between(1, 40);
        what = "play " + std::to_string(slices) + " slices";
        for (int i = 0; i < slices; ++i) {
          output_->Advance(kSlice);
          Settle();
        }
        return Row::TitleEnd;
      }
    }
  }

  std::optional<Row> Click(QPushButton* button, Row row, const char* name, std::string& what) {
    if (!button->isEnabled()) return std::nullopt;
    what = name;
    button->click();
    return row;
  }

  // One sequence in a new window; the log names every step so far.
  void RunSequence(unsigned seed) {
    rng_.seed(seed);
    OpenPlayer();
    std::ostringstream log;
    for (int step = 0; step < kStepsPerSequence && !HasFatalFailure(); ++step) {
      const auto controls = Controls();
      std::array<bool, 7> before{};
      for (std::size_t i = 0; i < controls.size(); ++i) before[i] = controls[i]->isEnabled();
      const std::size_t shown = messages_.size();
      std::string what;
      std::optional<Row> row;
      while (!row) row = Act(what);  // Add and playing on are always there
      log << what << "; ";
      SCOPED_TRACE(log.str());
      // A box in the handler may have let other handlers run (or the
      // handler raised and stopped short); the table is about the handler alone.
      ++steps_;
      if (messages_.size() == shown) {
        CheckTable(RowOf(*row), before);
        ++tableChecks_;
      }
      CheckInvariants(what);
      // Sometimes the next click comes before the engine has caught up.
      if (!OneIn(4)) {
        Settle();
        CheckInvariants(what + ", served");
        // Once the engine has caught up, a window that offers Pause and
        // Stop but not Start is heard playing, never silently stuck.
        if (IsTrue(form_->SoundOpen) && !form_->StartButton->isEnabled()) {
          EXPECT_TRUE(Playing()) << "stuck after " << what;
        }
      }
    }
    form_.reset();
    Settle();
  }

  void CheckTable(const TableRow& row, const std::array<bool, 7>& before) {
    const auto controls = Controls();
    const int count = form_->ListBox1->count();
    const bool open = IsTrue(form_->SoundOpen);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      EXPECT_EQ(controls[i]->isEnabled(), Expected(row.rules[i], before[i], count, open))
          << controls[i]->objectName().toStdString() << " after " << row.what;
    }
  }

  std::mt19937 rng_;
  int boxDepth_ = 0;
  long steps_ = 0, tableChecks_ = 0, boxesServing_ = 0;
};

TEST_F(RandomActionsTest, AThousandRandomSequencesKeepTheTableAndTheInvariants) {
  MakeTitle("a.wav", 0.03);
  MakeTitle("b.wav", 0.05);
  MakeTitle("c.wav", 0.08);
  WriteMusic("x.wav", "no wave at all");
  const long events = platform::LiveEventCount();
  const unsigned base = BaseSeed();
  const int sequences = soak::Scaled(kSequences);
  for (int i = 0; i < sequences && !HasFailure(); ++i) {
    const unsigned seed = base + static_cast<unsigned>(i);
    SCOPED_TRACE("rerun with SONELKA_SOAK_SEED=" + std::to_string(seed) +
                 " SONELKA_SOAK_SCALE=0.001");
    RunSequence(seed);
    ASSERT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
    ASSERT_EQ(platform::LiveEventCount(), events) << "events left behind by a window";
  }
  std::printf(
      "[ soak     ] %d sequences from seed %u: %ld steps, %ld checked against the table, "
      "%zu messages, %ld of them served the engine\n",
      sequences, base, steps_, tableChecks_, messages_.size(), boxesServing_);
}
