// "Brennen…" stops what plays as a click on Stop does, before its dialog
// opens; nothing more is heard.
#include <QDialog>

#include "PlayerFixture.h"
#include "app/BurnDialog.h"
#include "app/DiscCommands.h"
#include "app/PlaylistCommands.h"

using namespace player;

namespace {

TEST_F(PlayerTest, BurningStopsPlaybackAsStopDoes) {
  MakeTitle("a.wav", 10.0);
  MakeTitle("b.wav", 10.0);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(1.0);
  ASSERT_TRUE(Playing());

  form.Commands().Disc().Burn();
  Settle();
  EXPECT_FALSE(Playing());
  // The buttons as after Stop.
  EXPECT_TRUE(form.StartButton->isEnabled());
  EXPECT_FALSE(form.StopButton->isEnabled());
  EXPECT_EQ(form.CurrentIndex, 0);
  Heard();
  Play(1.0);
  EXPECT_TRUE(Heard().empty());
  ASSERT_NE(form.findChild<sonelka::BurnDialog*>(), nullptr);
}

}  // namespace
