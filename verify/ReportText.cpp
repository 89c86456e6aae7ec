/*
 * Words a VerifyReport in German. ReportText puts the offset line first, then the differences in
 * the table of contents and the texts, then the tracks, and closes with SummaryText. SummaryText
 * tests for an error, a cancel and a pass in that order, and only then gathers what deviates. The
 * functions keep no state and only read the report.
 */
#include <algorithm>

#include "disc/Texts.h"
#include "verify/Verify.h"

namespace verify {
namespace {

std::string Samples(std::int64_t count) {
  return disc::Grouped(count) + (count == 1 ? " Sample" : " Samples");
}

// Appended: of "+" + a temporary GCC 12 at -O3 warns falsely (-Wrestrict).
std::string Signed(std::int64_t count) {
  // Only a count above zero gets the plus; zero and negative counts are left to disc::Grouped.
  std::string out(count > 0 ? 1 : 0, '+');
  out += disc::Grouped(count);
  return out;
}

std::string OffsetLine(const VerifyReport& report) {
  // Has to come before the offset is dereferenced below.
  if (!report.Offset) {
    return "Versatz des Laufwerks nicht gefunden: der Anfang von Track 1 liegt nicht innerhalb "
           "von ±" +
           Samples(kOffsetSearch) + "; ohne Versatz verglichen";
  }
  if (report.OffsetAssumed) return "Track 1 ist still: ohne Versatz verglichen";
  const std::int64_t offset = *report.Offset;
  if (offset == 0) return "Versatz des Laufwerks: 0 Samples";
  // The direction matters only in the first half: an offset of +6 or -6 alike leaves 6 samples
  // uncompared at each end.
  return "Versatz des Laufwerks: " + Signed(offset) + " Samples; die ersten und letzten " +
         Samples(std::abs(offset)) + " der CD sind nicht verglichen";
}

// Where in a track: from its start, "in der Pause davor" before it.
std::string Where(std::int64_t frame) {
  // Has to precede the division, which would round a negative frame towards zero: -100 / 588 gives
  // sector 0.
  if (frame < 0) return "in der Pause davor";
  return "ab Sample " + disc::Grouped(frame) + " (" +
         disc::MsfText(frame / disc::kFramesPerSector) + ")";
}

std::string TrackLine(std::size_t index, const TrackCheck& check) {
  const std::string name = "Track " + std::to_string(index + 1) + ": ";
  switch (check.Result) {
    case Verdict::Identical:
      return name + "identisch";
    case Verdict::Differs:
      return name + "verschieden " + Where(check.FirstDiffering) + ", " + Samples(check.Differing) +
             " verschieden";
    case Verdict::Unreadable:
      return name + "unlesbar (" + check.Error + ")";
  }
  // Reached only when Result holds none of the enumerators; the line then carries the name alone.
  return name;
}

std::size_t CountOf(const VerifyReport& report, Verdict verdict) {
  return static_cast<std::size_t>(
      std::count_if(report.Tracks.begin(), report.Tracks.end(),
                    [verdict](const TrackCheck& t) { return t.Result == verdict; }));
}

std::string Tracks(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " Track" : " Tracks");
}

}  // namespace

std::string SummaryText(const VerifyReport& report) {
  if (!report.Error.empty()) return "Die CD ließ sich nicht prüfen: " + report.Error;
  if (report.Cancelled) return "Prüfen abgebrochen";
  if (report.Passed()) {
    return "Die CD stimmt: " + Tracks(report.Tracks.size()) +
           " Sample für Sample gleich, Inhaltsverzeichnis und CD-TEXT wie erwartet";
  }
  // Gathers one phrase per kind of deviation. Counts of zero add nothing: two differing tracks and
  // one unreadable give "2 Tracks verschieden" and "1 Track unlesbar".
  std::vector<std::string> what;
  if (const std::size_t n = CountOf(report, Verdict::Differs))
    what.push_back(Tracks(n) + " verschieden");
  if (const std::size_t n = CountOf(report, Verdict::Unreadable))
    what.push_back(Tracks(n) + " unlesbar");
  if (!report.TocDifferences.empty()) what.push_back("Inhaltsverzeichnis abweichend");
  if (!report.TextDifferences.empty()) what.push_back("CD-TEXT abweichend");
  if (!report.Offset) what.push_back("Versatz nicht gefunden");
  return "Die CD weicht ab: " + disc::JoinCut(what, what.size());
}

std::string ReportText(const VerifyReport& report) {
  std::string text;
  // With an error the disc was not read at all, so the summary stands alone.
  if (report.Error.empty()) {
    text += OffsetLine(report) + "\n";
    for (const std::string& line : report.TocDifferences) text += line + "\n";
    for (const std::string& line : report.TextDifferences) text += line + "\n";
    // A TrackCheck starts out as Identical, so after a cancel an entry never filled in would read
    // "identisch".
    if (!report.Cancelled)
      for (std::size_t i = 0; i < report.Tracks.size(); ++i)
        text += TrackLine(i, report.Tracks[i]) + "\n";
  }
  // The summary ends the text without a line break of its own.
  return text + SummaryText(report);
}

}  // namespace verify
