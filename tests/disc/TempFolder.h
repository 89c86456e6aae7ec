/*
 * Gives each test its own folder and lets it store, load and count files there by relative name.
 * SetUp must have run first, since Path builds on the dir_ it fills.
 */
#pragma once
// A fresh folder per test under $TMPDIR, removed with everything in it
// afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport/TempFolder.h"

namespace disctest {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TempFolder>("sonelka-disc");
    dir_ = folder_->Path();
  }
  void TearDown() override { folder_.reset(); }

  std::string Path(const std::string& relative) const { return dir_ + '/' + relative; }
  void Store(const std::string& relative, const std::string& bytes) const {
    // Creates missing parent folders first, because ofstream cannot.
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string Load(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::size_t EntryCount(const std::string& relative) const {
    std::size_t count = 0;
    // Counts direct entries only; a subfolder counts as one.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Path(relative)))
      ++count;
    return count;
  }

  std::unique_ptr<testsupport::TempFolder> folder_;
  std::string dir_;
};

}  // namespace disctest
