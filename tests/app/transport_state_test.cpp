// What every playlist and transport handler leaves enabled, case by case:
// on, off, or as it was before the handler.
#include <array>
#include <functional>

#include "PlayerFixture.h"

using namespace player;

class TransportStateTest : public PlayerTest {
 public:
  using PlayerTest::Add;  // for the cases' steps
  using PlayerTest::Play;
  using PlayerTest::Settle;
  enum State { Off, On, Same };
  using Step = std::function<void(TransportStateTest&, TForm1&)>;
  struct Case {
    const char* what;
    std::vector<const char*> titles;  // added before the set-up
    Step setUp;
    Step handler;
    // Start, Pause, Stop, Weiter, Del, DelAll, VolumeBar
    std::array<State, 7> expected;
  };

  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    TForm1& form = OpenPlayer();
    for (const char* title : c.titles) Add(title);
    c.setUp(*this, form);
    Settle();
    const std::array<QWidget*, 7> controls = {
        form.StartButton, form.PauseButton,  form.StopButton, form.WeiterButton,
        form.DelButton,   form.DelAllButton, form.VolumeBar};
    std::array<bool, 7> before{};
    for (std::size_t i = 0; i < controls.size(); ++i) before[i] = controls[i]->isEnabled();
    c.handler(*this, form);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const bool wanted = c.expected[i] == Same ? before[i] : c.expected[i] == On;
      EXPECT_EQ(controls[i]->isEnabled(), wanted) << controls[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.VolumeBar->isEnabled(), IsTrue(form.SoundOpen)) << "the bar follows SoundOpen";
    form_.reset();
  }

  static void SelectNothing(TForm1& form) {
    form.FileListBox1->setCurrentRow(-1);
    form.ListBox1->setCurrentRow(-1);
  }
};

TEST_F(TransportStateTest, EachHandlerLeavesTheControlsAsTheTableSays) {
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
  const Step add = [](TransportStateTest& t, TForm1&) { t.Add("b.wav"); };
  const Step addNothing = [](TransportStateTest&, TForm1& f) {
    SelectNothing(f);
    f.AddButton->click();
  };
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
      //                                                        Start Pause Stop Weiter Del  DelAll Volume
      {"Start, one title",         one,  none,  start,          {Off,  On,   On,  Off,   Same, Same, On}},
      {"Start, two titles",        two,  none,  start,          {Off,  On,   On,  On,    Same, Same, On}},
      {"Start, no title can open", {},   none,  startEmpty,     {Off,  On,   On,  Off,   Same, Same, Off}},
      {"Add, nothing selected",    one,  start, addNothing,     {Same, Same, Same, Same, Same, Same, Same}},
      {"Add while playing",        one,  start, add,            {Off,  On,   On,  On,    On,   On,   Same}},
      {"Add while paused",         one,  startThenPause, add,   {On,   Off,  Off, On,    On,   On,   Same}},
      {"Add, nothing open",        {},   none,  add,            {On,   Off,  Off, Off,   On,   On,   Same}},
      {"Del, no selection",        two,  start, delNothing,     {Same, Same, Same, Same, Same, Same, Same}},
      {"Del, two left", {"a.wav", "b.wav", "a.wav"}, start, del(2), {Same, Same, Same, On, Same, Same, Same}},
      {"Del, one left",            two,  start, del(1),         {Same, Same, Same, Off,  Same, Same, Same}},
      {"Del, none left",           one,  start, del(0),         {Off,  Off,  Off, Off,   Off,  Off,  Off}},
      {"Del All",                  two,  start, delAll,         {Off,  Off,  Off, Off,   Off,  Off,  Off}},
      {"Pause",                    two,  start, pause,          {On,   Off,  Off, Off,   Same, Same, Same}},
      {"Stop",                     two,  start, stop,           {On,   Off,  Off, Off,   Same, Same, Same}},
      {"Next",                     two,  start, next,           {Off,  On,   On,  On,    Same, Same, Same}},
      {"title end with advance", {"s.wav", "b.wav"}, start, titleEnd, {Same, Same, Same, Same, Same, Same, On}},
  };
  // clang-format on
  for (const Case& c : cases) Run(c);
}
