#include "app/TitleInfo.h"

#include <memory>
#include <optional>

#include "disc/Export.h"
#include "disc/Formats.h"
#include "platform/Exception.h"
#include "wave/DXWaveUtils.h"

namespace sonelka {

const char* const kNotAWaveText = "Keine gültige WAV-Datei";

namespace {

TitleInfo Refused(std::string reason) {
  TitleInfo info;
  info.State = TitleInfo::Reading::Refused;
  info.Reason = std::move(reason);
  return info;
}

std::int64_t CeilDiv(std::int64_t dividend, std::int64_t divisor) {
  return (dividend + divisor - 1) / divisor;
}

// The player's verdict stands; the export may still convert the file. A
// file the export would take as CD audio stays refused: its copy would be
// the very file the player refused.
TitleInfo AskTheExport(const std::string& path, TitleInfo refused) {
  std::string damage;
  const std::optional<disc::SourceFormat> format = disc::ProbeSource(path, &damage);
  if (!damage.empty()) refused.Reason = std::move(damage);
  if (!format || format->CdAudio || format->Rate == 0) return refused;
  refused.ExportOnly = true;
  refused.Frames = disc::CdFramesOf(*format);
  refused.CdFrames = CeilDiv(refused.Frames, disc::kFramesPerSector);
  refused.Conversion = disc::ConversionText(*format);
  refused.SourceRate = format->Rate;
  refused.SourceFrames = format->Frames;
  return refused;
}

// A FLAC, MP3, ... title plays as its CD-ready conversion (TitleStream.h):
// known, as long as it decodes, at the length it decodes to. No WAV format
// tag: it is never CD audio as it stands.
std::optional<TitleInfo> DecodedTitleInfo(const std::string& path) {
  std::string damage;
  const std::optional<disc::SourceFormat> format = disc::ProbeSource(path, &damage);
  if (!damage.empty()) return Refused(std::move(damage));
  if (!format || format->CdAudio || format->Channels > 2) return std::nullopt;
  TitleInfo info;
  info.State = TitleInfo::Reading::Known;
  info.SamplesPerSec = format->Rate;
  info.BitsPerSample = format->Bits;
  info.Channels = format->Channels;
  info.Frames = disc::CdFramesOf(*format);
  info.CdFrames = CeilDiv(info.Frames, disc::kFramesPerSector);
  info.Conversion = disc::ConversionText(*format);
  return info;
}

}  // namespace

TitleInfo TitleInfoOf(const TWaveFile& wave) {
  // The reader raises for a rate of 0, so a record it accepted never has one;
  // the check keeps this function sound for any record.
  if (!wave.Stream || wave.Format.nSamplesPerSec == 0 || wave.DataSize < 0 ||
      wave.DataStart + static_cast<std::int64_t>(wave.DataSize) > wave.Stream->Size()) {
    return Refused(kNotAWaveText);
  }
  TitleInfo info;
  info.State = TitleInfo::Reading::Known;
  info.FormatTag = wave.Format.wFormatTag;
  info.SamplesPerSec = wave.Format.nSamplesPerSec;
  info.BitsPerSample = wave.Format.wBitsPerSample;
  info.Channels = wave.Format.nChannels;
  // CD audio is burnt byte for byte; anything else would be converted, so it
  // takes its duration, rounded up to whole frames.
  info.CdFrames =
      IsCdAudio(info)
          ? CeilDiv(wave.DataSize, disc::kSectorBytes)
          : CeilDiv(std::int64_t{wave.SampleCount} * disc::kSectorsPerSecond, info.SamplesPerSec);
  info.Frames = disc::CdFramesOf(std::int64_t{wave.SampleCount}, info.SamplesPerSec);
  info.SourceRate = info.SamplesPerSec;
  info.SourceFrames = std::int64_t{wave.SampleCount};
  return info;
}

TitleInfo ReadTitleInfo(const std::string& path) noexcept {
  try {
    if (disc::HasOtherAudioExtension(path)) {
      if (std::optional<TitleInfo> decoded = DecodedTitleInfo(path)) return std::move(*decoded);
    }
    TWaveFile wave;
    if (!WaveOpen(std::make_unique<platform::TFileStream>(path), wave)) {
      return AskTheExport(path, Refused(kNotAWaveText));
    }
    TitleInfo info = TitleInfoOf(wave);
    if (info.State == TitleInfo::Reading::Refused) return AskTheExport(path, std::move(info));
    return info;
  } catch (const EInOutError& e) {
    return Refused(e.Message());  // it cannot be opened: say why
  } catch (...) {
    // A broken format header ("Division durch Null") or no memory left.
    try {
      return AskTheExport(path, Refused(kNotAWaveText));
    } catch (...) {
      TitleInfo refused;  // no memory even for the reason: refused all the same
      refused.State = TitleInfo::Reading::Refused;
      return refused;
    }
  }
}

}  // namespace sonelka
