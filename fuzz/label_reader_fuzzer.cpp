// Label files from arbitrary bytes: reading either refuses with a message
// naming the file and a line, or gives labels in range whose marks lie
// inside the title in order; and labels written back as seconds with 20
// decimals (frames / 44,100, cut, not rounded) read back to the same
// samples, which only exact decimal arithmetic does.
#include <cstdint>
#include <string>
#include <string_view>

#include "disc/Labels.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Exception.h"

namespace {

const std::string kName = "/m/live/marken.txt";

std::string TimeText(std::int64_t frames) {
  std::string text = std::to_string(frames / 44100) + ".";
  std::int64_t rest = frames % 44100;
  for (int digit = 0; digit < 20; ++digit) {
    rest *= 10;
    text += static_cast<char>('0' + rest / 44100);
    rest %= 44100;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<disc::Label> labels;
  try {
    labels = disc::ParseLabels(bytes, kName);
  } catch (const Exception& refused) {
    FUZZ_CHECK(refused.Message().starts_with("Markendatei " + kName + ", Zeile "));
    return 0;
  }
  std::string again;
  for (const disc::Label& label : labels) {
    FUZZ_CHECK(label.Start >= 0 && label.End >= label.Start);
    again += TimeText(label.Start) + "\t" + TimeText(label.End) + "\tx\n";
  }
  const std::vector<disc::Label> reread = disc::ParseLabels(again, kName);
  FUZZ_CHECK(reread.size() == labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    FUZZ_CHECK(reread[i].Start == labels[i].Start && reread[i].End == labels[i].End);
  }
  const std::int64_t frames = labels.empty() ? 0 : labels.back().End;
  const std::vector<std::int64_t> marks = disc::LabelMarks(labels, frames);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    FUZZ_CHECK(marks[i] > 0 && marks[i] < frames);
    FUZZ_CHECK(i == 0 || marks[i - 1] < marks[i]);
  }
  return 0;
}
