/*
 * Has mkdtemp make the folder and replace the pattern's six X characters in place, so the pattern
 * is the real path only after that call.
 */
#include "testsupport/TempFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {
namespace {

std::string TempRoot() {
  const char* root = std::getenv("TMPDIR");
  return root && *root ? root : "/tmp";
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = TempRoot() + "/" + prefix + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    // Throwing here means the destructor never runs, so remove_all cannot meet an unset path.
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;  // a test that failed half-way leaves what it leaves
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
