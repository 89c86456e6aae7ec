/*
 * Decides which byte stream stands for a title, and measures levels from that same choice. The
 * whole-file opener picks the file itself or its conversion; the span opener calls it and has
 * SpanOfWave cut the result. The measuring functions turn what the openers raise into a result.
 */
#include "app/TitleStream.h"

#include <optional>

#include "app/TitleSpanStream.h"
#include "disc/CdWavStream.h"
#include "disc/Export.h"
#include "disc/Formats.h"
#include "disc/TitleRange.h"
#include "platform/Exception.h"

namespace sonelka {

std::unique_ptr<platform::TStream> OpenTitleStream(const std::string& path) {
  auto file = std::make_unique<platform::TFileStream>(path);  // says why it cannot be opened
  if (!disc::HasOtherAudioExtension(path)) return file;
  std::string damage;
  const std::optional<disc::SourceFormat> format = disc::ProbeSource(path, &damage);
  if (!damage.empty()) throw Exception("Titel „" + path + "“: " + damage);
  // Not a sound file libsndfile reads: the player's reader refuses it as
  // it refuses any other file.
  if (!format || format->CdAudio) return file;
  if (format->Channels > 2)
    throw Exception("Titel „" + path + "“: " + disc::ConversionText(*format));
  return std::make_unique<disc::CdWavStream>(path, *format);
}

std::unique_ptr<platform::TStream> OpenTitleStream(const std::string& path, std::int64_t first,
                                                   std::int64_t frames) {
  // A whole title goes round the span, so a WAV file keeps its own header.
  if (first == 0 && frames == 0) return OpenTitleStream(path);
  if (disc::HasOtherAudioExtension(path)) {
    // The conversion's frames are CD frames: the piece as the export cuts it.
    const std::optional<disc::SourceFormat> format = disc::ProbeSource(path);
    if (format && !format->CdAudio && format->Rate > 0) {
      // The converted stream runs at 44,100 Hz, so the piece must change rate before it is cut:
      // frame 48,000 of a 48 kHz file lies at about frame 44,100.
      const disc::CdRange range =
          disc::CdRangeOf({path, first, frames}, format->Rate, format->Frames);
      first = range.First;
      frames = range.Frames;
    }
  }
  auto span = SpanOfWave(OpenTitleStream(path), first, frames);
  // SpanOfWave has used up the first stream, hence the second opening.
  return span ? std::move(span) : OpenTitleStream(path);
}

levels::TTitleLevels MeasureTitleAsHeard(const std::string& path,
                                         const levels::TMeasureOptions& options) noexcept {
  if (!disc::HasOtherAudioExtension(path)) return levels::MeasureTitle(path, options);
  return MeasureSourceAsHeard({path, 0, 0}, options);
}

levels::TTitleLevels MeasureSourceAsHeard(const disc::TitleSource& source,
                                          const levels::TMeasureOptions& options) noexcept {
  // The opening belongs inside the try: an exception leaving a noexcept function would end the
  // program.
  try {
    return levels::MeasureWave(OpenTitleStream(source.Path, source.First, source.Frames), options);
  } catch (const std::exception& e) {
    levels::TTitleLevels refused;
    refused.Reason = std::string("Pegel nicht messbar: ") + e.what();
    return refused;
  } catch (...) {
    return {};
  }
}

}  // namespace sonelka
