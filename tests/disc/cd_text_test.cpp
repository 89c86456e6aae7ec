// CD-TEXT: proposed from the tags and names, reduced to Latin-1, counted in
// packs as a burner writes them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "disc/detail/Export.h"

namespace disc {
namespace {

TEST(CdTextTest, Latin1TakesTheNearestForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Café Größe",
       "Caf\xE9 Gr\xF6\xDF"
       "e"},
      {"Łódź Dvořák Œuvre",
       "L\xF3"
       "dz Dvor\xE1k OEuvre"},
      {"„Hi“ ‚x‘ – — … € ™", "\"Hi\" 'x' - - ... EUR TM"},
      {"e\xCC\x81", "e"},                   // a combining accent leaves its letter
      {"日本 🎵", "?? ?"},                   // no Latin-1 form
      {"a\tb\x7F\xC2\x85", "a?b??"},        // control characters
      {"\xFF\xC3 \xE2\x82", "?? ??"},       // bytes that form no character
      {"\xC0\xAF \xED\xA0\x80", "?? ???"},  // overlong, surrogate
  };
  for (const auto& [utf8, latin1] : cases) {
    EXPECT_EQ(detail::Latin1Of(utf8), latin1) << utf8;
    EXPECT_EQ(detail::Latin1Of(detail::Utf8Of(latin1)), latin1) << utf8;
  }
}

// 12 text bytes a pack, every text NUL-ended, titles and performers apart;
// 253 packs fit.
TEST(CdTextTest, PacksAreCountedAsWritten) {
  const auto proposal = [](std::size_t titleBytes, const char* performer) {
    return CdTextProposal{{"", ""}, {{std::string(titleBytes, 't'), performer}}};
  };
  EXPECT_EQ(detail::CdTextPacks(proposal(10, "")), 1);  // "\0" + 10 + "\0"
  EXPECT_EQ(detail::CdTextPacks(proposal(11, "")), 2);
  EXPECT_EQ(detail::CdTextPacks(proposal(10, "P")), 2);         // "\0P\0": one more pack
  EXPECT_EQ(detail::CdTextPacks({{"Ä", ""}, {{"é", ""}}}), 1);  // one byte each in Latin-1
  EXPECT_TRUE(CheckCdText(proposal(3034, "")).Fits);
  const CdTextCheck over = CheckCdText(proposal(3035, ""));
  EXPECT_FALSE(over.Fits);
  EXPECT_EQ(over.Packs, 254);
  EXPECT_EQ(CheckCdText({{"Nacht", "Ж"}, {{"a", ""}}}).Changed,
            std::vector<std::string>{"CD-TEXT der CD (Interpret): „Ж“ wird zu „?“ (nur Latin-1)"});
}

// A note shows what the text was: control characters visibly (a terminal
// escape as a tag may carry it, a tab, DEL, a C1 control), not as the "?" it
// becomes, which would make both sides of the note read the same.
TEST(CdTextTest, NotesShowControlCharactersAsTheyWere) {
  const CdTextCheck check =
      CheckCdText({{"ctl\x1b\x1b\x1b", ""}, {{"a\tb\x7F\xC2\x85 \xE2\x82\xAC", ""}}});
  EXPECT_EQ(check.Changed,
            (std::vector<std::string>{
                "CD-TEXT der CD: „ctl\\x1b\\x1b\\x1b“ wird zu „ctl???“ (nur Latin-1)",
                "CD-TEXT von Track 1: „a\\x09b\\x7f\\u0085 €“ wird zu „a?b?? EUR“ (nur Latin-1)"}));
}

class ProposeTest : public disctest::TempFolderTest {
 protected:
  std::string Tagged(const std::string& name, const std::string& title, const std::string& artist,
                     const std::string& album) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    disctest::WriteSound(Path(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                         std::vector<double>(200), title, artist, album);
    return Path(name);
  }
};

TEST_F(ProposeTest, TagsFirstThenNames) {
  const std::vector<std::string> paths = {
      Tagged("Musik/Ball/01 Intro.wav", "Eröffnung", "Kapelle", "Ballnacht"),
      Tagged("Musik/Ball/03 Walzer.wav", "", "Kapelle", "Ballnacht"),
      Tagged("Musik/Ball/04 - Polka.wav", "", "Kapelle", "Ballnacht"),
      Tagged("Musik/Ball/1999.wav", "", "Kapelle", "Ballnacht"),
  };
  // An ID3v2 tag in the "id3 " chunk, as many programs write it.
  const std::string id3 = Tagged("Musik/Ball/05 x.wav", "", "", "");
  {
    TagLib::RIFF::WAV::File file(id3.c_str());
    file.ID3v2Tag()->setTitle(TagLib::String("Galopp ä", TagLib::String::UTF8));
    file.ID3v2Tag()->setArtist("Kapelle");
    file.ID3v2Tag()->setAlbum("Ballnacht");
    ASSERT_TRUE(file.save());
  }
  std::vector<std::string> all = paths;
  all.push_back(id3);
  const CdTextProposal proposal = ProposeCdText(all, "Meine Liste");
  EXPECT_EQ(proposal.Disc.Title, "Ballnacht");
  EXPECT_EQ(proposal.Disc.Performer, "Kapelle");
  std::vector<std::string> titles;
  for (const CdTextEntry& track : proposal.Tracks) titles.push_back(track.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Eröffnung", "Walzer", "Polka", "1999", "Galopp ä"}));
  EXPECT_EQ(proposal.Tracks[4].Performer, "Kapelle");

  // No album they agree on: the list's name, else the folder's.
  const std::string other = Tagged("Musik/Ball/Zugabe.wav", "", "Gast", "Anderes");
  all.push_back(other);
  EXPECT_EQ(ProposeCdText(all, "Meine Liste").Disc.Title, "Meine Liste");
  EXPECT_EQ(ProposeCdText(all, "").Disc.Title, "Ball");
  EXPECT_EQ(ProposeCdText(all, "").Disc.Performer, "");
  // RIFF INFO in Latin-1, as Windows programs write it.
  EXPECT_EQ(ProposeCdText({Tagged("win.wav",
                                  "Caf\xE9 Gr\xF6\xDF"
                                  "e",
                                  "", "")},
                          "")
                .Tracks[0]
                .Title,
            "Café Größe");
  // A file with no tags to read still gets its name.
  Store("kaputt/07 Nichts.wav", "RIFF");
  EXPECT_EQ(ProposeCdText({Path("kaputt/07 Nichts.wav")}, "").Tracks[0].Title, "Nichts");
  // Names that are not UTF-8 are Latin-1, as on old FAT disks and in archives.
  Store("alt\xFC/03 Caf\xE9.wav", "RIFF");
  const CdTextProposal latin1 = ProposeCdText({Path("alt\xFC/03 Caf\xE9.wav")}, "");
  EXPECT_EQ(latin1.Tracks[0].Title, "Café");
  EXPECT_EQ(latin1.Disc.Title, "altü");
}

}  // namespace
}  // namespace disc
