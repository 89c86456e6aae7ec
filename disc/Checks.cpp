/*
 * Turns typed disc codes into the form that is burnt and checks pauses, gains, pregaps and index
 * points, throwing Refused with a message at the first rule broken. IsrcOf and CatalogueOf return
 * normalised text, while CheckPause and CheckTitleChoice return nothing and either pass or throw.
 * CheckTitleChoice takes an ISRC as IsrcOf returns it, so a code that still has its dashes is
 * refused there. Positions are frames at the source's own rate, with rate 0 standing for the CD
 * rate, and no state is kept between calls.
 */
#include "disc/Checks.h"

#include <cmath>

#include "disc/Texts.h"

namespace disc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters alone; other bytes, such as those of a UTF-8 umlaut, pass unchanged and
// fail IsIsrc later.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// CC XXX YY NNNNN as ISO 3901 has it: two letters, three letters or
// digits, seven digits.
bool IsIsrc(std::string_view code) {
  if (code.size() != 12) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // Positions 0-1 are the country, 2-4 the registrant, 5-11 year and number: DE, A12, 2400001.
    const bool ok = i < 2 ? IsLetter(c) : i < 5 ? IsLetter(c) || IsDigit(c) : IsDigit(c);
    if (!ok) return false;
  }
  return true;
}

// Needs at least twelve digits and reads no further, so CatalogueOf can pass all thirteen. For
// 123456789012 the weighted sum is 92 and the check digit 8.
char CheckDigitOf(std::string_view twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
  // The outer % 10 turns 10 into 0 when the sum is a multiple of ten; without it the result would
  // be ':', not a digit.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string Title(std::int64_t frames, std::uint32_t rate) { return FramesText(frames, rate); }

Refused NoIsrc(std::string_view written) {
  return Refused("„" + ShownText(written, 40) +
                 "“ ist kein ISRC: er hat die Form CC-XXX-YY-NNNNN (Land, Erstinhaber, Jahr, "
                 "Nummer), z. B. DE-A12-24-00001");
}

}  // namespace

std::string IsrcOf(std::string_view text) {
  const std::string written = Upper(Trimmed(text));
  if (written.empty()) return {};
  std::string code = written;
  // Dashes all four in their places, or none.
  if (written.size() == 15 && written[2] == '-' && written[6] == '-' && written[9] == '-') {
    code = written.substr(0, 2) + written.substr(3, 3) + written.substr(7, 2) + written.substr(10);
  }
  // A text of 15 characters with a dash out of place was left whole above and fails here on its
  // length. The message gets the text in the user's own case.
  if (!IsIsrc(code)) throw NoIsrc(Trimmed(text));
  return code;
}

std::string IsrcText(std::string_view isrc) {
  if (!IsIsrc(isrc)) return std::string(isrc);
  return std::string(isrc.substr(0, 2)) + '-' + std::string(isrc.substr(2, 3)) + '-' +
         std::string(isrc.substr(5, 2)) + '-' + std::string(isrc.substr(7));
}

std::string CatalogueOf(std::string_view text) {
  const std::string_view written = Trimmed(text);
  std::string digits;
  bool onlyDigits = true;
  for (const char c : written) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c != ' ' && c != '-') {
      onlyDigits = false;
    }
  }
  // Tests the trimmed text, not the digits: a lone "-" is not empty and is refused below for
  // having no digits.
  if (written.empty()) return {};
  if (!onlyDigits || digits.size() != 13) {
    throw Refused("„" + ShownText(written, 40) +
                  "“ ist keine Katalognummer: sie hat 13 Ziffern (EAN-13)");
  }
  const char check = CheckDigitOf(digits);
  if (digits[12] != check) {
    throw Refused("Die Katalognummer " + digits +
                  " hat eine falsche Prüfziffer: die letzte Ziffer (" + digits[12] + ") müsste " +
                  check + " sein");
  }
  return digits;
}

std::int64_t SectorFramesAt(std::uint32_t rate) {
  if (rate == 0) return kFramesPerSector;
  // Adding 74 before dividing rounds up: 8,000 Hz gives 107 frames, while 48,000 Hz divides evenly
  // and gives 640.
  return (std::int64_t{rate} + kSectorsPerSecond - 1) / kSectorsPerSecond;
}

std::int64_t MinTrackFramesAt(std::uint32_t rate) {
  return (rate == 0 ? kCdRate : std::int64_t{rate}) * (kMinTrackSectors / kSectorsPerSecond);
}

std::string FramesText(std::int64_t frames, std::uint32_t rate) {
  const std::int64_t perSecond = rate == 0 ? kCdRate : rate;
  const bool negative = frames < 0;
  const std::int64_t magnitude = negative ? -frames : frames;
  const std::int64_t seconds = magnitude / perSecond;
  // Works on the magnitude, so the remainder is never negative and millis stays within 0 to 999.
  // 66,150 frames at 44,100 Hz leave 22,050, which is 500 ms.
  const std::int64_t millis = magnitude % perSecond * 1000 / perSecond;
  std::string ms = std::to_string(millis);
  ms.insert(0, 3 - ms.size(), '0');
  return MinutesText(negative ? -seconds : seconds) + "," + ms;
}

void CheckPause(std::optional<std::int64_t> sectors) {
  if (sectors && (*sectors < 0 || *sectors > kMaxPauseSectors)) {
    throw Refused("Eine Pause dauert 0 bis " + MsfText(kMaxPauseSectors) +
                  " (Minuten:Sekunden:Frames), nicht " + MsfText(*sectors));
  }
}

void CheckTitleChoice(const DiscTitleChoice& title, std::uint32_t rate,
                      std::optional<std::int64_t> length) {
  CheckPause(title.PauseSectors);
  // Written as a negated <= so that NaN, for which each comparison is false, is refused too.
  if (!(std::abs(title.GainDb) <= kMaxGainDb))
    throw Refused("Die Verstärkung liegt zwischen -60 und +60 dB");
  if (!title.Isrc.empty() && !IsIsrc(title.Isrc)) throw NoIsrc(title.Isrc);
  const TitleSource& source = title.Source;
  if (source.First < 0 || source.Frames < 0 || source.First > kMaxTitleFrames ||
      source.Frames > kMaxTitleFrames)
    throw Refused("Der Ausschnitt der Datei liegt außerhalb von ihr");
  if (title.PregapFrames < 0 || title.NextPregapFrames < 0 ||
      title.PregapFrames > kMaxTitleFrames || title.NextPregapFrames > kMaxTitleFrames)
    throw Refused("Ein Vorlauf (INDEX 00) kann nicht kürzer als nichts sein");
  const std::int64_t sector = SectorFramesAt(rate);
  std::int64_t before = title.PregapFrames;  // INDEX 01
  // Index points count from the start of the title, pregap included. At 44,100 Hz without a
  // pregap, 588 passes as the first; 1,000 after it is refused, as 1,176 is the least.
  for (const std::int64_t index : title.Indexes) {
    if (index < before + sector || index > kMaxTitleFrames) {
      throw Refused("Der Indexpunkt bei " + Title(index, rate) +
                    " liegt nicht mindestens einen Sektor nach " +
                    (before == title.PregapFrames ? "dem Beginn des Tracks (INDEX 01)"
                                                  : "dem Indexpunkt davor"));
    }
    before = index;
  }
  if (!length) return;
  const std::int64_t end = *length - title.NextPregapFrames;  // of the track's own audio
  if (title.PregapFrames + title.NextPregapFrames > *length) {
    throw Refused("Die Vorläufe (INDEX 00) sind zusammen länger als der Titel (" +
                  Title(*length, rate) + ")");
  }
  // The loop above proved the points ascending, so checking the last covers them all. With 441,000
  // frames and a next pregap of 88,200, end is 352,800 and the last point may lie at 352,212 at
  // most.
  if (!title.Indexes.empty() && title.Indexes.back() > end - sector) {
    throw Refused("Der Indexpunkt bei " + Title(title.Indexes.back(), rate) +
                  " liegt hinter dem Ende des Tracks (" + Title(end, rate) + ")");
  }
}

}  // namespace disc
