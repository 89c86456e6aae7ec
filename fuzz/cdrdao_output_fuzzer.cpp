// cdrdao's output as a burner run or a bus scan might print it, cut into
// pieces whose size the first byte picks. The reader must keep its promises
// whatever comes: lines without line ends and of bounded length, a progress
// fraction in [0, 1] and a time left that is finite and not negative, the
// same lines however the output is cut, and drives with a device.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "burn/CdrdaoOutput.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::vector<burn::LogReader::Line> ReadAll(std::string_view bytes, std::size_t piece,
                                           burn::LogReader& reader) {
  std::vector<burn::LogReader::Line> lines;
  burn::TimeLeft left;
  double seconds = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (auto& line : reader.Feed(bytes.substr(at, piece))) lines.push_back(std::move(line));
    if (const auto wrote = reader.LastWrote()) {
      const double fraction = wrote->Fraction();
      FUZZ_CHECK(fraction >= 0 && fraction <= 1);
      left.Observe(fraction, seconds += 1);
      if (const auto rest = left.Seconds()) {
        FUZZ_CHECK(std::isfinite(*rest) && *rest >= 0);
        FUZZ_CHECK(!burn::ClockText(*rest).empty());
      }
    }
  }
  for (auto& line : reader.Finish()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  burn::LogReader cut;
  burn::LogReader whole;
  const auto lines = ReadAll(bytes, piece, cut);
  const auto once = ReadAll(bytes, bytes.size() + 1, whole);
  FUZZ_CHECK(lines.size() == once.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    FUZZ_CHECK(line.Text == once[i].Text && line.Progress == once[i].Progress);
    FUZZ_CHECK(!line.Text.empty() && line.Text.size() <= 4096);
    FUZZ_CHECK(line.Text.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(line.Progress == burn::ParseWrote(line.Text).has_value());
  }
  FUZZ_CHECK(cut.Tail(3).size() <= 3);
  FUZZ_CHECK(cut.Tail(1000) == whole.Tail(1000));
  FUZZ_CHECK(cut.Track() >= 0 && cut.Track() <= 99);

  for (const burn::Drive& drive : burn::ParseDrives(bytes)) {
    FUZZ_CHECK(!drive.Device.empty());
    FUZZ_CHECK(!burn::DriveLabel(drive).empty());
    for (const std::string* field : {&drive.Device, &drive.Vendor, &drive.Model, &drive.Revision})
      FUZZ_CHECK(field->find_first_of("\r\n") == std::string::npos);
  }
  return 0;
}
