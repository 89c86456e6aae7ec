#pragma once
// A temporary folder per test: created fresh under $TMPDIR (or /tmp when
// that is unset or empty), removed with all it holds when the object goes.
#include <string>

namespace testsupport {

class TempFolder {
 public:
  // prefix names the folder, e.g. "sonelka-ini"; throws std::system_error
  // when the folder cannot be made.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testsupport
