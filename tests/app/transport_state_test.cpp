// What every playlist and transport handler leaves enabled, case by case,
// checked against the table the random soak uses too.
#include <array>
#include <functional>

#include "EnabledStates.h"
#include "PlayerFixture.h"

using namespace player;
using namespace enabled_states;

// A Case names the titles, the step that makes the situation and the handler under test. Run
// carries it out in a window of its own and compares the controls with the table's row for that
// situation.
class TransportStateTest : public PlayerTest {
 public:
  using PlayerTest::Add;  // for the cases' steps
  using PlayerTest::Play;
  using PlayerTest::Settle;
  using Step = std::function<void(TransportStateTest&, TForm1&)>;
  struct Case {
    const char* what;
    std::vector<const char*> titles;  // added before the set-up
    Step setUp;
    Step handler;
    // Chosen by hand and not checked against the set-up: a wrong row compares the controls with
    // the rules of another situation.
    Row row;  // of the table, for the situation the set-up makes
  };

  // Nothing settles between the handler and the checks, so they see what the handler itself
  // leaves, not what later events make of it.
  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    TForm1& form = OpenPlayer();
    for (const char* title : c.titles) Add(title);
    c.setUp(*this, form);
    Settle();
    // The index joins each control to its rule in the table, so this order must be that of
    // row.rules; a swapped pair would be checked against each other's rules.
    const std::array<QWidget*, 7> controls = {
        form.StartButton, form.PauseButton,  form.StopButton, form.WeiterButton,
        form.DelButton,   form.DelAllButton, form.VolumeBar};
    std::array<bool, 7> before{};
    // Taken after the set-up has settled and before the handler runs, since Expected is given each
    // control's earlier state as well.
    for (std::size_t i = 0; i < controls.size(); ++i) before[i] = controls[i]->isEnabled();
    c.handler(*this, form);
    const TableRow& row = RowOf(c.row);
    // Counted after the handler: "Del, one left" starts with two titles and is judged with a count
    // of 1.
    const int count = form.ListBox1->count();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const bool wanted = Expected(row.rules[i], before[i], count, IsTrue(form.SoundOpen));
      EXPECT_EQ(controls[i]->isEnabled(), wanted) << controls[i]->objectName().toStdString();
    }
    // Checked apart from the table, so the bar must agree with SoundOpen whatever its rule there
    // says.
    EXPECT_EQ(form.VolumeBar->isEnabled(), IsTrue(form.SoundOpen)) << "the bar follows SoundOpen";
    // The next case opens a new window, with no playlist or playing title left over from this one.
    form_.reset();
  }

  // Clears the file list and the playlist alike, so that one helper serves both Add and Del; row
  // -1 is Qt's "no current row".
  static void SelectNothing(TForm1& form) {
    form.FileListBox1->setCurrentRow(-1);
    form.ListBox1->setCurrentRow(-1);
  }
};

TEST_F(TransportStateTest, EachHandlerLeavesTheControlsAsTheTableSays) {
  // The lengths keep the cases apart: a and b, at 3.0, outlast the steps, while s, at 0.2, ends
  // within titleEnd's Play(1.0) and b is still playing when the controls are checked.
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  MakeTitle("s.wav", 0.2);
  const Step none = [](TransportStateTest&, TForm1&) {};
  const Step start = [](TransportStateTest&, TForm1& f) { f.StartButton->click(); };
  // Called directly: the button is off with an empty playlist.
  const Step startEmpty = [](TransportStateTest&, TForm1& f) { f.FileListBox1DblClick(nullptr); };
  const Step startThenPause = [](TransportStateTest& t, TForm1& f) {
    f.StartButton->click();
    f.PauseButton->click();
    t.Settle();
  };
  // The same step is held against different rows: AddWhilePlaying after start, AddOtherwise after
  // startThenPause or with nothing open.
  const Step add = [](TransportStateTest& t, TForm1&) { t.Add("b.wav"); };
  const Step addNothing = [](TransportStateTest&, TForm1& f) {
    SelectNothing(f);
    f.AddButton->click();
  };
  // The row is captured by value because the step is run long after this call has returned. Row 0
  // is the title that start plays; rows 1 and 2 are entries after it.
  const auto del = [](int row) -> Step {
    return [row](TransportStateTest&, TForm1& f) {
      f.ListBox1->setCurrentRow(row);
      f.DelButton->click();
    };
  };
  const Step delNothing = [](TransportStateTest&, TForm1& f) {
    SelectNothing(f);
    f.DelButton->click();
  };
  const Step delAll = [](TransportStateTest&, TForm1& f) { f.DelAllButton->click(); };
  const Step pause = [](TransportStateTest&, TForm1& f) { f.PauseButton->click(); };
  const Step stop = [](TransportStateTest&, TForm1& f) { f.StopButton->click(); };
  const Step next = [](TransportStateTest&, TForm1& f) { f.WeiterButton->click(); };
  const Step titleEnd = [](TransportStateTest& t, TForm1&) { t.Play(1.0); };
  const std::vector<const char*> one{"a.wav"}, two{"a.wav", "b.wav"};

  // clang-format off
  const Case cases[] = {
      {"Start, one title",         one,  none,  start,          Row::Start},
      {"Start, two titles",        two,  none,  start,          Row::Start},
      {"Start, no title can open", {},   none,  startEmpty,     Row::Start},
      {"Add, nothing selected",    one,  start, addNothing,     Row::AddNothingSelected},
      {"Add while playing",        one,  start, add,            Row::AddWhilePlaying},
      {"Add while paused",         one,  startThenPause, add,   Row::AddOtherwise},
      {"Add, nothing open",        {},   none,  add,            Row::AddOtherwise},
      {"Del, no selection",        two,  start, delNothing,     Row::DelNothingSelected},
      {"Del, two left", {"a.wav", "b.wav", "a.wav"}, start, del(2), Row::DelSomeLeft},
      {"Del, one left",            two,  start, del(1),         Row::DelSomeLeft},
      {"Del, none left",           one,  start, del(0),         Row::DelNoneLeft},
      {"Del All",                  two,  start, delAll,         Row::DelAll},
      {"Pause",                    two,  start, pause,          Row::Pause},
      {"Stop",                     two,  start, stop,           Row::Stop},
      {"Next",                     two,  start, next,           Row::Next},
      {"title end with advance", {"s.wav", "b.wav"}, start, titleEnd, Row::TitleEnd},
  };
  // clang-format on
  for (const Case& c : cases) Run(c);
}
