#pragma once
// Which of a list of paths name readable regular files; the rest with the
// reason in the window's language. Touches the file system, so the window
// runs it off the main thread. Any thread.
#include <string>
#include <vector>

namespace disc {

struct UnreadableFile {
  std::string Path;
  std::string Reason;
};

struct FileCheck {
  std::vector<std::string> Readable;  // in the order given
  std::vector<UnreadableFile> Rest;   // in the order given
};

FileCheck CheckFiles(const std::vector<std::string>& paths);

// One German message naming the files together, the first few of many;
// empty for none.
std::string UnreadableText(const std::vector<UnreadableFile>& files);

}  // namespace disc
