/*
 * Runs file and memory streams through one sequence of reads and seeks, using them through the
 * common TStream interface, and checks the message raised when a file cannot be opened. Each
 * stream keeps a position that reads and seeks move, so the steps of the sequence build on one
 * another and their order matters.
 */
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Exception.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using platform::SeekOrigin;
using platform::TStream;

namespace {

class StreamTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{"sonelka-stream"};
  std::string dir_ = folder_.Path();
};

// Both streams must behave alike: the reader is tested on memory and runs on files.
TEST_F(StreamTest, FileAndMemoryStreamsReadAndSeekAlike) {
  // Each byte is its offset plus one, so a value read tells where it came from: after the seek to
  // 7 the first byte is 8.
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::string path = dir_ + "/ten.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 10);
  std::unique_ptr<TStream> streams[] = {std::make_unique<platform::TFileStream>(path),
                                        std::make_unique<platform::TMemoryStream>(bytes)};
  for (auto& s : streams) {
    std::uint8_t buf[16] = {};
    EXPECT_EQ(s->Size(), 10);
    EXPECT_EQ(s->Read(buf, 4), 4);
    EXPECT_EQ(buf[3], 4);
    EXPECT_EQ(s->Seek(-5, SeekOrigin::Current), 4);  // before 0: stays
    EXPECT_EQ(s->Seek(-3, SeekOrigin::End), 7);
    EXPECT_EQ(s->Read(buf, 16), 3);  // short at the end
    EXPECT_EQ(buf[0], 8);
    EXPECT_EQ(s->Read(buf, 16), 0);
    // A position past the end is allowed; reads there return 0 and leave it at 100.
    EXPECT_EQ(s->Seek(100, SeekOrigin::Beginning), 100);
    EXPECT_EQ(s->Read(buf, 4), 0);
    EXPECT_EQ(s->Read(buf, -1), 0);
    EXPECT_EQ(s->Seek(INT64_MAX, SeekOrigin::Current), 100);  // would overflow: stays
    EXPECT_EQ(s->Position(), 100);
  }
}

TEST_F(StreamTest, OpenFailureNamesTheFileAndTheReason) {
  const std::string fifo = dir_ + "/pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // On Linux a folder can be opened for reading, so open alone does not report it. The reasons are
  // the system's own error texts, in English here.
  struct Case {
    std::string path;
    std::string reason;
  } const cases[] = {
      {dir_ + "/missing.wav", "No such file or directory"},
      {dir_, "Is a directory"},
      {fifo, "Invalid argument"},  // a pipe has no size; opening it must not hang either
  };
  for (const auto& c : cases) {
    try {
      platform::TFileStream stream(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), "Datei " + c.path + " kann nicht geöffnet werden: " + c.reason);
    }
  }
}

}  // namespace
