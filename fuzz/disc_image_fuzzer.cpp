// Arbitrary bytes as the sheet of a disc image, compared with a disc of one
// four-second title: the first byte picks a CUE sheet or a cdrdao TOC file,
// the rest is the sheet. Beside it lie "a.bin" (twenty sectors of sound)
// and the title itself, so a sheet can name real data. Checked: whatever
// libcdio makes of the sheet (no tracks, tracks out of order, a lead-out
// before them, sectors it cannot read), the comparison gives one verdict
// per expected track, counts that are never negative, and a report in
// valid UTF-8 whose last line is the summary.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/detail/Export.h"
#include "fuzz/FuzzCheck.h"
#include "verify/Verify.h"
#include "wave/WavHeader.h"

namespace {

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  static const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") +
                                  "/sonelka-disc-image-fuzz-" + std::to_string(::getpid());
  return path;
}

void RemoveFolder() { std::filesystem::remove_all(Folder()); }

std::string Sound(std::int64_t frames) {
  std::string bytes(static_cast<std::size_t>(frames) * 4, '\0');
  std::uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

const verify::ExpectedDisc& Expected() {
  static const verify::ExpectedDisc expected = [] {
    const std::string title = Folder() + "/t.wav";
    const std::string samples = Sound(4 * 44100);
    std::ofstream(title, std::ios::binary)
        << wave::PcmWavHeader(2, 44100, 16, static_cast<std::uint32_t>(samples.size())) << samples;
    disc::ExportRequest request;
    request.Paths = {title};
    request.CdText.Disc = {"Platte", "Band"};
    return verify::ExpectedDiscOf(request);
  }();
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool made = [] {
    const std::string folder = Folder();  // made before the exit handler: outlives it
    std::atexit(RemoveFolder);
    const bool ok = ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
    std::ofstream(folder + "/a.bin", std::ios::binary) << Sound(20 * 588);
    return ok;
  }();
  FUZZ_CHECK(made);
  const std::string sheet = Folder() + ((data[0] & 1) ? "/disc.cue" : "/disc.toc");
  // libcdio 2.1 looks for a TOC file's data in the working folder, not
  // beside the sheet: the data file is named by its full path.
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::size_t at = 0; (at = text.find("\"a.bin\"", at)) != std::string::npos;) {
    const std::string full = "\"" + Folder() + "/a.bin\"";
    text.replace(at, 7, full);
    at += full.size();
  }
  std::ofstream(sheet, std::ios::binary | std::ios::trunc) << text;

  const verify::VerifyReport report = verify::VerifyDisc(sheet, Expected());
  const std::string shown = verify::ReportText(report);
  FUZZ_CHECK(disc::detail::IsUtf8(shown));
  FUZZ_CHECK(shown.ends_with(verify::SummaryText(report)));
  if (report.Error.empty()) {
    FUZZ_CHECK(report.Tracks.size() == 1);
    for (const verify::TrackCheck& t : report.Tracks)
      FUZZ_CHECK(t.Differing >= 0 && t.NotCompared >= 0 &&
                 t.Differing + t.NotCompared <= 300 * 588);
  }
  ::unlink(sheet.c_str());
  return 0;
}
