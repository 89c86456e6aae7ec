// A title like real music, measured here and by ffmpeg's own EBU R128 meter
// (the ebur128 filter), which shares no code with libebur128.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "levels/LevelFixtures.h"
#include "levels/Levels.h"

using namespace levels;
using namespace levelstest;

namespace {

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Runs the program with an argument list, no shell; returns its standard
// error, where ffmpeg writes its log.
std::string RunForLog(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return "";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string log;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    log.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return log;
}

double Figure(const std::string& summary, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(summary, match, std::regex(pattern))) return std::nan("");
  return std::stod(match[1].str());
}

// Noise through a gentle low-pass, swelling and fading, under three tones
// that come and go, different in each channel. Seeded: the same every run.
std::vector<int> MusicLike(const TFormat& f, double seconds) {
  std::mt19937 random(20261216);
  double lowPassed[2] = {0, 0};
  const auto noise = [&](int channel) {
    const double white = static_cast<double>(random()) / std::mt19937::max() * 2 - 1;
    lowPassed[channel] += 0.15 * (white - lowPassed[channel]);
    return lowPassed[channel];
  };
  return Samples(f, seconds, [&](std::int64_t i, int c) {
    const double t = static_cast<double>(i) / f.Rate;
    const double swell = 0.2 + 0.8 * std::pow(std::sin(std::numbers::pi * t / seconds), 2);
    const double tones = 0.12 * std::sin(2 * std::numbers::pi * 220 * t) * (t < 4 ? 1 : 0.3) +
                         0.08 * std::sin(2 * std::numbers::pi * (c ? 660 : 550) * t) +
                         0.05 * std::sin(2 * std::numbers::pi * 3000 * t) * (t > 5 ? 1 : 0);
    return 0.5 * (1.4 * swell * noise(c) + tones);
  });
}

class FfmpegTest : public LevelsTest {};

TEST_F(FfmpegTest, AMusicLikeTitleReadsAsFfmpegReadsIt) {
  const std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
  if (!ffmpeg) GTEST_SKIP() << "ffmpeg is not installed";
  const TFormat cd;
  const std::string path = Write("music.wav", WavBytes(cd, MusicLike(cd, 30)));
  const TTitleLevels levels = MeasureTitle(path);
  ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;

  const std::string log =
      RunForLog(*ffmpeg, {"-nostats", "-hide_banner", "-i", path, "-filter_complex",
                          "ebur128=peak=true", "-f", "null", "-"});
  const std::size_t summary = log.rfind("Summary:");
  ASSERT_NE(summary, std::string::npos) << log;
  const std::string figures = log.substr(summary);
  // ffmpeg prints one decimal: its figure may be off by half a tenth. The
  // range needs a title of some length: libebur128 takes a short-term block
  // every second, ffmpeg every tenth.
  const double printed = 0.05;
  EXPECT_NEAR(levels.IntegratedLufs, Figure(figures, R"(I:\s+(-?[0-9.]+) LUFS)"), 0.1 + printed)
      << figures;
  EXPECT_NEAR(levels.RangeLu, Figure(figures, R"(LRA:\s+([0-9.]+) LU)"), 0.1 + printed) << figures;
  EXPECT_NEAR(levels.TruePeakDbtp, Figure(figures, R"(Peak:\s+(-?[0-9.]+) dBFS)"), 0.1 + printed)
      << figures;
}

}  // namespace
