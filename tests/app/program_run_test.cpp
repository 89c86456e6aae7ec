// The real program, copied into a folder of its own (its INI file lives
// beside it), started on a virtual display and ended as a user would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <sstream>
#include <thread>

#include "ProgramFixture.h"

using namespace program_run;

namespace {

// getline drops the newline, so "a" and "a\n" both give one line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines: "Pfad=/a" is not found in "Pfad=/a/b".
bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text)) {
    if (l == line) return true;
  }
  return false;
}

// Counts the times a file name of a folder was written or replaced.
class WriteCounter {
 public:
  WriteCounter(const std::string& folder, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    // Closing after writing catches a file written in place; the move catches a finished file
    // renamed over the old one.
    inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~WriteCounter() { close(fd_); }
  bool Ok() const { return fd_ >= 0; }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    // The descriptor does not block, so the loop ends once the queue is empty instead of waiting
    // for further events.
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && name_ == event->name) ++count_;
        // Events vary in length: len counts the name with its padding, and is 0 when no name
        // follows.
        at += sizeof(inotify_event) + event->len;
      }
    }
    // A running total: a second call adds new events to those counted before.
    return count_;
  }

 private:
  int fd_;
  std::string name_;
  int count_ = 0;
};

}  // namespace

// A test calls Start, waits for the window, sends a signal and then asks for the exit code, which
// waits for the end. Only after that is the INI file final.
class ProgramRunTest : public ProgramTest {
 protected:
  std::string Output() const { return ReadFile(output_); }

  void Start() {
    // Every start gets its own file, so Output() shows the latest run alone.
    output_ = root_ + "/output-" + std::to_string(++runs_) + ".txt";
    Launch({}, output_);
  }

  bool WaitForMainWindow() { return WaitForWindow(kMainWindow); }

  // Presses Enter in the program's message box, as the user would.
  bool AnswerMessageBox() {
    if (!WaitForWindow("^Sonelka$")) return false;
    const std::string id = Lines(Windows("^Sonelka$")).front();
    return Tool({"xdotool", "windowfocus", "--sync", id}) && Tool({"xdotool", "key", "Return"}) &&
           WaitForWindow("^Sonelka$", false);
  }

  // The exit code once the program has ended; -1 when it did not end, or
  // ended by a signal.
  int ExitCode() {
    const std::optional<int> status = program_->WaitForExit();
    if (!status || !WIFEXITED(*status)) return -1;
    // Lies between 0 and 255, so it cannot be mistaken for the -1 above.
    return WEXITSTATUS(*status);
  }

  // Starts the program, waits for its window and closes it.
  int RunAndClose() {
    Start();
    if (!WaitForMainWindow()) return -1;
    // SIGTERM lets the program write its INI file before it ends, which SIGKILL would not.
    program_->Signal(SIGTERM);
    return ExitCode();
  }

  std::string output_;
  int runs_ = 0;
};

TEST_F(ProgramRunTest, ClosingWritesTheFolderTheWindowOpenedIn) {
  struct Case {
    const char* what;
    std::optional<std::string> ini;
    std::string folder;
  };
  const Case cases[] = {
      {"first start", std::nullopt, program_folder_},
      {"remembered folder", "[LastFile]\nPfad=" + music_ + "\n", music_},
      {"empty value", "[LastFile]\nPfad=\n", program_folder_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The run before left an INI file; a case without one must start without it.
    unlink(Ini().c_str());
    if (c.ini) WriteFile(Ini(), *c.ini);
    EXPECT_EQ(RunAndClose(), 0) << Output();
    const std::string ini = ReadFile(Ini());
    EXPECT_TRUE(HasLine(ini, "[LastFile]")) << ini;
    EXPECT_TRUE(HasLine(ini, "Pfad=" + c.folder)) << ini;
  }
}

TEST_F(ProgramRunTest, AStaleFolderIsReportedOnceAndForgotten) {
  const std::string gone = root_ + "/gone";
  WriteFile(Ini(), "[LastFile]\nPfad=" + gone + "\n");
  Start();
  // The box is answered before the wait for the main window; the stale folder is reported at the
  // start.
  ASSERT_TRUE(AnswerMessageBox()) << Output();
  ASSERT_TRUE(WaitForMainWindow()) << Output();
  program_->Signal(SIGTERM);
  EXPECT_EQ(ExitCode(), 0) << Output();
  const std::string output = Output();
  EXPECT_NE(output.find("Das Verzeichnis " + gone + " kann nicht geöffnet werden"),
            std::string::npos)
      << output;
  EXPECT_TRUE(HasLine(ReadFile(Ini()), "Pfad=" + program_folder_));
}

TEST_F(ProgramRunTest, ARefusedWriteIsShownAndTheProgramStillEndsWithZero) {
  // Permission bits do not stop root; a folder in the file's place does.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Ini())));
  Start();
  ASSERT_TRUE(WaitForMainWindow()) << Output();
  program_->Signal(SIGTERM);
  // Here the box comes after the signal, since the file is written at the end. Unanswered, it
  // would keep the program from ending.
  ASSERT_TRUE(AnswerMessageBox()) << Output();
  EXPECT_EQ(ExitCode(), 0) << Output();
  EXPECT_NE(Output().find("nach " + Ini() + " kann nicht geschrieben werden"), std::string::npos)
      << Output();
}

TEST_F(ProgramRunTest, TheIniFileIsWrittenOnceAtTheEnd) {
  WriteFile(Ini(), "[LastFile]\nPfad=" + music_ + "\n");
  // Created after the test's own write, which would otherwise be counted.
  WriteCounter writes(program_folder_, "QEL_PLAY.INI");
  ASSERT_TRUE(writes.Ok());
  Start();
  ASSERT_TRUE(WaitForMainWindow()) << Output();
  EXPECT_EQ(writes.Count(), 0);  // reading at the start writes nothing
  program_->Signal(SIGTERM);
  EXPECT_EQ(ExitCode(), 0) << Output();
  // Read only after the program has ended, so a late write would be counted too.
  EXPECT_EQ(writes.Count(), 1);
}

TEST_F(ProgramRunTest, AKilledProgramWritesNothing) {
  Start();
  ASSERT_TRUE(WaitForMainWindow()) << Output();
  program_->Signal(SIGKILL);
  const std::optional<int> status = program_->WaitForExit();
  ASSERT_TRUE(status && WIFSIGNALED(*status));
  EXPECT_FALSE(Exists(Ini()));
  // The program's copy alone remains, so no temporary file was left either.
  EXPECT_EQ(QDir(QString::fromStdString(program_folder_))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"sonelka"});
}

TEST_F(ProgramRunTest, BadIniInputDoesNotStopTheStartAndOtherLinesAreKept) {
  std::string garbage;
  for (int i = 0; i < 512; ++i) {
    // 37 is odd, so 512 steps meet each of the 256 byte values twice, zero included. Without the
    // two line-end values 508 bytes remain, and the garbage stays a single line.
    const char byte = static_cast<char>((i * 37 + 11) % 256);
    if (byte != '\n' && byte != '\r') garbage += byte;
  }
  // An existing folder is needed: a missing one would bring up a message box, which RunAndClose
  // does not answer.
  const std::string pfad = "Pfad=" + music_;
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"binary garbage", garbage + "\n[LastFile]\n" + pfad + "\n" + garbage + "\n"},
      {"100 KB line",
       "[Other]\nkey=" + std::string(100 * 1024, 'x') + "\n[LastFile]\n" + pfad + "\n"},
      {"lines without =", "[LastFile]\njust words\n" + pfad + "\nmore words\n"},
      {"no final newline", "[Other]\na=1\n[LastFile]\n" + pfad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Ini(), c.content);
    EXPECT_EQ(RunAndClose(), 0) << Output();
    const std::string ini = ReadFile(Ini());
    EXPECT_TRUE(HasLine(ini, pfad));  // read, shown, written back
    // Looks for each line somewhere in the file; order and section are not checked.
    for (const std::string& line : Lines(c.content)) {
      // Cut to 60 characters so that the 100 KB line does not flood the message.
      EXPECT_TRUE(HasLine(ini, line)) << "lost: " << line.substr(0, 60);
    }
  }
}
