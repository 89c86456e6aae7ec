// The Red Book layout of 10,000 titles, as the window recomputes it on every
// change to a playlist. Prints layout_10k_ms: the median of several runs of
// the slower of the two pauses (gapless cuts titles into pieces). And
// split_99_layout_ms: a 74-minute recording split into 99 tracks in the
// disc model, a mark near the start moved (by a few samples, back and
// forth) and the disc laid out anew, the median of many.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "disc/DiscModel.h"
#include "disc/Layout.h"

namespace {

constexpr int kRuns = 21;

// Titles of 2 to 6 minutes with odd lengths, some not CD audio and a few
// refused, so every finding is computed.
std::vector<disc::DiscTitle> Titles() {
  std::vector<disc::DiscTitle> titles;
  std::uint32_t x = 1;
  for (int i = 0; i < 10'000; ++i) {
    x = x * 1664525u + 1013904223u;
    const auto frames = static_cast<std::int64_t>(120 * 44100 + x % (240 * 44100));
    const disc::TitleKind kind = i % 97 == 0   ? disc::TitleKind::NotAWave
                                 : i % 13 == 0 ? disc::TitleKind::NotCdAudio
                                               : disc::TitleKind::CdAudio;
    titles.push_back({kind, kind == disc::TitleKind::NotAWave ? 0 : frames, {}});
  }
  return titles;
}

double MedianMs(const std::vector<disc::DiscTitle>& titles, disc::Pause pause) {
  std::vector<double> ms;
  std::size_t sink = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const disc::DiscLayout layout = disc::LayOut(titles, pause);
    const auto end = std::chrono::steady_clock::now();
    sink += layout.Findings.size();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  if (sink == 0) std::fprintf(stderr, "no findings: the titles are not what this measures\n");
  return ms[ms.size() / 2];
}

double SplitMs() {
  constexpr std::int64_t kRecording = 74 * 60 * 44100 + 123;
  disc::DiscModel model;
  disc::TitleFacts facts;
  facts.State = disc::TitleFacts::Reading::Known;
  facts.FormatTag = 1;
  facts.SamplesPerSec = facts.SourceRate = 44100;
  facts.BitsPerSample = 16;
  facts.Channels = 2;
  facts.Frames = facts.SourceFrames = kRecording;
  disc::TitleId id = model.Insert(0, {{"/recording.wav", 0, 0}})[0];
  model.SetFacts(id, facts);
  for (int i = 1; i < 99; ++i) id = model.Split(id, kRecording / 99 + 7 * i);
  (void)model.Layout();
  // The second mark: nearly the whole disc after it is laid out anew.
  const disc::TitleId moved = model.At(2).Id;
  const std::int64_t at = model.At(2).Choice.Source.First;
  std::vector<double> ms;
  for (int run = 0; run < 201; ++run) {
    const auto start = std::chrono::steady_clock::now();
    model.MoveMark(moved, at + (run % 2 == 0 ? 301 : 0));
    const disc::DiscLayout& layout = model.Layout();
    const auto end = std::chrono::steady_clock::now();
    if (layout.Tracks.size() != 99) std::fprintf(stderr, "not 99 tracks\n");
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  const auto titles = Titles();
  const double pauses = MedianMs(titles, disc::Pause::TwoSeconds);
  const double gapless = MedianMs(titles, disc::Pause::None);
  std::fprintf(stderr, "2 s pauses: %.3f ms, gapless: %.3f ms\n", pauses, gapless);
  std::printf("layout_10k_ms=%.3f\n", std::max(pauses, gapless));
  std::printf("split_99_layout_ms=%.4f\n", SplitMs());
  return 0;
}
