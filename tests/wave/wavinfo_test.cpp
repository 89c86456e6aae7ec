/*
 * Runs the built wavinfo program as a child process and compares its exit code and standard output
 * byte for byte. Each test writes its wave files to a temporary folder, passes their paths as
 * arguments and checks the JSON line, the raw sample bytes or the help text that comes back. Exit
 * code 0 means the tool gave its answer, even if that answer is a refused or missing file; 2
 * stands for wrong arguments.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "sonelka/Version.h"
#include "testsupport/TempFolder.h"
#include "wave/WaveFixtures.h"

using namespace wavetest;
namespace fs = std::filesystem;

namespace {

// exitCode is -1 if the pipe could not be made or the child did not exit normally, for instance
// when a signal ended it.
struct ToolRun {
  int exitCode;
  std::string out;
};

// Runs wavinfo with args; standard error is dropped, standard output kept.
ToolRun RunWavinfo(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, ""};
  // Built before the fork: the child only calls what is safe there.
  std::vector<char*> argv{const_cast<char*>(WAVINFO_PATH)};
  // The pointers lead into args, which outlives the call. The casts are there because execv wants
  // char* elements, though it does not change the strings.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  // execv returns only if it failed. _exit then ends the child without running the test program's
  // exit handlers or flushing its copied output buffers a second time.
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    ::close(pipeFds[0]);
    ::execv(WAVINFO_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent has closed its write end by now, or read would never report the end. Everything is
  // read before waitpid: a child with more output than the pipe holds would block while the parent
  // waited for it. Appending by length keeps NUL bytes, which sample data contains.
  ToolRun run{-1, ""};
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

class WavinfoTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Must stay declared before dir_, which is initialised from it.
  testsupport::TempFolder folder_{"sonelka-wavinfo"};
  std::string dir_ = folder_.Path();
};

// Puts the path in unescaped, so it suits only names without quotes, backslashes or control
// characters. It also adds the outer closing brace; rest closes the format object itself.
std::string Verdict(const std::string& file, const std::string& rest) {
  return "{\"file\":\"" + file + "\"," + rest + "}\n";
}

TEST_F(WavinfoTest, PrintsTheVerdictAsOneJsonLine) {
  const std::string pcm = Put("pcm.wav", Riff({Fmt(1, 1, 8000, 8), Chunk("data", Pattern(100))}));
  // The fact chunk holds 7 in little-endian order, which must come back as sample_count, and its
  // 12 bytes move the data from 44 to 56.
  const std::string adpcm =
      Put("adpcm.wav",
          Riff({Fmt(2, 2, 44100, 4), Chunk("fact", {7, 0, 0, 0}), Chunk("data", Pattern(8))}));
  // The 18-byte fmt body puts the data at 12 + 8 + 18 + 8 = 46. Rate 0 raises the division error,
  // and the fields filled in before it must still be printed.
  const std::string zeroRate =
      Put("zero.wav", Riff({Chunk("fmt ", FmtBody(1, 2, 0, 16, 18, 0, 4)), Chunk("data", {})}));
  const std::string odd = dir_ + "/a \"quoted\"\nname\\.wav";  // does not exist
  const std::string oddJson = dir_ + "/a \\\"quoted\\\"\\u000aname\\\\.wav";
  struct Case {
    std::string file;
    std::string expected;
  } const cases[] = {
      {pcm,
       Verdict(pcm,
               "\"ok\":true,\"exception\":null,\"error_code\":0,\"data_start\":44,"
               "\"data_size\":100,\"sample_count\":100,\"format\":{\"tag\":1,\"channels\":"
               "1,\"rate\":8000,\"avg_bytes\":8000,\"block_align\":1,\"bits\":8,\"cb_size\":0}")},
      {adpcm, Verdict(adpcm,
                      "\"ok\":false,\"exception\":null,\"error_code\":9,\"data_start\":56,"
                      "\"data_size\":8,\"sample_count\":7,\"format\":{\"tag\":2,\"channels\":"
                      "2,\"rate\":44100,\"avg_bytes\":44100,\"block_align\":1,\"bits\":4,"
                      "\"cb_size\":0}")},
      {zeroRate,
       Verdict(zeroRate,
               "\"ok\":false,\"exception\":\"Division durch Null\",\"error_code\":0,"
               "\"data_start\":46,\"data_size\":0,\"sample_count\":0,\"format\":{\"tag\":1,"
               "\"channels\":2,\"rate\":0,\"avg_bytes\":4,\"block_align\":4,\"bits\":16,"
               "\"cb_size\":0}")},
      {odd, "{\"file\":\"" + oddJson + "\",\"ok\":false,\"exception\":\"Datei " + oddJson +
                " kann nicht geöffnet werden: No such file or directory\",\"error_code\":0,"
                "\"data_start\":0,\"data_size\":0,\"sample_count\":0,\"format\":{\"tag\":0,"
                "\"channels\":0,\"rate\":0,\"avg_bytes\":0,\"block_align\":0,\"bits\":0,"
                "\"cb_size\":0}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ToolRun run = RunWavinfo({c.file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST_F(WavinfoTest, DataModeWritesExactlyTheSampleBytes) {
  const Bytes samples = Pattern(10000);  // two full pieces and a short one
  // The LIST behind the data must not turn up in the output.
  const std::string good =
      Put("good.wav", Riff({Fmt(), Chunk("data", samples), Chunk("LIST", Bytes(9, 1))}));
  const std::string refused =
      Put("float.wav", Riff({Fmt(3, 2, 44100, 32), Chunk("data", samples)}));
  ToolRun run = RunWavinfo({"--data", good});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string(samples.begin(), samples.end()));
  // A float file is refused: nothing is written, yet the exit code stays 0, so it does not tell a
  // refusal from success.
  run = RunWavinfo({"--data", refused});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
}

TEST_F(WavinfoTest, UsageErrorsExitWithTwo) {
  // The file exists and can be read, so the 2 comes from the arguments alone.
  const std::string file = Put("x.wav", Riff({Fmt()}));
  const std::vector<std::string> usages[] = {{},
                                             {"--data"},
                                             {"--verbose", file},
                                             {file, file},
                                             {"--data", file, file},
                                             {"--help", file},
                                             {"--version", "--help"}};
  for (const auto& args : usages) {
    ToolRun run = RunWavinfo(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
  }
}

// Alone, they answer on standard output; the version is the build's.
TEST_F(WavinfoTest, HelpAndVersionAnswer) {
  const ToolRun version = RunWavinfo({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "wavinfo (Sonelka) " + std::string(build_info::kVersion) + "\n");
  const ToolRun help = RunWavinfo({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this checks that the output begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind("usage: wavinfo [--data] FILE\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
}

}  // namespace
