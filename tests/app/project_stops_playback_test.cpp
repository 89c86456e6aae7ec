// A project opened while a title plays: playback stops as Stop does, then
// the project's titles take the list's place; nothing more is heard.
#include <QTest>
#include <fstream>

#include "PlayerFixture.h"
#include "app/PlaylistCommands.h"
#include "app/ProjectCommands.h"

using namespace player;

namespace {

TEST_F(PlayerTest, OpeningAProjectStopsPlaybackAndReplacesTheList) {
  MakeTitle("a.wav", 10.0);
  MakeTitle("b.wav", 10.0);
  std::ofstream(StdPath("music/p.sonelka")) << "Sonelka-Projekt 1\nfile b.wav\n";
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(1.0);
  ASSERT_TRUE(Playing());

  form.Commands().Projects().Open(Path("music/p.sonelka"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Commands().Pending() == 0; }, 30000));
  Settle();
  EXPECT_FALSE(Playing());
  ASSERT_EQ(form.ListBox1->count(), 1);
  EXPECT_EQ(form.ListBox1->item(0)->text(), Path("music/b.wav"));
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_FALSE(IsTrue(form.SoundOpen));
  // As after ">>" on an empty list.
  EXPECT_TRUE(form.StartButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  Heard();
  Play(1.0);
  EXPECT_TRUE(Heard().empty());
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
