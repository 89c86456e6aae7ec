#pragma once
// Label files as Audacity exports them ("Marken exportieren"): one label a
// line, "start<TAB>end<TAB>text", times in seconds with a decimal point
// ("12.345678"); a point label has start == end. A line Audacity writes
// after a label with a frequency range ("\<TAB>low<TAB>high") belongs to the
// label before it and is skipped. Plain data; any thread.
//
//   0.000000	0.000000	Intro
//   184.123456	184.123456	Zweites Lied
//   401.5	455.25	Applaus
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

// A label's times as 44,100 Hz sample positions: round(t * 44100) of the
// decimal as written, exactly (no binary floating point in between), a half
// rounded away from zero.
struct Label {
  std::int64_t Start = 0;
  std::int64_t End = 0;  // >= Start
  std::string Text;      // as written (UTF-8 by Audacity)
  bool operator==(const Label&) const = default;
};

// Far beyond any label file of a CD's tracks.
constexpr std::size_t kMaxLabelFileBytes = 16 << 20;

// The labels of a file's bytes, in the file's order. Raises Exception
// "Markendatei <name>, Zeile N: <why>" for a line that is no label.
std::vector<Label> ParseLabels(std::string_view bytes, const std::string& name);
// The same of the file at path; a file that cannot be read raises
// "Markendatei <path> kann nicht gelesen werden: <why>".
std::vector<Label> ReadLabels(const std::string& path);

// Where tracks start by these labels: each label's start (a region's end
// starts nothing: the recording is not cut, so what follows a region stays
// with it), in order, each once, after 0 and before frames only.
std::vector<std::int64_t> LabelMarks(const std::vector<Label>& labels, std::int64_t frames);

}  // namespace disc
