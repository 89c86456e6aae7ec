/*
 * Turns the text of a label file into labels counted in CD frames, and those into track starts.
 * ReadLabels loads the bytes and hands them to ParseLabels, which splits them into lines and has
 * LabelOf take each apart. The helpers throw a bare reason; ParseLabels alone knows the line
 * number and adds it with the file's name. LabelMarks works on the finished list.
 */
#include "disc/Labels.h"

#include <algorithm>

#include "disc/Layout.h"
#include "disc/Texts.h"
#include "disc/detail/ReadWhole.h"
#include "platform/Exception.h"

namespace disc {
namespace {

struct LabelLineError {
  std::string reason;
};

// Whole seconds of more digits are past any recording (kMaxTitleFrames is
// 24,932,236 seconds) before their frames could leave int64.
constexpr std::size_t kMaxWholeDigits = 10;

// round(seconds * 44100) of a decimal "123.456", exactly: the digits are
// multiplied by 44,100 as a decimal number, so that the first digit after
// the point says whether to round up.
std::int64_t LabelFramesOf(std::string_view text, const char* what) {
  auto refuse = [&] {
    return LabelLineError{std::string(what) + " „" + ShownText(text, 40) +
                          "“ ist keine Zeit in Sekunden (wie 12.345678)"};
  };
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Digits are needed before the point, and after it if there is one: "5.", ".5", "-1" and "1,5"
  // are all refused.
  if (whole.empty() || !digits(whole) || !digits(fraction) ||
      (point != std::string_view::npos && fraction.empty()))
    throw refuse();
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // Counted after leading zeros are gone, so padding alone refuses nothing.
  if (whole.size() > kMaxWholeDigits) throw refuse();
  // Least significant digit first.
  std::vector<int> product;
  product.reserve(whole.size() + fraction.size() + 6);
  std::int64_t carry = 0;
  // One step of long multiplication: the carry keeps what belongs to higher digits. "1.5" leaves
  // 0, 0, 5, 1, 6, 6 in product, lowest first; the lowest is the fraction's digit, the rest read
  // 66150.
  const auto take = [&](char c) {
    carry += (c - '0') * kCdRate;
    product.push_back(static_cast<int>(carry % 10));
    carry /= 10;
  };
  std::for_each(fraction.rbegin(), fraction.rend(), take);
  std::for_each(whole.rbegin(), whole.rend(), take);
  for (; carry > 0; carry /= 10) product.push_back(static_cast<int>(carry % 10));
  std::int64_t frames = 0;
  for (std::size_t i = product.size(); i-- > fraction.size();) frames = frames * 10 + product[i];
  // The highest digit after the point decides: "0.00002" is 0.882 frames and becomes 1.
  if (!fraction.empty() && product[fraction.size() - 1] >= 5) ++frames;
  if (frames > kMaxTitleFrames) throw refuse();
  return frames;
}

Label LabelOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos)
    throw LabelLineError{"keine Marke (Anfang, Tabulator, Ende, Tabulator, Text)"};
  const std::size_t tab2 = line.find('\t', tab + 1);
  Label label;
  label.Start = LabelFramesOf(line.substr(0, tab), "der Anfang");
  // Without a second tab the end time runs to the end of the line and Text stays empty.
  label.End = LabelFramesOf(
      line.substr(tab + 1, tab2 == std::string_view::npos ? tab2 : tab2 - tab - 1), "das Ende");
  if (label.End < label.Start) throw LabelLineError{"das Ende liegt vor dem Anfang"};
  if (tab2 != std::string_view::npos) label.Text = std::string(line.substr(tab2 + 1));
  return label;
}

}  // namespace

std::vector<Label> ParseLabels(std::string_view bytes, const std::string& name) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<Label> labels;
  std::size_t number = 0;
  try {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      std::string_view line = bytes.substr(0, end);
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
      // Counted before any line is skipped, so blank and frequency lines count too and the number
      // in a message matches the file.
      ++number;
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line.empty()) continue;
      // The frequency range of the label before it.
      if (line.starts_with("\\\t")) {
        if (labels.empty()) throw LabelLineError{"ein Frequenzbereich ohne Marke davor"};
        continue;
      }
      labels.push_back(LabelOf(line));
    }
  } catch (const LabelLineError& error) {
    throw Exception("Markendatei " + name + ", Zeile " + std::to_string(number) + ": " +
                    error.reason);
  }
  return labels;
}

std::vector<Label> ReadLabels(const std::string& path) {
  const std::string bytes =
      detail::ReadWhole(path, kMaxLabelFileBytes, "Markendatei ", "zu groß für eine Markendatei");
  return ParseLabels(bytes, path);
}

// With frames 1000, starts 700, 0, 300, 300 and 1000 give 300 and 700. Sorting comes first because
// unique drops only neighbouring duplicates.
std::vector<std::int64_t> LabelMarks(const std::vector<Label>& labels, std::int64_t frames) {
  std::vector<std::int64_t> marks;
  for (const Label& label : labels) {
    if (label.Start > 0 && label.Start < frames) marks.push_back(label.Start);
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

}  // namespace disc
