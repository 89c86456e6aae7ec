// What a file is to the export: read with libsndfile, which takes also the
// masters the player's own reader refuses.
#include <sndfile.h>

#include "disc/Export.h"
#include "disc/Texts.h"
#include "disc/detail/Convert.h"
#include "disc/detail/Decoded.h"

namespace disc {
namespace {

std::uint16_t BitsOf(int subtype, bool& isFloat) {
  // Set ahead of the switch, so the caller's flag has a value for every subtype.
  isFloat = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    default:
      return 0;  // compressed: counted as more than 16 bits
  }
}

}  // namespace

std::optional<SourceFormat> ProbeSource(const std::string& path, std::string* damage) {
  SF_INFO info{};
  const detail::SndFile file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) return std::nullopt;
  if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 0xFFFF) return std::nullopt;
  SourceFormat format;
  format.Codec = detail::CodecName(info.format);
  // A FLAC file written to a pipe claims no length (SF_COUNT_MAX): it is
  // counted all the same.
  if (format.Codec.empty() && (info.frames < 0 || info.frames > kMaxTitleFrames))
    return std::nullopt;
  if (!format.Codec.empty()) {
    const detail::DecodedLength decoded = detail::DecodedLengthOf(path, file.get(), info);
    if (!decoded.Damage.empty() || decoded.Frames > kMaxTitleFrames) {
      if (damage) *damage = decoded.Damage;
      return std::nullopt;
    }
    info.frames = decoded.Frames;
    format.NoGapless = decoded.NoGapless;
  }
  format.Rate = static_cast<std::uint32_t>(info.samplerate);
  format.Channels = static_cast<std::uint16_t>(info.channels);
  format.Bits = BitsOf(info.format & SF_FORMAT_SUBMASK, format.Float);
  format.Frames = info.frames;
  // cdrdao reads a WAV file with the plain PCM header only (no extensible one).
  format.CdAudio = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
                   (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
                   format.Rate == kCdRate && format.Channels == 2;
  return format;
}

std::int64_t CdFramesOf(const SourceFormat& format) {
  // Calls the overload that takes a count and a rate; CD audio needs no conversion, so its count
  // is returned as it is.
  return format.CdAudio ? format.Frames : CdFramesOf(format.Frames, format.Rate);
}

std::string ConversionText(const SourceFormat& format) {
  if (format.CdAudio) return {};
  std::string what = Grouped(format.Rate) + " Hz";
  if (!format.Codec.empty()) what = format.Codec + ", " + what;
  if (format.Bits != 0) what += ", " + std::to_string(format.Bits) + " Bit";
  if (format.Float) what += " Gleitkomma";
  if (format.Channels == 1) what += ", Mono";
  if (format.Channels > 2) {
    return what + ", " + std::to_string(format.Channels) +
           " Kanäle: kann nicht für die CD umgewandelt werden";
  }
  if (format.Codec.empty() && format.Rate == kCdRate && format.Bits == 16 && !format.Float &&
      format.Channels == 2)
    what += ", erweiterter WAV-Kopf";
  what += ": wird beim Export für die CD umgewandelt";
  if (format.NoGapless) what += "; " + std::string(kNoGaplessText);
  return what;
}

}  // namespace disc
