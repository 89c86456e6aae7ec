// FLAC, MP3, Opus and AIFF titles played in the window through the manual
// output: what is heard is, sample for sample, the CD-ready copy the export
// writes of the same file, and a damaged title is named while the rest of
// the list plays.
#include <QAction>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PlayerFixture.h"
#include "app/PlaylistCommands.h"
#include "disc/Export.h"
#include "testsupport/Encoded.h"

namespace player {
namespace {

class OtherFormatsPlayTest : public PlayerTest {
 protected:
  // music/<name> made by ffmpeg from `seconds` of title 1's samples.
  std::string Encoded(const std::string& name, double seconds,
                      const std::vector<std::string>& options = {}) {
    if (!QFile::exists(Path("music/src.wav"))) MakeTitle("src.wav", seconds);
    const std::string path = StdPath("music/" + QString::fromStdString(name));
    EXPECT_TRUE(testsupport::Encode(StdPath("music/src.wav"), path, options)) << name;
    return path;
  }
  void AddAll(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& p : paths) list << QString::fromStdString(p);
    form_->Commands().AddPaths(list);
    sonelka::PlaylistCommands& commands = form_->Commands();
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000));
  }
  // The samples of the export's CD-ready copy of the title.
  Samples ExportedCopy(const std::string& path) {
    const QString folder = Path("export-" + QString::number(++exports_));
    EXPECT_TRUE(QDir().mkpath(folder));
    disc::ExportRequest request;
    request.Paths = {path};
    request.Folder = folder.toStdString();
    request.WithCdText = false;
    const disc::ExportReport report = disc::ExportDisc(request);
    EXPECT_TRUE(report.Ok) << report.Error;
    if (report.Copies.size() != 1) return {};
    std::ifstream in(report.Copies[0], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    Samples samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[44 + 2 * i]) |
                                             static_cast<std::uint8_t>(bytes[45 + 2 * i]) << 8);
    }
    return samples;
  }
  // Without the silent frames it starts with: what the output mixed before
  // the title, and the copy's own silent start alike.
  static Samples FromSound(Samples s) {
    std::size_t first = 0;
    while (2 * first + 1 < s.size() && s[2 * first] == 0 && s[2 * first + 1] == 0) ++first;
    return Samples(s.begin() + static_cast<std::ptrdiff_t>(2 * first), s.end());
  }
  int exports_ = 0;
};

TEST_F(OtherFormatsPlayTest, WhatIsHeardIsTheExportsCopySampleForSample) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"a.flac", {}},                                         // 16 bits at 44,100 Hz: as it is
      {"b.mp3", {"-c:a", "libmp3lame", "-write_xing", "0"}},  // float, dithered
      {"c.opus", {"-c:a", "libopus"}},                        // resampled from 48 kHz
      {"d.aiff", {"-ar", "32000", "-ac", "1", "-c:a", "pcm_s24be"}},  // mono, 24 bits, resampled
  };
  TForm1& form = OpenPlayer();
  for (const Case& c : cases) {
    const std::string path = Encoded(c.name, 4.5, c.options);
    if (form.ListBox1->count() > 0) Press(form.DelAllButton);
    AddAll({path});
    ASSERT_EQ(form.ListBox1->count(), 1);
    form.ListBox1->setCurrentRow(0);
    output_->TakeCaptured();
    Press(form.StartButton);
    // The title, the gap after it and the start of its next round (a list
    // of one plays it again).
    Play(5.5);
    Press(form.StopButton);
    const Samples heard = FromSound(output_->TakeCaptured());
    const Samples copy = FromSound(ExportedCopy(path));
    ASSERT_GT(copy.size(), 4 * kRate * 2) << c.name;
    ASSERT_GE(heard.size(), copy.size()) << c.name;
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), heard.begin())) << c.name;
  }
  EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(OtherFormatsPlayTest, ADamagedTitleIsNamedAndTheRestOfTheListPlays) {
  const std::string good = Encoded("good.flac", 2);
  const std::string bad = Encoded("bad.flac", 2);
  testsupport::CutFile(bad, 0.5);
  TForm1& form = OpenPlayer();
  AddAll({good, bad});
  form.ListBox1->setCurrentRow(0);
  output_->TakeCaptured();
  Press(form.StartButton);
  // The good title, the damaged one passed over, the good one's next round.
  Play(4.5);
  ASSERT_EQ(messages_.size(), 1u) << testing::PrintToString(messages_);
  EXPECT_THAT(messages_.front(), testing::HasSubstr("bad.flac"));
  EXPECT_THAT(messages_.front(), testing::HasSubstr("Beschädigte FLAC-Datei"));
  const std::vector<Piece> heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], Whole("src.wav"));
  EXPECT_EQ(heard[1].id, Id("src.wav"));
  EXPECT_EQ(heard[1].first, 0u);
}

TEST_F(OtherFormatsPlayTest, AFileNamedWavIsReadAsAWavFileWhateverItHolds) {
  const std::string flac = Encoded("held.flac", 2);
  std::filesystem::rename(flac, StdPath("music/held.wav"));
  TForm1& form = OpenPlayer();
  Add("held.wav");
  Press(form.StartButton);
  Play(1);
  EXPECT_EQ(messages_, std::vector<std::string>{"TDSoundBuffer.Play: BufferObject = nil"});
  EXPECT_TRUE(Heard().empty());
}

}  // namespace
}  // namespace player
