// cdrdao's TOC files, as cdrdao(1) describes them: a header (CATALOG, the
// session type, CD_TEXT) and tracks of SILENCE, FILE/AUDIOFILE pieces,
// START or PREGAP and INDEX increments. No library reads them, so this
// reader is ours; it refuses, naming the line, what it does not know.
#include <algorithm>
#include <charconv>

#include "disc/SheetRead.h"
#include "disc/Texts.h"
#include "disc/detail/M3uPaths.h"
#include "disc/detail/SheetText.h"

namespace disc {
namespace {

using detail::SheetLineError;

constexpr std::size_t kTocShownName = 80;

// Numbers and times keep their digits as Text; Length turns them into frames only where a
// statement needs them.
struct TocToken {
  enum class Kind { Word, String, Number, Msf, Symbol, End };
  Kind What = Kind::End;
  std::string Text;  // a string's bytes with its escapes undone
  std::size_t Line = 0;
};

// cdrdao's strings: \" for a quote, \ooo for any byte; any other
// backslash stays.
std::string Unescaped(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Reads body[at] unchecked, so the length test has to stay ahead of it in the condition below.
    const auto octal = [&](std::size_t at) { return body[at] >= '0' && body[at] <= '7'; };
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '"') {
      out += '"';
      ++i;
    } else if (body[i] == '\\' && i + 3 < body.size() + 0 && octal(i + 1) && octal(i + 2) &&
               octal(i + 3)) {
      // Three octal digits make one byte: \101 is 64 + 0 + 1 = 65, an "A".
      out += static_cast<char>(((body[i + 1] - '0') << 6) | ((body[i + 2] - '0') << 3) |
                               (body[i + 3] - '0'));
      i += 3;
    } else {
      out += body[i];
    }
  }
  return out;
}

// ASCII only. Outside strings a minus sign is refused like any other unknown character, so no
// number in a sheet is negative.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits all lines into one list that ends in an End token. Line breaks separate tokens but mean
// nothing else, except that a string must close on its own line.
std::vector<TocToken> TocTokens(const std::vector<std::string>& lines) {
  std::vector<TocToken> tokens;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const std::size_t number = n + 1;
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (line.substr(i).starts_with("//")) {
        // A // inside quotes does not get here, since the string branch takes its text whole.
        break;
      } else if (c == '"') {
        // A backslash takes the next character with it, so \" does not close the string.
        std::size_t end = i + 1;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        // A backslash at the very end of the line carries end one past the size, hence >= and not
        // ==.
        if (end >= line.size()) throw SheetLineError{number, "ein Text ohne Ende"};
        tokens.push_back(
            {TocToken::Kind::String, Unescaped(line.substr(i + 1, end - i - 1)), number});
        i = end + 1;
      } else if (c == '{' || c == '}' || c == ':' || c == ',') {
        tokens.push_back({TocToken::Kind::Symbol, std::string(1, c), number});
        ++i;
      } else if (IsWordChar(c)) {
        std::size_t end = i;
        while (end < line.size() && (IsWordChar(line[end]) || line[end] == ':')) ++end;
        // Colons are taken in at first, so that a time such as 00:02:00 is seen as one piece.
        std::string_view word = line.substr(i, end - i);
        const bool digits = c >= '0' && c <= '9';
        if (digits && std::count(word.begin(), word.end(), ':') == 2) {
          // Checked here, where the line is at hand; Length relies on it and takes the sectors
          // without another test.
          if (!detail::MsfSectors(word)) {
            throw SheetLineError{
                number,
                "„" + ShownText(word, 40) + "“ ist keine Zeit mm:ss:ff (ss unter 60, ff unter 75)"};
          }
          tokens.push_back({TocToken::Kind::Msf, std::string(word), number});
        } else {
          // A language map's "0 : EN" has its colons apart; "0:EN" too.
          word = word.substr(0, word.find(':'));
          const bool number_ =
              std::all_of(word.begin(), word.end(), [](char d) { return d >= '0' && d <= '9'; });
          tokens.push_back(
              {number_ ? TocToken::Kind::Number : TocToken::Kind::Word, std::string(word), number});
          // Back to the first colon, which the next round reads as a symbol: "0:EN" becomes the
          // number 0, ":" and the word EN.
          end = i + word.size();
        }
        i = end;
      } else {
        throw SheetLineError{number,
                             "unverständliches Zeichen „" + ShownText(line.substr(i, 1), 8) + "“"};
      }
    }
  }
  // The parser looks at the current token without a bounds check and stops at this one. It bears
  // the last line's number, so a sheet that breaks off is refused with a line too.
  tokens.push_back({TocToken::Kind::End, "", lines.size()});
  return tokens;
}

// The track kinds let through. Tracks other than AUDIO are parsed to their end, but only noted as
// left out.
constexpr std::string_view kTocModes[] = {"AUDIO",       "MODE0",          "MODE1",
                                          "MODE1_RAW",   "MODE2",          "MODE2_FORM1",
                                          "MODE2_FORM2", "MODE2_FORM_MIX", "MODE2_RAW"};

// A track while its statements are read. EndTrack checks Out and hands it to the disc if Audio
// holds. Start stays empty until START or PREGAP, which is how a second one is noticed.
struct TocTrack {
  SheetTrack Out;
  bool Audio = true;
  std::optional<std::int64_t> Start;  // frames of pregap
};

// Walks the tokens once, front to back, deciding by the current one; at_ never goes back. Whatever
// it cannot accept is thrown as a SheetLineError. The lookup is held by reference and must outlive
// the parser.
class TocParser {
 public:
  TocParser(std::vector<TocToken> tokens, const std::string& sheetPath,
            const SheetFileLookup& lookup)
      : tokens_(std::move(tokens)), folder_(detail::ListFolder(sheetPath)), lookup_(lookup) {}

  // The first TRACK ends the header for good: a CATALOG after it goes to Statement and is refused
  // as unknown.
  SheetDisc Parse() {
    while (!At(TocToken::Kind::End)) {
      if (Word("TRACK")) {
        Track();
      } else if (!tracks_.empty()) {
        Statement();
      } else {
        Header();
      }
    }
    if (tracks_.empty()) throw SheetLineError{Peek().Line, "kein TRACK"};
    // Track closes the one before it, so the last track has to be closed here.
    EndTrack();
    if (disc_.Tracks.empty()) throw SheetLineError{tracks_.front().Out.Line, "kein Audio-Track"};
    disc_.Kind = SheetKind::Toc;
    return std::move(disc_);
  }

 private:
  const TocToken& Peek() const { return tokens_[at_]; }
  bool At(TocToken::Kind kind) const { return Peek().What == kind; }
  bool AtWord(std::string_view word) const {
    return At(TocToken::Kind::Word) && Peek().Text == word;
  }
  // Steps past the word only if it matches, so a chain of these calls tests and consumes at once.
  // The matched word is then tokens_[at_ - 1], which several callers use.
  bool Word(std::string_view word) {
    if (!AtWord(word)) return false;
    ++at_;
    return true;
  }
  // Names the line of the token not yet taken. Statements that have read further throw with the
  // line they saved at their start.
  [[noreturn]] void Fail(const std::string& reason) const {
    throw SheetLineError{Peek().Line, reason};
  }
  // The reference stays good while parsing, as tokens_ is not changed after construction.
  const TocToken& Take(TocToken::Kind kind, const char* what) {
    if (!At(kind))
      Fail("erwartet " + std::string(what) + ", nicht „" + ShownText(Peek().Text, 40) + "“");
    return tokens_[at_++];
  }
  void Symbol(char c) {
    if (!At(TocToken::Kind::Symbol) || Peek().Text[0] != c)
      Fail(std::string("erwartet „") + c + "“");
    ++at_;
  }
  // Notes something the result does not carry over; parsing goes on.
  void Leave(std::size_t line, const std::string& what) { disc_.Left.push_back({line, what}); }

  // Samples (a number) or sectors (mm:ss:ff), as frames.
  std::int64_t Length(bool msfOnly = false) {
    // 00:02:00 is 150 sectors, and at 588 frames each that makes 88,200.
    if (At(TocToken::Kind::Msf)) return *detail::MsfSectors(tokens_[at_++].Text) * kFramesPerSector;
    if (msfOnly || !At(TocToken::Kind::Number)) Fail("erwartet eine Zeit mm:ss:ff");
    std::int64_t value = 0;
    const std::string& text = Peek().Text;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits beyond 64 bits and values above kMaxTitleFrames are refused alike.
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxTitleFrames)
      Fail("„" + ShownText(text, 40) + "“ ist zu groß");
    ++at_;
    return value;
  }

  // One entry before the first TRACK. The session type is accepted and not kept; a second CATALOG
  // replaces the first.
  void Header() {
    const std::size_t line = Peek().Line;
    if (Word("CATALOG")) {
      const std::string& catalog = Take(TocToken::Kind::String, "eine Katalognummer").Text;
      if (catalog.size() != 13 ||
          !std::all_of(catalog.begin(), catalog.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw SheetLineError{line, "die Katalognummer hat nicht 13 Ziffern"};
      disc_.Catalog = catalog;
      disc_.CatalogLine = line;
    } else if (Word("CD_DA") || Word("CD_ROM") || Word("CD_ROM_XA")) {
    } else if (Word("CD_TEXT")) {
      CdText(disc_.Text, true);
    } else {
      Fail("unbekannter Eintrag „" + ShownText(Peek().Text, 40) + "“");
    }
  }

  // CD_TEXT { [LANGUAGE_MAP { n : code … }] LANGUAGE n { ITEM data … } … }:
  // the texts of language 0; the others are named as left.
  void CdText(CdTextFields& text, bool global) {
    Symbol('{');
    while (!(At(TocToken::Kind::Symbol) && Peek().Text == "}")) {
      // Allowed in the disc's own block only. The map is checked for its form and then dropped, as
      // the texts are chosen by language number alone.
      if (global && Word("LANGUAGE_MAP")) {
        Symbol('{');
        while (At(TocToken::Kind::Number)) {
          ++at_;
          Symbol(':');
          if (!At(TocToken::Kind::Number) && !At(TocToken::Kind::Word))
            Fail("erwartet eine Sprache");
          ++at_;
        }
        Symbol('}');
        continue;
      }
      const std::size_t line = Peek().Line;
      if (!Word("LANGUAGE")) Fail("erwartet LANGUAGE");
      const std::string language = Take(TocToken::Kind::Number, "eine Nummer").Text;
      // Its items still run through Item, with null for the target, so that the tokens are used
      // up.
      if (language != "0") Leave(line, "CD-TEXT in Sprache " + language);
      Symbol('{');
      while (At(TocToken::Kind::Word)) Item(language == "0" ? &text : nullptr);
      Symbol('}');
    }
    Symbol('}');
  }

  // Reads one item, its data either a string or numbers in braces. The numbers are skipped and
  // leave value empty.
  void Item(CdTextFields* text) {
    const TocToken& item = tokens_[at_++];
    std::string value;
    if (At(TocToken::Kind::String)) {
      value = Utf8OfText(tokens_[at_++].Text);
    } else {
      Symbol('{');
      while (At(TocToken::Kind::Number)) {
        ++at_;
        if (At(TocToken::Kind::Symbol) && Peek().Text == ",") ++at_;
      }
      Symbol('}');
    }
    // Returns before the name is looked at, so an unknown item is refused in language 0 only.
    if (text == nullptr) return;
    static constexpr struct {
      std::string_view Name;
      std::string CdTextFields::*Field;
    } kItems[] = {
        {"TITLE", &CdTextFields::Title},           {"PERFORMER", &CdTextFields::Performer},
        {"SONGWRITER", &CdTextFields::Songwriter}, {"COMPOSER", &CdTextFields::Composer},
        {"ARRANGER", &CdTextFields::Arranger},     {"MESSAGE", &CdTextFields::Message}};
    for (const auto& known : kItems) {
      if (item.Text == known.Name) {
        text->*known.Field = value;
        return;
      }
    }
    // Fills the track's ISRC only if it has none yet. In the disc's block, or beside an ISRC
    // already set, the item is noted as left instead.
    if (item.Text == "ISRC" && !tracks_.empty() && tracks_.back().Out.Isrc.empty()) {
      tracks_.back().Out.Isrc = value;
    } else if (item.Text == "SIZE_INFO" || item.Text == "TOC_INFO1" || item.Text == "TOC_INFO2") {
      // Made anew when the disc is burnt.
    } else if (item.Text == "DISC_ID" || item.Text == "GENRE" || item.Text == "UPC_EAN" ||
               item.Text == "ISRC") {
      Leave(item.Line, "CD-TEXT " + item.Text);
    } else {
      throw SheetLineError{item.Line,
                           "unbekannter CD-TEXT-Eintrag „" + ShownText(item.Text, 40) + "“"};
    }
  }

  static std::string Utf8OfText(const std::string& bytes) { return detail::Utf8OfSheetText(bytes); }

  void Track() {
    // Parse has just taken the word TRACK, so it is the token before the current one.
    const std::size_t line = tokens_[at_ - 1].Line;
    if (!tracks_.empty()) EndTrack();
    // tracks_ holds data tracks too, so they count towards the limit and in the track numbers.
    if (tracks_.size() == kMaxTracks) throw SheetLineError{line, "mehr als 99 Tracks"};
    const std::string mode = Take(TocToken::Kind::Word, "eine Track-Art").Text;
    if (std::find(std::begin(kTocModes), std::end(kTocModes), mode) == std::end(kTocModes))
      throw SheetLineError{line, "unbekannte Track-Art „" + ShownText(mode, 40) + "“"};
    TocTrack track;
    track.Out.Line = line;
    track.Audio = mode == "AUDIO";
    if (!track.Audio) {
      // This track is not in tracks_ yet, hence the + 1.
      Leave(line,
            "Track " + std::to_string(tracks_.size() + 1) + " (" + mode + ", kein Audio-Track)");
    }
    if (Word("RW") || Word("RW_RAW")) Leave(line, "Subkanaldaten " + tokens_[at_ - 1].Text);
    tracks_.push_back(std::move(track));
  }

  void Statement() {
    TocTrack& track = tracks_.back();
    const std::size_t line = Peek().Line;
    // NO is taken first and then must be followed by COPY or PRE_EMPHASIS.
    const bool no = Word("NO");
    if (Word("COPY")) {
      if (!no) Leave(line, "COPY (Kopiererlaubnis)");
    } else if (Word("PRE_EMPHASIS")) {
      track.Out.PreEmphasis = !no;
    } else if (no) {
      Fail("erwartet COPY oder PRE_EMPHASIS nach NO");
    } else if (Word("TWO_CHANNEL_AUDIO")) {
    } else if (Word("FOUR_CHANNEL_AUDIO")) {
      Leave(line, "FOUR_CHANNEL_AUDIO (vier Kanäle)");
    } else if (Word("ISRC")) {
      track.Out.Isrc = Take(TocToken::Kind::String, "einen ISRC").Text;
    } else if (Word("CD_TEXT")) {
      CdText(track.Out.Text, false);
    } else if (Word("SILENCE") || Word("ZERO")) {
      Silence(track, Length());
    } else if (Word("FILE") || Word("AUDIOFILE")) {
      File(track, line);
    } else if (Word("DATAFILE") || Word("FIFO")) {
      // In a data track the name and length are read only to get past them.
      if (track.Audio) throw SheetLineError{line, tokens_[at_ - 1].Text + " in einem Audio-Track"};
      Take(TocToken::Kind::String, "einen Dateinamen");
      if (At(TocToken::Kind::Number) || At(TocToken::Kind::Msf)) Length();
    } else if (Word("START")) {
      if (track.Start) throw SheetLineError{line, "ein zweites START oder PREGAP"};
      const std::int64_t frames = detail::PiecesFrames(track.Out.Pieces);
      // A bare START makes everything so far the pregap, rounded up to a whole sector: 1,000
      // frames become 2 * 588 = 1,176.
      track.Start = At(TocToken::Kind::Msf)
                        ? Length(true)
                        : (frames + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
    } else if (Word("PREGAP")) {
      if (track.Start) throw SheetLineError{line, "ein zweites START oder PREGAP"};
      if (!track.Out.Pieces.empty())
        throw SheetLineError{line, "PREGAP nach dem Anfang des Tracks"};
      const std::int64_t frames = Length(true);
      // Has the same effect as SILENCE of this length followed by START.
      Silence(track, frames);
      track.Start = frames;
    } else if (Word("INDEX")) {
      const std::int64_t frames = Length(true);
      const std::int64_t last = track.Out.Indexes.empty() ? 0 : track.Out.Indexes.back();
      // Positions count from the end of the pregap and must rise from above 0: 00:00:00 is
      // refused, and so is a repeat of the one before.
      if (frames <= last)
        throw SheetLineError{line,
                             "INDEX bei " + MsfText(frames / kFramesPerSector) +
                                 " liegt nicht hinter dem vorigen: Indexe überschneiden sich"};
      track.Out.Indexes.push_back(frames);
      // Kept in step with Out.Indexes, so that EndTrack can name the line of an index that lies
      // too far back.
      indexLines_.push_back(line);
    } else {
      Fail("unbekannter Eintrag „" + ShownText(Peek().Text, 40) + "“");
    }
  }

  void Silence(TocTrack& track, std::int64_t frames) {
    // A length of 0 adds no piece, so it cannot pass for sound when EndTrack looks for an empty
    // track.
    if (frames > 0 && track.Audio) track.Out.Pieces.push_back({"", 0, frames});
  }

  void File(TocTrack& track, std::size_t line) {
    const std::string name = Take(TocToken::Kind::String, "einen Dateinamen").Text;
    const std::int64_t first = Length();
    // Without a length, or with 0, the piece runs to the file's end.
    std::int64_t frames = At(TocToken::Kind::Number) || At(TocToken::Kind::Msf) ? Length() : 0;
    // Only now, with the tokens used up; a data track's file is not looked up.
    if (!track.Audio) return;
    const auto path = detail::PathInside(folder_, name);
    if (!path) {
      throw SheetLineError{line, "„" + ShownText(name, kTocShownName) +
                                     "“ liegt außerhalb des Ordners der TOC-Datei; Dateien werden "
                                     "nur in ihm und darunter gesucht"};
    }
    const SheetFileFacts facts = lookup_(*path);
    if (!facts.Frames)
      throw SheetLineError{line, "„" + ShownText(name, kTocShownName) + "“: " + facts.Reason};
    if (frames == 0) frames = *facts.Frames - first;
    // The sum alone would miss a start beyond the end: first 120,000 in a file of 100,000 gives
    // frames -20,000, and the sum is 100,000 again.
    if (first + frames > *facts.Frames || frames <= 0) {
      throw SheetLineError{line, "die Zeiten reichen hinter das Ende von „" +
                                     ShownText(name, kTocShownName) + "“ (" +
                                     Grouped(*facts.Frames) + " Samples)"};
    }
    track.Out.Pieces.push_back({*path, first, frames});
  }

  // Makes the checks that need the track's whole length, as START and INDEX may come before later
  // pieces.
  void EndTrack() {
    TocTrack& track = tracks_.back();
    if (!track.Audio) {
      // Lines left over from a data track would be matched to the next track's indexes.
      indexLines_.clear();
      return;
    }
    const std::int64_t frames = detail::PiecesFrames(track.Out.Pieces);
    if (frames == 0) throw SheetLineError{track.Out.Line, "ein Track ohne Ton"};
    track.Out.Pregap = track.Start.value_or(0);
    // At least one frame has to follow the pregap.
    if (track.Out.Pregap >= frames)
      throw SheetLineError{track.Out.Line, "START liegt hinter dem Ende des Tracks"};
    for (std::size_t i = 0; i < track.Out.Indexes.size(); ++i) {
      // With a pregap of 88,200 and an index at 441,000 the track needs more than 529,200 frames.
      if (track.Out.Pregap + track.Out.Indexes[i] >= frames)
        throw SheetLineError{indexLines_[i], "INDEX liegt hinter dem Ende des Tracks"};
    }
    indexLines_.clear();
    // Copied, not moved: Parse still reads the first track's line from tracks_ when the disc ends
    // up with no audio track.
    disc_.Tracks.push_back(track.Out);
  }

  std::vector<TocToken> tokens_;
  std::size_t at_ = 0;
  const std::string folder_;
  const SheetFileLookup& lookup_;
  std::vector<TocTrack> tracks_;
  std::vector<std::size_t> indexLines_;  // of the current track's INDEX statements
  SheetDisc disc_;
};

}  // namespace

// The whole text is split into tokens before parsing starts, so an unreadable character near the
// end is reported ahead of a wrong statement further up.
SheetDisc ParseToc(std::string_view bytes, const std::string& sheetPath,
                   const SheetFileLookup& lookup) {
  try {
    return TocParser(TocTokens(detail::SheetLines(bytes)), sheetPath, lookup).Parse();
  } catch (const SheetLineError& error) {
    detail::RefuseSheet(SheetKind::Toc, sheetPath, error);
  }
}

}  // namespace disc
