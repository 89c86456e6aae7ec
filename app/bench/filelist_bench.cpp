// How long the browsing controls take to show a folder of 10,000 WAV files
// (plus 1,000 other files and 100 subfolders). Prints name=value lines.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/DirectoryListBox.h"
#include "app/FileListBox.h"

namespace {

void Touch(const QString& path) {
  // Without O_TRUNC an existing file keeps its content. A failed open goes unreported, so a
  // missing WAV file shows only in file_list_items.
  const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}

// Runs must be at least 1, or the final index reads an empty vector.
template <typename Step>
double MedianMs(Step step, int runs = 7) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  // Seven runs give index 3, the fourth smallest, so up to three slow runs cannot become the
  // result.
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QTemporaryDir temp;
  const QString folder = temp.path() + "/big";
  QDir().mkpath(folder);
  // Padding to five digits, as in track00042.wav, makes name order match number order.
  for (int i = 0; i < 10000; ++i) Touch(folder + QString("/track%1.wav").arg(i, 5, 10, QChar('0')));
  for (int i = 0; i < 1000; ++i) Touch(folder + QString("/note%1.txt").arg(i));
  for (int i = 0; i < 100; ++i) QDir().mkdir(folder + QString("/sub%1").arg(i));

  TFileListBox files;
  files.SetMask("*.wav");
  const double fileListMs = MedianMs([&] { files.SetDirectory(folder); });
  std::printf("file_list_10000_wav_ms=%.2f\n", fileListMs);
  std::printf("file_list_items=%d\n", files.count());

  // Entering the folder: the folder list reads it, then the file list does.
  TDirectoryListBox folders(sonelka::Volumes(QList<sonelka::Volumes::Volume>{{"/", "/"}}));
  folders.SetFileList(&files);
  // After the first run the list already stands in the big folder; going to the parent first keeps
  // each run a real change. The figure covers both steps.
  const double enterMs = MedianMs([&] {
    folders.SetDirectory(temp.path());
    folders.SetDirectory(folder);
  });
  std::printf("enter_parent_then_big_folder_ms=%.2f\n", enterMs);
  return 0;
}
