// libcdio and paranoia behind the one small reader the comparison uses.
#include "verify/detail/DiscReader.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <cdio/version.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "verify/detail/TocCheck.h"

namespace verify::detail {
namespace {

constexpr std::size_t kSectorSamples = 588 * 2;
// Re-reads of a sector before paranoia gives it up as unreadable.
constexpr int kRetries = 20;

// libcdio prints its warnings and errors to stderr; a comparison reports
// what it finds itself.
void Quiet(cdio_log_level_t, const char*) {}

std::string Owned(char* text) {
  std::string out = text != nullptr ? text : "";
  cdio_free(text);
  return out;
}

// An ISRC or catalogue number as the disc holds it: letters and digits by
// definition, but an image's sheet or a drive may give any bytes, and the
// report shows it. Anything else becomes "?".
std::string CodeOf(char* text) {
  std::string code = Owned(text);
  for (char& c : code) {
    if (c < 0x21 || c > 0x7e) c = '?';
  }
  return code;
}

bool IsImage(driver_id_t driver) {
  return driver == DRIVER_BINCUE || driver == DRIVER_CDRDAO || driver == DRIVER_NRG;
}

// Paranoia tells of trouble only through a plain function: what it says
// while this thread reads one sector is gathered here.
thread_local int readErrors = 0;
void Count(long, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP) ++readErrors;
}

}  // namespace

struct DiscReader::Handles {
  CdIo_t* Cdio = nullptr;
  cdrom_drive_t* Drive = nullptr;
  cdrom_paranoia_t* Paranoia = nullptr;  // drives only; images are read as they are
  ~Handles() {
    if (Paranoia != nullptr) cdio_paranoia_free(Paranoia);
    if (Drive != nullptr) cdio_cddap_close_no_free_cdio(Drive);
    if (Cdio != nullptr) cdio_destroy(Cdio);
  }
  std::string Messages() const {
    std::string out;
    if (char* errors = cdio_cddap_errors(Drive)) {
      out = errors;
      cdio_cddap_free_messages(errors);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
};

DiscReader::DiscReader() = default;
DiscReader::~DiscReader() = default;

bool Meaningful(const std::string& code) {
  return std::any_of(code.begin(), code.end(), [](char c) { return c != '0' && c != ' '; });
}

std::string DiscReader::Open(const std::string& deviceOrImage) {
  static std::once_flag quieted;
  std::call_once(quieted, [] { cdio_log_set_handler(Quiet); });
  handles_ = std::make_unique<Handles>();
  Handles& h = *handles_;
  const std::string shown = "„" + deviceOrImage + "“";
  if (!TocFileLibcdioCanTake(deviceOrImage))
    return shown + " ist weder ein Laufwerk mit CD noch ein lesbares CD-Abbild";
  h.Cdio = cdio_open(deviceOrImage.c_str(), DRIVER_UNKNOWN);
  if (h.Cdio == nullptr)
    return shown + " ist weder ein Laufwerk mit CD noch ein lesbares CD-Abbild";
  const track_t first = cdio_get_first_track_num(h.Cdio);
  const track_t count = cdio_get_num_tracks(h.Cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    return "In " + shown + " liegt keine CD mit Tracks";
  toc_ = {};
  for (track_t t = first; t < first + count; ++t) {
    toc_.Starts.push_back(cdio_get_track_lsn(h.Cdio, t));
    toc_.Audio.push_back(cdio_get_track_format(h.Cdio, t) == TRACK_FORMAT_AUDIO);
    toc_.Isrcs.push_back(CodeOf(cdio_get_track_isrc(h.Cdio, t)));
  }
  toc_.LeadOut = cdio_get_track_lsn(h.Cdio, CDIO_CDROM_LEADOUT_TRACK);
  const track_t last = static_cast<track_t>(first + count - 1);
  const lsn_t lastPause = cdio_get_track_pregap_lsn(h.Cdio, last);
  if (libcdio_version_num <= 20100 && cdio_get_driver_id(h.Cdio) == DRIVER_CDRDAO &&
      lastPause != CDIO_INVALID_LSN && lastPause >= 0 && lastPause < toc_.Starts.back()) {
    // libcdio 2.1 counts the pause a TOC file's last track opens with
    // (START) twice into the lead-out.
    toc_.LeadOut -= toc_.Starts.back() - lastPause;
  }
  toc_.Catalogue = CodeOf(cdio_get_mcn(h.Cdio));

  h.Drive = cdio_cddap_identify_cdio(h.Cdio, CDDA_MESSAGE_FORGETIT, nullptr);
  if (h.Drive == nullptr) return "In " + shown + " liegt keine Audio-CD";
  cdio_cddap_verbose_set(h.Drive, CDDA_MESSAGE_LOGIT, CDDA_MESSAGE_FORGETIT);
  if (cdio_cddap_open(h.Drive) != 0) {
    const std::string why = h.Messages();
    return "Die CD in " + shown + " lässt sich nicht öffnen" + (why.empty() ? "" : ": " + why);
  }
  // Paranoia would guess the byte order from the sound itself, and a quiet
  // or unusual start can fool the guess. Drives and BIN files hold
  // little-endian samples; cdrdao's raw data files hold big-endian ones.
  const driver_id_t driver = cdio_get_driver_id(h.Cdio);
  h.Drive->bigendianp = driver == DRIVER_CDRDAO ? 1 : 0;
  if (!IsImage(driver)) {
    h.Paranoia = cdio_paranoia_init(h.Drive);
    cdio_paranoia_modeset(h.Paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  }
  next_ = -1;
  return {};
}

std::optional<disc::CdTextProposal> DiscReader::CdText() const {
  const cdtext_t* text = cdio_get_cdtext(handles_->Cdio);
  if (text == nullptr) return std::nullopt;
  return CdTextOf(text, cdio_get_first_track_num(handles_->Cdio),
                  static_cast<int>(toc_.Starts.size()));
}

std::string DiscReader::Read(std::int64_t lsn, std::int16_t* out) {
  Handles& h = *handles_;
  std::fill(out, out + kSectorSamples, std::int16_t{0});
  if (h.Paranoia == nullptr) {
    if (cdio_cddap_read(h.Drive, out, static_cast<lsn_t>(lsn), 1) == 1) return {};
    const std::string why = h.Messages();
    return why.empty() ? "Sektor " + std::to_string(lsn) + " nicht lesbar" : why;
  }
  if (lsn != next_) cdio_paranoia_seek(h.Paranoia, static_cast<std::int32_t>(lsn), SEEK_SET);
  next_ = lsn + 1;
  readErrors = 0;
  const std::int16_t* samples = cdio_paranoia_read_limited(h.Paranoia, Count, kRetries);
  if (samples != nullptr) std::copy(samples, samples + kSectorSamples, out);
  if (samples != nullptr && readErrors == 0) return {};
  const std::string why = h.Messages();
  return why.empty() ? "paranoia: Sektor " + std::to_string(lsn) + " nicht fehlerfrei lesbar"
                     : "paranoia: " + why;
}

}  // namespace verify::detail
