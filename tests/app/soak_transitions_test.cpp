// Ten thousand title ends through the real window on the manual output:
// every title is heard whole and in order, and nothing a title set-up makes
// (its device, thread, events, open file) outlives it.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "PlayerFixture.h"
#include "soak_process.h"

using namespace player;

namespace {

// Less than half the buffer of a 20 ms title, so that a slice passes at
// most one notification, as the real output's pace guarantees.
constexpr std::size_t kTransitionSlice = 200;
constexpr double kTitleSeconds = 0.02;

// A long run could grow by a few bytes a title and hide in malloc's noise;
// 9,900 titles turn 50 bytes each into ~480 kB, above this allowance for
// glibc keeping freed chunks and moving its heap top.
constexpr long kResidentSlackKb = 384;

}  // namespace

class SoakTest : public PlayerTest {
 public:
  using PlayerTest::Add;  // for the cases' steps
  using PlayerTest::Press;
};

TEST_F(SoakTest, TenThousandTitleEndsLeaveThreadsFilesEventsAndMemoryAsAfterTheFirstHundred) {
  const int transitions = soak::Scaled(10000);
  const std::vector<std::string> names{"a.wav", "b.wav", "c.wav"};
  for (const auto& name : names) MakeTitle(name, kTitleSeconds);
  TForm1& form = OpenPlayer();
  for (const auto& name : names) Add(name);
  Press(form.StartButton);
  Settle();

  soak::Figures afterHundred{};
  std::string descriptorsAfterHundred;
  std::uint16_t playing = form.CurrentIndex;
  int slicesOfThisTitle = 0;
  for (int done = 0; done < transitions;) {
    output_->Advance(kTransitionSlice);
    Settle();
    ASSERT_LT(++slicesOfThisTitle, 100) << "no title end after transition " << done;
    if (form.CurrentIndex == playing) continue;
    // The next title has been started but not yet mixed: the capture holds
    // exactly the title that ended.
    ASSERT_EQ(Heard(), std::vector<Piece>{Whole(names[playing])}) << "transition " << done;
    ASSERT_EQ(form.CurrentIndex, (playing + 1) % names.size());
    ASSERT_TRUE(Playing());
    playing = form.CurrentIndex;
    slicesOfThisTitle = 0;
    if (++done == 100) {
      afterHundred = soak::Measure();
      descriptorsAfterHundred = soak::DescriptorTargets();
    }
  }
  const soak::Figures atEnd = soak::Measure(afterHundred.threads);
  soak::Print("after 100 title ends", afterHundred);
  soak::Print("at the end", atEnd);
  EXPECT_EQ(atEnd.threads, afterHundred.threads);
  EXPECT_EQ(atEnd.fds, afterHundred.fds) << "after 100:\n"
                                         << descriptorsAfterHundred << "at the end:\n"
                                         << soak::DescriptorTargets();
  EXPECT_EQ(atEnd.events, afterHundred.events);
  if (soak::kResidentSizeIsMeaningful) {
    EXPECT_LE(atEnd.residentKb, afterHundred.residentKb + kResidentSlackKb);
  }
  EXPECT_TRUE(messages_.empty());
}

// Next pressed at once after Start, before the engine's thread has taken the
// new buffer into its wait list: the stop it causes still moves on.
TEST_F(SoakTest, NextAtOnceAfterStartMovesToTheNextTitle) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 0.3);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Press(form.WeiterButton);  // nothing was served in between
  Play(0.4);                 // b ends after 0.3 s and half a buffer of silence
  EXPECT_EQ(Heard(), std::vector<Piece>{Whole("b.wav")});
  EXPECT_EQ(form.CurrentIndex, 1);
  EXPECT_TRUE(messages_.empty());
}

// Next on a title that does not play has no stop notification to ride on:
// it moves on at once, so the window never sits silent offering only Pause
// and Stop.
TEST_F(SoakTest, NextWhileNothingPlaysStartsTheNextTitle) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 0.3);
  WriteMusic("x.wav", "no wave");
  using Setup = std::function<void(SoakTest&, TForm1&)>;
  struct Case {
    const char* what;
    std::vector<const char*> titles;
    Setup before;
    std::vector<std::string> messages;
  };
  const std::string refused = "TDSoundBuffer.Play: BufferObject = nil";
  const Case cases[] = {
      {"nothing open", {"a.wav", "b.wav"}, [](SoakTest&, TForm1&) {}, {}},
      {"stopped, then a title added",
       {"a.wav"},
       [](SoakTest& t, TForm1& f) {
         t.Press(f.StartButton);
         t.Press(f.StopButton);
         t.Add("b.wav");
       },
       {}},
      {"paused, then a title added",
       {"a.wav"},
       [](SoakTest& t, TForm1& f) {
         t.Press(f.StartButton);
         t.Press(f.PauseButton);
         t.Add("b.wav");
       },
       {}},
      {"refused at Start",
       {"x.wav", "b.wav"},
       [](SoakTest& t, TForm1& f) { t.Press(f.StartButton); },
       {refused}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    TForm1& form = OpenPlayer();
    for (const char* title : c.titles) Add(title);
    c.before(*this, form);
    Settle();
    Heard();
    Press(form.WeiterButton);
    Play(0.4);
    EXPECT_EQ(form.CurrentIndex, 1);
    EXPECT_EQ(Heard(), std::vector<Piece>{Whole("b.wav")});
    EXPECT_EQ(messages_, c.messages);
    EXPECT_FALSE(form.StartButton->isEnabled());
    form_.reset();
  }
}
