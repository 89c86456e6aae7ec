#pragma once
// Fixtures of the export's tests: WAV files written on the fly with
// libsndfile, and the real cdrdao and cueprint run on what was exported.
#include <fcntl.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "disc/TempFolder.h"

namespace disctest {

// Interleaved 16-bit frames, distinct for every seed, so that a test sees
// which title's sample lies where.
inline std::vector<std::int16_t> Pattern(std::int64_t frames, int seed) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
  std::uint32_t state = 0x12345u + static_cast<std::uint32_t>(seed) * 7919u;
  for (auto& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<std::int16_t>(state >> 16);
    if (s == 0) s = 1;  // zero is the padding's, never the title's
  }
  return samples;
}

// A sine of frequency Hz at amplitude (full scale 1.0), channels alike.
inline std::vector<double> Sine(double rate, std::int64_t frames, int channels, double frequency,
                                double amplitude) {
  std::vector<double> samples(static_cast<std::size_t>(frames * channels));
  for (std::int64_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i * channels + c)] = v;
  }
  return samples;
}

// format: e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16. Tags become RIFF INFO.
inline void WriteSound(const std::string& path, int format, int rate, int channels,
                       const std::vector<double>& samples, const std::string& title = {},
                       const std::string& artist = {}, const std::string& album = {}) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(file, SF_STR_ARTIST, artist.c_str());
  if (!album.empty()) sf_set_string(file, SF_STR_ALBUM, album.c_str());
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(file);
}

// A CD-audio title (plain PCM header) of these exact samples.
inline void WriteCdWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
}

// A CD-audio title of frames whose samples are a hole in the file: a
// long title for the sheets at no cost of disk.
inline void WriteSparseCdWav(const std::string& path, std::int64_t frames) {
  const auto data = static_cast<std::uint32_t>(frames * 4);
  unsigned char h[44] = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                         't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x44, 0xAC, 0,   0,
                         0x10, 0xB1, 2,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
  for (int i = 0; i < 4; ++i) {
    h[4 + i] = static_cast<unsigned char>((data + 36) >> (8 * i));
    h[40 + i] = static_cast<unsigned char>(data >> (8 * i));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(::write(fd, h, sizeof h), static_cast<ssize_t>(sizeof h));
  EXPECT_EQ(::ftruncate(fd, 44 + data), 0);
  ::close(fd);
}

// All samples of a file as 16-bit, interleaved.
inline std::vector<std::int16_t> ReadShorts(const std::string& path, SF_INFO* infoOut = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  if (infoOut) *infoOut = info;
  return samples;
}

struct Ran {
  int Status = -1;  // exit code, or -1 when it did not end normally
  std::string Out;  // standard output (and error when merged)
};

// Runs a program in folder with an argument list, no shell.
inline Ran RunTool(const std::vector<std::string>& args, const std::string& folder,
                   bool withErrors = true) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    if (withErrors) {
      ::dup2(pipeFds[1], 2);
    } else {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  Ran ran;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    ran.Out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// The samples cdrdao would write, as `cdrdao show-data` prints them
// (the audio after the lead-in's 150 sectors), interleaved.
inline std::vector<std::int16_t> ShownData(const std::string& folder, const std::string& sheet) {
  const Ran ran = RunTool({"cdrdao", "show-data", sheet}, folder, false);
  std::vector<std::int16_t> samples;
  // Lines "  index:  left  right".
  const char* p = ran.Out.c_str();
  for (char* end = nullptr;; p = end) {
    std::strtol(p, &end, 10);
    if (end == p || *end != ':') break;
    p = end + 1;
    const long left = std::strtol(p, &end, 10);
    p = end;
    const long right = std::strtol(p, &end, 10);
    if (end == p) break;
    samples.push_back(static_cast<std::int16_t>(left));
    samples.push_back(static_cast<std::int16_t>(right));
  }
  return samples;
}

// Per track from `cdrdao show-toc`: the sectors of its pregap and its start
// (after the 150 sectors before the first track).
struct ShownTrack {
  long Pregap = 0;
  long Start = 0;
  long End = 0;
};
inline std::vector<ShownTrack> ShownToc(const std::string& text) {
  std::vector<ShownTrack> tracks;
  std::size_t at = 0;
  while ((at = text.find("TRACK ", at)) != std::string::npos) {
    ShownTrack track;
    const std::size_t next = text.find("TRACK ", at + 1);
    const std::string block = text.substr(at, next == std::string::npos ? next : next - at);
    const auto number = [&](const char* key) {
      const std::size_t k = block.find(key);
      return k == std::string::npos ? 0L : std::stol(block.substr(block.find('(', k) + 1));
    };
    track.Pregap = number("PREGAP");
    track.Start = number("START");
    track.End = number("END");
    tracks.push_back(track);
    at += 6;
  }
  return tracks;
}

// A folder with "out" for the export, and CD-audio titles of samples of
// their own, remembered by path.
class ExportFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(Path("out"));
  }
  std::string Title(const std::string& name, std::int64_t frames, int seed) {
    samples_[Path(name)] = Pattern(frames, seed);
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    WriteCdWav(Path(name), samples_[Path(name)]);
    return Path(name);
  }

  std::map<std::string, std::vector<std::int16_t>> samples_;
};

}  // namespace disctest
