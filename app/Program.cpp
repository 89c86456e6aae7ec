#include "app/Program.h"

#include <QApplication>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ExportCommand.h"
#include "app/Glyphs.h"
#include "app/PathText.h"
#include "app/PlaylistCommands.h"
#include "app/QelMMP2.h"
#include "app/QuitSignals.h"
#include "app/VerifyCommand.h"
#include "platform/MessageHook.h"
#include "platform/Thread.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtSynchronizer.h"

namespace sonelka {

namespace {

// A polite close: the main window while it exists, else an open message box.
void CloseAsTheUserWould() {
  if (Form1) {
    Form1->close();
  } else if (QWidget* box = QApplication::activeModalWidget()) {
    box->close();
  }
}

// argv[from] to argv[to - 1], as they are.
std::vector<std::string> Arguments(char** argv, int from, int to) {
  std::vector<std::string> arguments;
  for (int i = from; i < to; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // Answered before Qt starts, so that they need no display.
  if (const auto answered = sonelka::AnswerInfoOptions(argc, argv, stdout)) return *answered;
  if (const auto command = VerifyCommandOf(argc, argv)) {
    return RunVerifyCommand(*command, stdout, stderr);
  }
  if (const auto command = ExportCommandOf(argc, argv)) {
    return RunExportCommand(*command, stdout, stderr);
  }
  // Qt is shown only the arguments before "--".
  int qtArgc = OptionsEnd(argc, argv);
  const std::vector<std::string> afterEnd = Arguments(argv, qtArgc + 1, argc);
  QApplication application(qtArgc, argv);
  // Qt has taken out the options it knows; the rest is the program's.
  const ProgramArguments arguments = ReadArguments(Arguments(argv, 1, qtArgc), afterEnd);
  if (!arguments.Unknown.empty()) return RefuseOption(arguments.Unknown, stderr);
  QApplication::setApplicationName(QString::fromStdString(platform::ApplicationTitle()));
  QApplication::setWindowIcon(glyphs::ProgramIcon());
  // Closing the main window ends the run, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::qt::InstallMessageBoxes();
  // The sound engine's worker threads hand their steps to the event loop.
  const auto synchronizer = platform::qt::InstallQtSynchronizer();
  QuitSignals quitSignals(CloseAsTheUserWould);

  platform::qt::RunHandler(LoadStartDir);
  platform::qt::RunHandler([&] {
    TForm1 form;
    Form1 = &form;
    QObject::connect(&form, &TForm1::Closed, &application, &QApplication::quit);
    form.ShowAndActivate();
    // Files given to the program ("Open with" in a file manager), in order.
    QStringList files;
    for (const std::string& file : arguments.Files) files << PathText(file);
    form.Commands().AddPaths(files);
    QApplication::exec();
    Form1 = nullptr;
  });
  Form1 = nullptr;  // also when the window could not be made
  // The window freed its sound set-up; a notification thread still blocked
  // in a call to the main thread is sent back unserved and ends by itself.
  synchronizer->Close();
  platform::WaitForThreadsToEnd(std::chrono::seconds(2));
  platform::qt::RunHandler(SaveStartDir);
  return 0;
}

}  // namespace sonelka
