// The window's own buttons, the standard error display and the message text.
#include <QTest>
#include <stdexcept>

#include "WindowFixture.h"
#include "app/VolumeMixer.h"
#include "platform/Exception.h"
#include "platform/qt/QtMessageBox.h"

// The click is handled before mouseClick returns, so the message can be checked on the next line
// without waiting.
TEST_F(WindowTest, HelpButtonShowsTheAboutTextInThreeLines) {
  TForm1& form = Open();
  QTest::mouseClick(form.HelpButton, Qt::LeftButton);
  // Must stop the test when nothing was shown, because messages_[0] is read next.
  ASSERT_EQ(messages_.size(), 1u);
  const QString text = QString::fromStdString(messages_[0]);
  EXPECT_EQ(messages_[0], AboutText);
  EXPECT_FALSE(text.contains('\n'));
  const QStringList lines = text.split('\r');
  // split keeps empty parts, so the two carriage returns in a row give lines[2] as an empty
  // string. That is why three visible lines count as four.
  ASSERT_EQ(lines.size(), 4);  // two lines, an empty one, the last
  EXPECT_TRUE(lines[2].isEmpty());
  EXPECT_TRUE(lines[0].contains("C++20") && lines[0].contains("Qt 6") && lines[0].contains("SDL2"));
  EXPECT_TRUE(lines[1].contains("DirectSound"));
  EXPECT_TRUE(lines[3].startsWith("Sonelka 2.01"));
}

// Both commands name programs absent from the test's folder, so every start fails. The failure
// must stay silent and leave the listed folder, StartDir and the buttons as they were.
TEST_F(WindowTest, MixerButtonWithoutAnyMixerChangesNothing) {
  MakeFolder("music");
  StartDir = StdPath("music");
  TForm1& form = Open();
  form.MixerCommands = {{Path("no-such-mixer")}, {Path("nor-this-one"), "sound"}};
  QTest::mouseClick(form.Button5, Qt::LeftButton);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(form.DirectoryListBox1->Directory(), Path("music"));
  EXPECT_EQ(StartDir, StdPath("music"));
  EXPECT_TRUE(form.Button5->isEnabled());
  EXPECT_FALSE(form.StartButton->isEnabled());
}

TEST_F(WindowTest, TheFirstMixerThatStartsIsTheOneUsed) {
  const QString started = Path("started");
  EXPECT_FALSE(sonelka::StartFirstProgram({{Path("no-such-mixer")}}));
  // The missing program is passed over and the first shell starts. Both shells append with >>, so
  // a wrongly started second one would add its own line instead of hiding the first.
  EXPECT_TRUE(sonelka::StartFirstProgram({{Path("no-such-mixer")},
                                          {"/bin/sh", "-c", "echo first >> '" + started + "'"},
                                          {"/bin/sh", "-c", "echo second >> '" + started + "'"}}));
  // Detached: wait for its trace, with a generous bound.
  QTRY_VERIFY_WITH_TIMEOUT(QFile(started).size() > 0, 10000);
  QFile file(started);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "first\n");
}

// A carriage return followed by a line feed counts once, while two carriage returns remain two
// breaks and so keep an empty line between them.
TEST(MessageBoxText, ACarriageReturnIsOneLineBreak) {
  using platform::qt::MessageBoxText;
  EXPECT_EQ(MessageBoxText("Fehler beim Laden der Datei\r/x/QEL_PLAY.INI"),
            "Fehler beim Laden der Datei\n/x/QEL_PLAY.INI");
  EXPECT_EQ(MessageBoxText("a\r\rb"), "a\n\nb");
  EXPECT_EQ(MessageBoxText("a\r\nb"), "a\nb");
  EXPECT_EQ(MessageBoxText("nach /ä/x kann"), QString::fromUtf8("nach /ä/x kann"));
}

TEST(StandardErrorDisplay, ShowsWhateverAHandlerRaisesAndNothingEscapes) {
  std::vector<std::string> shown;
  const auto former =
      platform::SetMessageHandler([&](const std::string& t) { shown.push_back(t); });
  using platform::qt::RunHandler;
  RunHandler([] { throw EInOutError("Das Verzeichnis /x kann nicht geöffnet werden"); });
  RunHandler([] { throw std::runtime_error("kaputt"); });
  // An int carries no text of its own, so below only a non-empty message is required for it.
  RunHandler([] { throw 42; });
  bool ran = false;
  RunHandler([&] { ran = true; });
  // Restored before the assertions: a failing ASSERT leaves the function, and the lambda holds a
  // reference to the local vector shown.
  platform::SetMessageHandler(former);

  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Das Verzeichnis /x kann nicht geöffnet werden");
  EXPECT_EQ(shown[1], "kaputt");
  EXPECT_FALSE(shown[2].empty());
  EXPECT_TRUE(ran);
}
