/*
 * Checks how the settings manager reads and writes keys of the [LastFile] section in an ini file
 * inside a temporary folder. The fixture hands the manager its path with Init but leaves Open to
 * each test, because a closed manager is a case of its own. Tests put raw bytes into the file,
 * call the manager, and compare the value or the whole file afterwards. Message boxes are
 * collected in a list, so a failure that is shown can be told from one that is raised. The
 * accessor IniFile, its factory and the message handler are global, and TearDown resets them.
 */
#include "settings/Qel_ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "settings/IniFileFactory.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class IniManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ + "/QEL_PLAY.INI";
    previousHandler_ =
        platform::SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    manager_.Init(path_);
  }
  // The factory must be reset between tests, since one of them installs a lambda that refers to a
  // local counter. The message handler goes back last, as it writes into this fixture.
  void TearDown() override {
    manager_.Close();
    settings::SetIniFileFactory(nullptr);
    platform::SetMessageHandler(previousHandler_);
  }

  // Binary mode keeps the line ends exactly as given. The temporary stream is closed at the end of
  // the statement, so the bytes are on disk before the manager looks.
  void Store(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Load() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  // The order of these members matters: dir_ is initialized from folder_, and the manager is
  // destroyed before the folder is.
  testsupport::TempFolder folder_{"sonelka-settings"};
  std::string dir_ = folder_.Path();
  std::string path_;
  OIniManager manager_;
  std::vector<std::string> messages_;
  platform::MessageHandler previousHandler_;
};

struct ReadCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file
  std::string expected;
};

TEST_F(IniManagerTest, ReadsTheKeyOfSectionLastFile) {
  // In the last case the value has 1 + 1500 = 1501 characters and is cut to 1023, which leaves the
  // slash and 1022 letters.
  const ReadCase cases[] = {
      {"missing file", std::nullopt, ""},
      {"missing section", "[Other]\nPfad=/x\n", ""},
      {"missing key", "[LastFile]\nWeg=/x\n", ""},
      {"empty value", "[LastFile]\nPfad=\n", ""},
      {"names differing in case", "[LASTFILE]\npfad=/home/ich\n", "/home/ich"},
      {"longer than 1023 characters", "[LastFile]\nPfad=/" + std::string(1500, 'a') + "\n",
       "/" + std::string(1022, 'a')},
  };
  // One Open serves all cases although the file is replaced or removed in between, so each read
  // has to see the file as it is at that moment.
  manager_.Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    if (c.content) Store(*c.content);
    // The non-empty start value shows that a missing file, section or key overwrites the variable
    // with an empty string.
    std::string value = "previous";
    manager_.ReadString("Pfad", value);
    EXPECT_EQ(value, c.expected);
  }
  EXPECT_TRUE(messages_.empty());
}

// The same key stands in [Other] first, so a write that ignored sections would change the wrong
// line. Storing an empty value keeps the key's line and does not delete it.
TEST_F(IniManagerTest, WriteKeepsOtherSectionsAndStoresEmptyValues) {
  Store("[Other]\nPfad=/other\n[LastFile]\nx=1\nPfad=/old\n");
  manager_.Open();
  manager_.WriteString("Pfad", "/neu");
  EXPECT_EQ(Load(), "[Other]\nPfad=/other\n[LastFile]\nx=1\nPfad=/neu\n");
  manager_.WriteString("Pfad", "");
  EXPECT_EQ(Load(), "[Other]\nPfad=/other\n[LastFile]\nx=1\nPfad=\n");
  std::string value = "previous";
  manager_.ReadString("Pfad", value);
  EXPECT_EQ(value, "");
}

// A closed manager leaves the variable alone, unlike an open one, which empties it when the key is
// missing.
TEST_F(IniManagerTest, ClosedManagerTouchesNeitherValueNorFile) {
  std::string value = "kept";
  manager_.ReadString("Pfad", value);
  manager_.WriteString("Pfad", "/x");
  EXPECT_EQ(value, "kept");
  EXPECT_FALSE(fs::exists(path_));

  manager_.Open();
  manager_.Close();
  manager_.Close();  // a second Close does nothing
  Store("[LastFile]\nPfad=/stored\n");
  manager_.ReadString("Pfad", value);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(IniFile, nullptr);
}

TEST_F(IniManagerTest, OpenTwiceMakesOneAccessor) {
  int made = 0;
  settings::SetIniFileFactory([&made](const std::string& name) {
    ++made;
    return std::make_unique<platform::TIniFile>(name);
  });
  manager_.Open();
  // Only the address is remembered; the accessor stays owned by the global IniFile.
  const platform::TIniFile* first = IniFile.get();
  manager_.Open();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(IniFile.get(), first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName(), path_);
  EXPECT_FALSE(fs::exists(path_));  // being open holds no file
}

// The factory's bad_alloc does not reach the caller of Open. It becomes one message, and later
// reads and writes behave as on a closed manager.
TEST_F(IniManagerTest, FailedCreationShowsTheMessageAndStaysClosed) {
  settings::SetIniFileFactory(
      [](const std::string&) -> std::unique_ptr<platform::TIniFile> { throw std::bad_alloc(); });
  manager_.Open();
  EXPECT_FALSE(manager_.IsOpen);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Fehler beim Laden der Datei\r" + path_);

  Store("[LastFile]\nPfad=/stored\n");
  std::string value = "kept";
  manager_.ReadString("Pfad", value);
  manager_.WriteString("Pfad", "/x");
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(Load(), "[LastFile]\nPfad=/stored\n");
}

TEST_F(IniManagerTest, RefusedWriteRaisesAndLeavesTheManagerOpen) {
  // A regular file stands where the path needs a folder, so the write fails whatever rights the
  // user running the test has.
  std::ofstream(dir_ + "/plain") << "a file, not a folder";
  const std::string badPath = dir_ + "/plain/QEL_PLAY.INI";
  manager_.Init(badPath);
  manager_.Open();
  try {
    manager_.WriteString("Pfad", "/x");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "nach " + badPath + " kann nicht geschrieben werden");
  }
  // A failed write is raised to the caller and not shown, and it does not close the manager.
  EXPECT_TRUE(manager_.IsOpen);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
