// The real program plays a playlist into SDL's disk driver, running in real
// time as a sound card would; the file it writes is read back title by title.
#include "PlayerRun.h"

using namespace player_run;

TEST_F(PlayerRunTest, APlaylistOfThreeTitlesPlaysInOrderAndClosingEndsTheProgramCleanly) {
  ASSERT_TRUE(StartProgram()) << ProgramOutput();
  AddTheThreeTitles();
  ASSERT_TRUE(Click(kStartButton));

  const std::vector<Piece> heard = WaitForPieces(4);
  ExpectTheTitlesInOrderAndAgain(heard);
  if (HasFailure()) std::printf("%s", ProgramOutput().c_str());

  // Closed while the first title plays again.
  CloseAndExpectACleanEnd();
}
