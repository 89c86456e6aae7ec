// What every playlist and transport handler leaves enabled, case by case:
// on, off, or as it was before the handler.
#include <array>
#include <functional>

#include "PlayerFixture.h"

using namespace player;

namespace {

enum State { Off, On, Same };

struct Case {
  const char* what;
  std::vector<const char*> titles;              // added before the set-up
  std::function<void(PlayerTest&, TForm1&)> setUp;
  std::function<void(PlayerTest&, TForm1&)> handler;
  // Start, Pause, Stop, Weiter, Del, DelAll, VolumeBar
  std::array<State, 7> expected;
};

}  // namespace

class TransportStateTest : public PlayerTest {
 protected:
  std::array<QWidget*, 7> Controls(TForm1& form) const {
    return {form.StartButton, form.PauseButton, form.StopButton, form.WeiterButton,
            form.DelButton,   form.DelAllButton, form.VolumeBar};
  }

 public:
  // For the cases: the fixture's helpers.
  void DoAdd(const std::string& name) { Add(name); }
  void DoPlay(double seconds) { Play(seconds); }
  void DoSettle() { Settle(); }
  void SelectNothing(TForm1& form) {
    form.FileListBox1->setCurrentRow(-1);
    form.ListBox1->setCurrentRow(-1);
  }
};

TEST_F(TransportStateTest, EachHandlerLeavesTheControlsAsTheTableSays) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  MakeTitle("s.wav", 0.2);
  const auto none = [](PlayerTest&, TForm1&) {};
  const auto start = [](PlayerTest&, TForm1& f) { f.StartButton->click(); };
  const auto pause = [](PlayerTest&, TForm1& f) { f.PauseButton->click(); };
  const auto startThenPause = [](PlayerTest& t, TForm1& f) {
    f.StartButton->click();
    f.PauseButton->click();
    static_cast<TransportStateTest&>(t).DoSettle();
  };
  const auto add = [](PlayerTest& t, TForm1&) { static_cast<TransportStateTest&>(t).DoAdd("b.wav"); };
  const auto addNothing = [](PlayerTest& t, TForm1& f) {
    static_cast<TransportStateTest&>(t).SelectNothing(f);
    f.AddButton->click();
  };
  const auto del = [](int row) {
    return [row](PlayerTest&, TForm1& f) {
      f.ListBox1->setCurrentRow(row);
      f.DelButton->click();
    };
  };
  const auto delNothing = [](PlayerTest& t, TForm1& f) {
    static_cast<TransportStateTest&>(t).SelectNothing(f);
    f.DelButton->click();
  };
  const auto titleEnd = [](PlayerTest& t, TForm1&) { static_cast<TransportStateTest&>(t).DoPlay(1.0); };

  const Case cases[] = {
      {"Start, one title", {"a.wav"}, none, start, {Off, On, On, Off, Same, Same, On}},
      {"Start, two titles", {"a.wav", "b.wav"}, none, start, {Off, On, On, On, Same, Same, On}},
      {"Start, no title can open", {}, none,
       [](PlayerTest&, TForm1& f) { f.FileListBox1DblClick(f.StartButton); }, {Off, On, On, Off, Same, Same, Off}},
      {"Add, nothing selected", {"a.wav"}, start, addNothing, {Same, Same, Same, Same, Same, Same, Same}},
      {"Add while playing", {"a.wav"}, start, add, {Off, On, On, On, On, On, Same}},
      {"Add while paused", {"a.wav"}, startThenPause, add, {On, Off, Off, On, On, On, Same}},
      {"Add, nothing open", {}, none, add, {On, Off, Off, Off, On, On, Same}},
      {"Del, no selection", {"a.wav", "b.wav"}, start, delNothing, {Same, Same, Same, Same, Same, Same, Same}},
      {"Del, two left", {"a.wav", "b.wav", "a.wav"}, start, del(2), {Same, Same, Same, On, Same, Same, Same}},
      {"Del, one left", {"a.wav", "b.wav"}, start, del(1), {Same, Same, Same, Off, Same, Same, Same}},
      {"Del, none left", {"a.wav"}, start, del(0), {Off, Off, Off, Off, Off, Off, Off}},
      {"Del All", {"a.wav", "b.wav"}, start, [](PlayerTest&, TForm1& f) { f.DelAllButton->click(); },
       {Off, Off, Off, Off, Off, Off, Off}},
      {"Pause", {"a.wav", "b.wav"}, start, pause, {On, Off, Off, Off, Same, Same, Same}},
      {"Stop", {"a.wav", "b.wav"}, start, [](PlayerTest&, TForm1& f) { f.StopButton->click(); },
       {On, Off, Off, Off, Same, Same, Same}},
      {"Next", {"a.wav", "b.wav"}, start, [](PlayerTest&, TForm1& f) { f.WeiterButton->click(); },
       {Off, On, On, On, Same, Same, Same}},
      {"title end with advance", {"s.wav", "b.wav"}, start, titleEnd,
       {Same, Same, Same, Same, Same, Same, On}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1& form = OpenPlayer();
    for (const char* title : c.titles) Add(title);
    c.setUp(*this, form);
    Settle();
    std::array<bool, 7> before{};
    const auto controls = Controls(form);
    for (std::size_t i = 0; i < controls.size(); ++i) before[i] = controls[i]->isEnabled();
    c.handler(*this, form);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const bool wanted = c.expected[i] == Same ? before[i] : c.expected[i] == On;
      EXPECT_EQ(controls[i]->isEnabled(), wanted) << controls[i]->objectName().toStdString();
    }
    EXPECT_EQ(form.VolumeBar->isEnabled(), IsTrue(form.SoundOpen)) << "the bar follows SoundOpen";
    form_.reset();
  }
}
