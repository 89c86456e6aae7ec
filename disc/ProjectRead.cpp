/*
 * Turns the bytes of a project into DiscChoices in one pass over its lines. ReadProject loads the
 * file; ParseProject drops a byte order mark, checks the first line and hands every later line
 * that is neither blank nor a comment to ProjectReader as a key and an unescaped value. The reader
 * fills one DiscChoices as it goes, so order matters: a title's lines apply to the title of the
 * last "file" line above them. Whatever finds a bad value throws LineError with the reason alone,
 * and ParseProject adds the path and the line number.
 */
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "disc/Checks.h"
#include "disc/Project.h"
#include "disc/Texts.h"
#include "disc/detail/M3uPaths.h"
#include "disc/detail/ProjectText.h"
#include "disc/detail/ReadWhole.h"
#include "platform/Exception.h"

namespace disc {
namespace {

// Far beyond any project of 99 tracks with their texts.
constexpr std::size_t kMaxProjectBytes = 64 << 20;

struct LineError {
  std::string reason;
};

template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to use up the whole text: "12x", " 12" and "" all give nullopt, as does a value
  // too large for Number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t WholeNumber(std::string_view text, std::int64_t min, std::int64_t max,
                         const char* what) {
  const auto value = NumberOf<std::int64_t>(text);
  if (!value || *value < min || *value > max) {
    throw LineError{std::string(what) + " „" + ShownText(text, 40) + "“ ist keine Zahl von " +
                    std::to_string(min) + " bis " + std::to_string(max)};
  }
  return *value;
}

double Figure(std::string_view text, double min, double max, const char* what) {
  const auto value = NumberOf<double>(text);
  // from_chars also reads "inf" and "nan"; NaN is neither below min nor above max, so the range
  // tests alone would let it through.
  if (!value || !std::isfinite(*value) || *value < min || *value > max) {
    throw LineError{std::string(what) + " „" + ShownText(text, 40) + "“ ist keine Zahl von " +
                    Grouped(static_cast<std::int64_t>(min)) + " bis " +
                    Grouped(static_cast<std::int64_t>(max))};
  }
  return *value;
}

class ProjectReader {
 public:
  explicit ProjectReader(const std::string& projectPath)
      : folder_(detail::ListFolder(projectPath)) {}

  void Take(std::string_view key, const std::string& value) {
    if (key == "file") return NewTitle(value);
    if (key.starts_with("disc-") && SetCdText(disc_.Text, key.substr(5), value)) return;
    if (key == "pause") return SetPause(value);
    if (key == "loudness") return SetLoudness(value);
    if (key == "catalogue") return SetCatalogue(value);
    if (IsTitleKey(key) || IsCdTextKey(key)) {
      if (disc_.Titles.empty()) {
        throw LineError{"„" + std::string(key) + "“ gehört zu einem Titel, vor dem ersten „file“"};
      }
      return SetTitle(disc_.Titles.back(), key, value);
    }
    throw LineError{"unbekannter Eintrag „" + ShownText(key, 40) + "“"};
  }

  DiscChoices Take() { return std::move(disc_); }

 private:
  // These names have to match the branches of SetTitle. One added only there is refused as
  // unknown; one added only here reaches SetTitle's last branch, which ignores the false from
  // SetCdText, so the value is lost without a word.
  static bool IsTitleKey(std::string_view key) {
    for (const char* known : {"range", "pause-before", "gain", "pregap", "next-pregap", "index",
                              "isrc", "pre-emphasis"}) {
      if (key == known) return true;
    }
    return false;
  }

  void SetCatalogue(const std::string& value) {
    try {
      disc_.Catalogue = CatalogueOf(value);
    } catch (const Refused& refused) {
      // Passed on as a LineError, since ParseProject gives only that type its path and line
      // number.
      throw LineError{refused.what()};
    }
  }

  static bool IsCdTextKey(std::string_view key) {
    for (const detail::CdTextKey& known : detail::kCdTextKeys) {
      if (key == known.name) return true;
    }
    return false;
  }

  static bool SetCdText(CdTextFields& text, std::string_view key, const std::string& value) {
    for (const detail::CdTextKey& known : detail::kCdTextKeys) {
      if (key == known.name) {
        text.*known.field = value;
        return true;
      }
    }
    return false;
  }

  void NewTitle(const std::string& path) {
    if (path.empty()) throw LineError{"„file“ ohne Pfad"};
    if (path.find('\0') != std::string::npos) throw LineError{"ein Pfad mit einem Nullzeichen"};
    DiscTitleChoice title;
    // No separator is put between the two, so folder_ has to end in '/': with "/m/", the path
    // "a.wav" becomes "/m/a.wav".
    title.Source.Path = path.front() == '/' ? path : folder_ + path;
    disc_.Titles.push_back(std::move(title));
  }

  void SetPause(const std::string& value) {
    if (value == "2s") {
      disc_.DefaultPause = Pause::TwoSeconds;
    } else if (value == "none") {
      disc_.DefaultPause = Pause::None;
    } else {
      throw LineError{"unbekannte Pause „" + ShownText(value, 40) + "“ (2s oder none)"};
    }
  }

  void SetLoudness(const std::string& value) {
    disc_.MatchLoudness = value != "off";
    // Cleared first so that a later "loudness" line replaces an earlier one in full: a figure and
    // then "median" leaves matching on with no target.
    disc_.TargetLufs.reset();
    if (value == "off" || value == "median") return;
    disc_.TargetLufs = Figure(value, kMinTargetLufs, kMaxTargetLufs, "die Lautheit");
  }

  static void SetTitle(DiscTitleChoice& title, std::string_view key, const std::string& value) {
    if (key == "range") {
      const std::size_t space = value.find(' ');
      if (space == std::string::npos) throw LineError{"„range“ braucht Anfang und Länge"};
      const std::string_view text(value);
      // Split at the first space: "588 1176" gives First 588 and Frames 1176. A second space would
      // stay in front of the length, and NumberOf refuses that.
      title.Source.First = WholeNumber(text.substr(0, space), 0, kMaxTitleFrames, "der Anfang");
      title.Source.Frames = WholeNumber(text.substr(space + 1), 0, kMaxTitleFrames, "die Länge");
    } else if (key == "pause-before") {
      title.PauseSectors = WholeNumber(value, 0, kMaxPauseSectors, "die Pause");
    } else if (key == "gain") {
      title.GainDb = Figure(value, -kMaxGainDb, kMaxGainDb, "die Verstärkung");
    } else if (key == "pregap") {
      title.PregapFrames = WholeNumber(value, 0, kMaxTitleFrames, "der Vorlauf");
    } else if (key == "next-pregap") {
      title.NextPregapFrames = WholeNumber(value, 0, kMaxTitleFrames, "der Vorlauf");
    } else if (key == "index") {
      const std::int64_t at = WholeNumber(value, 1, kMaxTitleFrames, "der Indexpunkt");
      // Equal points are refused too, so the list stays strictly ascending: after 588, another 588
      // throws and 589 is taken.
      if (!title.Indexes.empty() && at <= title.Indexes.back())
        throw LineError{"die Indexpunkte eines Titels stehen nicht aufsteigend"};
      title.Indexes.push_back(at);
    } else if (key == "isrc") {
      try {
        title.Isrc = IsrcOf(value);
      } catch (const Refused& refused) {
        throw LineError{refused.what()};
      }
    } else if (key == "pre-emphasis") {
      if (value != "on" && value != "off")
        throw LineError{"„pre-emphasis“ ist on oder off, nicht „" + ShownText(value, 40) + "“"};
      title.PreEmphasis = value == "on";
    } else {
      SetCdText(title.Text, key, value);
    }
  }

  const std::string folder_;
  DiscChoices disc_;
};

// Calls take(line number, line) for every line, without its line break.
void ForEachLine(std::string_view bytes,
                 const std::function<void(std::size_t, std::string_view)>& take) {
  std::size_t number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // Without a line break end is npos and substr takes all that is left. "a\nb" gives two lines,
    // and so does "a\nb\n", since nothing remains after the last break.
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    take(++number, line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
}

void CheckHeader(std::string_view line) {
  const std::string_view header(detail::kProjectHeader);
  // The size test comes before the index, so a line that is just the header is not read past its
  // end.
  if (!line.starts_with(header) || line.size() <= header.size() || line[header.size()] != ' ') {
    throw LineError{"keine Sonelka-Projektdatei"};
  }
  const auto version = NumberOf<int>(line.substr(header.size() + 1));
  if (!version || *version < 1) throw LineError{"keine Sonelka-Projektdatei"};
  // Checked before any entry is read, so a project of a newer format is refused for its version
  // and not for the first key unknown here.
  if (*version > kProjectVersion) {
    throw LineError{"mit einer neueren Sonelka gespeichert (Format " + std::to_string(*version) +
                    "); diese liest Format " + std::to_string(kProjectVersion)};
  }
}

}  // namespace

DiscChoices ParseProject(std::string_view bytes, const std::string& projectPath) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  ProjectReader reader(projectPath);
  // Lives outside the try so that the catch can name the line being worked on; it stays 1 for
  // empty input, which has no line at all.
  std::size_t at = 1;
  try {
    bool headed = false;
    ForEachLine(bytes, [&](std::size_t number, std::string_view line) {
      at = number;
      if (!headed) {
        CheckHeader(line);
        headed = true;
        return;
      }
      // Blank and comment lines still count in number. The test applies only after the header, so
      // neither may come before it.
      if (line.empty() || line.front() == '#') return;
      const std::size_t space = line.find(' ');
      const std::string_view key = line.substr(0, space);
      const auto value =
          detail::UnescapedValue(space == std::string_view::npos ? "" : line.substr(space + 1));
      if (!value) throw LineError{"ein „\\“, dem kein gültiges Zeichen folgt"};
      reader.Take(key, *value);
    });
    if (!headed) throw LineError{"keine Sonelka-Projektdatei"};
  } catch (const LineError& error) {
    throw Exception("Projekt " + projectPath + ", Zeile " + std::to_string(at) + ": " +
                    error.reason);
  }
  return reader.Take();
}

DiscChoices ReadProject(const std::string& projectPath) {
  const std::string bytes =
      detail::ReadWhole(projectPath, kMaxProjectBytes, "Projekt ", "zu groß für ein Projekt");
  return ParseProject(bytes, projectPath);
}

}  // namespace disc
