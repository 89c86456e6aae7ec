// CUE sheets. libcue reads the texts, codes and flags; it reports no line
// and keeps going past a line it cannot parse, so a scan of ours goes
// first: it knows each statement's line, the file each INDEX lies in and
// the track numbers, and refuses what libcue would pass over. The two
// readings must agree, or the sheet is refused.
#include <libcue.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "disc/SheetRead.h"
#include "disc/Texts.h"
#include "disc/detail/M3uPaths.h"
#include "disc/detail/SheetText.h"

namespace disc {
namespace {

using detail::SheetLineError;

constexpr std::size_t kCueShownName = 80;

// Quoted tells a quoted word from a bare one: "FILE" in quotes is no statement, and a quoted
// number, time or type is refused.
struct CueToken {
  std::string Text;
  bool Quoted = false;
};

// A line split as libcue's scanner splits it: "…" or '…' (a \" inside
// kept as it is), else runs of non-blanks.
std::vector<CueToken> CueTokens(std::string_view line, std::size_t number) {
  // FILE "a b.wav" WAVE gives three tokens, the middle one a b.wav with Quoted set.
  std::vector<CueToken> tokens;
  std::size_t i = 0;
  while (true) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) break;
    const char quote = line[i];
    if (quote == '"' || quote == '\'') {
      // libcue's longest match: up to the first quote without a backslash
      // before it, else the last one.
      std::size_t end = std::string_view::npos;
      // end holds the last candidate while the search goes on past quotes with a backslash before
      // them. For an empty text the character before the closing quote is the opening one, so the
      // search stops at once.
      for (std::size_t j = i + 1; j < line.size(); ++j) {
        if (line[j] != quote) continue;
        end = j;
        if (line[j - 1] != '\\') break;
      }
      if (end == std::string_view::npos) throw SheetLineError{number, "ein Text ohne Ende"};
      // True just when no quote without a backslash before it was found, as the loop would have
      // stopped there otherwise.
      if (line[end - 1] == '\\' && end > i + 1) {
        // libcue would read on into the next lines.
        throw SheetLineError{number, "ein Text, der auf \\" + std::string(1, quote) + " endet"};
      }
      tokens.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
      i = end + 1;
    } else {
      // At the end of the line end is npos: substr then takes the rest, and the next search from
      // npos finds nothing and ends the loop.
      const std::size_t end = line.find_first_of(" \t", i);
      tokens.push_back({std::string(line.substr(i, end - i)), false});
      i = end;
    }
  }
  return tokens;
}

// Callers test with this before std::stoi, which would throw an exception of its own on text
// without digits or on a number too large.
bool IsDigits(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sector counts from the start of the file, not of the disc; File is the position of that file in
// the scan's list, and Line the sheet line for messages.
struct CueIndex {
  int Number = 0;
  std::int64_t Sector = 0;
  std::size_t File = 0;
  std::size_t Line = 0;
};

// Indexes run in unbroken order from 00 or 01, and once the scan has ended INDEX 01 is among them.
// Pregap and Postgap come from PREGAP and POSTGAP statements; a gap that lies in the file shows up
// as INDEX 00 instead.
struct CueTrack {
  int Number = 0;
  std::size_t Line = 0;
  bool Audio = true;
  std::string Mode;
  std::vector<CueIndex> Indexes;
  std::int64_t Pregap = 0;  // sectors of silence
  std::int64_t Postgap = 0;
  bool PreEmphasis = false;
};

// Name is what CheckAgreement compares with libcue's reading, Path what is looked up and put into
// the pieces. Indexed turns true at the first INDEX read while this is the current file.
struct CueFile {
  std::string Name;  // as written
  std::string Path;
  std::string Type;
  std::size_t Line = 0;
  bool Indexed = false;
};

constexpr std::string_view kModes[] = {"AUDIO",      "MODE1/2048", "MODE1/2352", "MODE2/2336",
                                       "MODE2/2048", "MODE2/2342", "MODE2/2332", "MODE2/2352"};
constexpr std::string_view kFileTypes[] = {"WAVE", "AIFF", "MP3", "FLAC", "BINARY", "MOTOROLA"};
constexpr std::string_view kTextItems[] = {"TITLE",    "PERFORMER", "SONGWRITER",
                                           "COMPOSER", "ARRANGER",  "MESSAGE"};
// Accepted as valid statements but reported in left_, since the disc does not take them over.
constexpr std::string_view kOtherTextItems[] = {"DISC_ID",   "GENRE",   "TOC_INFO1",
                                                "TOC_INFO2", "UPC_EAN", "SIZE_INFO"};

// Compares whole words with their case, so "wave" is not WAVE and the line is refused.
template <std::size_t N>
bool OneOf(const std::string_view (&words)[N], std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The sheet as our scan reads it: every statement checked on its line.
class CueScan {
 public:
  explicit CueScan(const std::string& sheetPath) : folder_(detail::ListFolder(sheetPath)) {}

  // Sends a line to the method for its first word. State carries over from line to line, so the
  // lines must come in sheet order, with End called once after the last.
  void Line(std::size_t number, std::string_view line) {
    const std::vector<CueToken> tokens = CueTokens(line, number);
    if (tokens.empty()) return;
    line_ = number;
    // A quoted first word becomes empty here, matches no statement and ends at the last Fail.
    const std::string& word = tokens[0].Quoted ? std::string() : tokens[0].Text;
    if (word == "REM") return;  // comments, and libcue's few of them are no disc's
    args_ = std::vector<CueToken>(tokens.begin() + 1, tokens.end());
    if (word == "FILE") return File();
    if (word == "TRACK") return Track();
    // Stands before the test for a missing TRACK because texts ahead of the first track are
    // allowed: they belong to the disc.
    if (OneOf(kTextItems, word) || OneOf(kOtherTextItems, word)) return Text(word);
    if (word == "CATALOG") return Catalog();
    if (word == "CDTEXTFILE") {
      Arguments(1, "eine Datei");
      return Leave("CDTEXTFILE (CD-TEXT aus einer eigenen Datei)");
    }
    // Guards the calls to tracks_.back() below, which would be undefined on an empty list.
    if (tracks_.empty() && (word == "INDEX" || word == "PREGAP" || word == "POSTGAP" ||
                            word == "FLAGS" || word == "ISRC")) {
      Fail("„" + word + "“ vor dem ersten TRACK");
    }
    if (word == "INDEX") return Index();
    if (word == "PREGAP") return Gap(tracks_.back().Pregap);
    if (word == "POSTGAP") return Gap(tracks_.back().Postgap);
    if (word == "FLAGS") return Flags();
    // Just the count is checked here; the code itself is taken from libcue's reading.
    if (word == "ISRC") return Arguments(1, "einen Code");
    Fail("unbekannter Eintrag „" + ShownText(tokens[0].Text, 40) + "“");
  }

  void End(std::size_t lines) {
    if (tracks_.empty()) throw SheetLineError{std::max<std::size_t>(lines, 1), "kein TRACK"};
    CheckTrackDone();
    // files_ cannot be empty here, since a track exists and Track refuses one that has no FILE
    // before it.
    if (!files_.back().Indexed) {
      throw SheetLineError{files_.back().Line, "eine Datei, in der kein INDEX liegt"};
    }
  }

  const std::vector<CueTrack>& Tracks() const { return tracks_; }
  const std::vector<CueFile>& Files() const { return files_; }
  const std::string& CatalogNumber() const { return catalog_; }
  std::size_t CatalogLine() const { return catalogLine_; }
  std::vector<SheetLeft>& Left() { return left_; }

 private:
  // Reports the line being read. Errors about an earlier line, such as a track without INDEX 01,
  // throw SheetLineError with that line themselves.
  [[noreturn]] void Fail(const std::string& reason) const { throw SheetLineError{line_, reason}; }
  void Leave(const std::string& what) { left_.push_back({line_, what}); }

  void Arguments(std::size_t count, const std::string& what) const {
    if (args_.size() != count) {
      Fail("braucht " + what + (args_.size() > count ? ", nicht mehr" : ""));
    }
  }

  void File() {
    Arguments(2, "Namen und Art");
    if (args_[1].Quoted || !OneOf(kFileTypes, args_[1].Text)) {
      Fail("unbekannte Art „" + ShownText(args_[1].Text, 40) + "“");
    }
    const std::string& name = args_[0].Text;
    // Checked at the next FILE, as nothing can be added to the earlier one any more; End makes the
    // same check for the last file.
    if (!files_.empty() && !files_.back().Indexed) {
      Fail("eine Datei folgt einer, in der kein INDEX liegt");
    }
    const auto path = detail::PathInside(folder_, name);
    if (!path) {
      Fail("„" + ShownText(name, kCueShownName) +
           "“ liegt außerhalb des Ordners der CUE-Datei; Dateien werden nur in ihm und "
           "darunter gesucht");
    }
    files_.push_back({name, *path, args_[1].Text, line_, false});
  }

  void Track() {
    Arguments(2, "Nummer und Art");
    // The next TRACK closes the one before, so its INDEX 01 must have been seen by now; End does
    // this for the last track.
    if (!tracks_.empty()) CheckTrackDone();
    if (tracks_.size() == kMaxTracks) Fail("mehr als 99 Tracks");
    // Numbers start at 1 without gaps, so a track's number is its position plus one.
    // CheckAgreement and CueDisc rely on that when they write t + 1.
    const int expected = tracks_.empty() ? 1 : tracks_.back().Number + 1;
    // The order matters: stoi runs after IsDigits has passed the text. Both "1" and "01" are taken
    // as 1.
    if (args_[0].Quoted || !IsDigits(args_[0].Text, 1, 2) || std::stoi(args_[0].Text) != expected) {
      Fail("TRACK „" + ShownText(args_[0].Text, 40) + "“, erwartet " + std::to_string(expected) +
           (expected == 1 ? "" : ": die Tracks müssen in Folge stehen"));
    }
    if (files_.empty()) Fail("ein TRACK vor dem ersten FILE");
    if (args_[1].Quoted || !OneOf(kModes, args_[1].Text)) {
      Fail("unbekannte Track-Art „" + ShownText(args_[1].Text, 40) + "“");
    }
    CueTrack track;
    track.Number = expected;
    track.Line = line_;
    track.Mode = args_[1].Text;
    track.Audio = track.Mode == "AUDIO";
    tracks_.push_back(track);
  }

  void CheckTrackDone() const {
    const CueTrack& track = tracks_.back();
    const bool hasOne = std::any_of(track.Indexes.begin(), track.Indexes.end(),
                                    [](const CueIndex& index) { return index.Number == 1; });
    if (!hasOne)
      throw SheetLineError{track.Line, "Track " + std::to_string(track.Number) + " ohne INDEX 01"};
  }

  void Text(const std::string& word) {
    Arguments(1, "einen Text");
    // The text is not kept for the common items either: CueDisc and AudioTrack take those from
    // libcue.
    if (!OneOf(kTextItems, word)) Leave("CD-TEXT " + word);
  }

  void Catalog() {
    Arguments(1, "eine Nummer");
    // Tests the count of digits but not the check digit. The line is kept so that it can go into
    // SheetDisc beside the number.
    if (!IsDigits(args_[0].Text, 13, 13)) Fail("die Katalognummer hat nicht 13 Ziffern");
    catalog_ = args_[0].Text;
    catalogLine_ = line_;
  }

  std::int64_t Time(const CueToken& token) const {
    const auto sectors = detail::MsfSectors(token.Text);
    if (token.Quoted || !sectors) {
      Fail("„" + ShownText(token.Text, 40) +
           "“ ist keine Zeit mm:ss:ff (ss unter 60, ff unter 75)");
    }
    // The result is in sectors, 75 to the second: 00:02:10 is 2 * 75 + 10 = 160.
    return *sectors;
  }

  // gap refers to the Pregap or Postgap of the current track, so the result lands there directly.
  void Gap(std::int64_t& gap) {
    Arguments(1, "eine Zeit");
    gap = Time(args_[0]);
    if (gap > kMaxPauseSectors) Fail("länger als " + MsfText(kMaxPauseSectors));
  }

  void Index() {
    Arguments(2, "Nummer und Zeit");
    CueTrack& track = tracks_.back();
    // -1 marks a track that has no index yet.
    const int expected = track.Indexes.empty() ? -1 : track.Indexes.back().Number + 1;
    if (args_[0].Quoted || !IsDigits(args_[0].Text, 1, 2)) Fail("INDEX ohne Nummer");
    const int number = std::stoi(args_[0].Text);
    // The first index may be 00 or 01, a later one must be exactly one higher: after INDEX 01,
    // INDEX 03 is refused. After 99 nothing fits, as IsDigits lets no third digit through.
    if (expected == -1 ? number > 1 : number != expected) {
      const std::string before = std::to_string(expected - 1);
      Fail("INDEX " + args_[0].Text + " folgt auf " +
           (expected == -1 ? "TRACK"
                           : "INDEX " + std::string(before.size() < 2 ? "0" : "") + before) +
           ": die Indexe eines Tracks stehen in Folge, von 00 oder 01 an");
    }
    const std::int64_t sector = Time(args_[1]);
    // Positions must rise strictly within a file, across track borders too, because last_ is not
    // reset by TRACK. After a new FILE they may start at 0 again.
    if (last_ && last_->File == files_.size() - 1 && sector <= last_->Sector) {
      Fail("INDEX bei " + MsfText(sector) + " liegt nicht hinter dem vorigen (" +
           MsfText(last_->Sector) + " in Zeile " + std::to_string(last_->Line) +
           "): Tracks und Indexe überschneiden sich");
    }
    track.Indexes.push_back({number, sector, files_.size() - 1, line_});
    files_.back().Indexed = true;
    // A copy and not a pointer, as the vectors move their elements when they grow.
    last_ = track.Indexes.back();
  }

  void Flags() {
    // PRE is the one flag that changes the track; DCP, 4CH and SCMS are noted as left out, and an
    // unknown word refuses the sheet.
    for (const CueToken& flag : args_) {
      if (flag.Text == "PRE") {
        tracks_.back().PreEmphasis = true;
      } else if (flag.Text == "DCP") {
        Leave("FLAGS DCP (Kopiererlaubnis)");
      } else if (flag.Text == "4CH") {
        Leave("FLAGS 4CH (vier Kanäle)");
      } else if (flag.Text == "SCMS") {
        Leave("FLAGS SCMS (Kopierschutz)");
      } else {
        Fail("unbekannte Angabe „" + ShownText(flag.Text, 40) + "“");
      }
    }
  }

  const std::string folder_;
  std::size_t line_ = 0;
  std::vector<CueToken> args_;
  std::vector<CueFile> files_;
  std::vector<CueTrack> tracks_;
  std::optional<CueIndex> last_;
  std::string catalog_;
  std::size_t catalogLine_ = 0;
  std::vector<SheetLeft> left_;
};

// What libcue reads of a track, and of the disc as track 0.
struct CueValues {
  CdTextFields Text;
  std::string Isrc;
  std::string File;
  // Keyed by index number, in sectors; an index that libcue does not know has no entry, which lets
  // CheckAgreement compare whole maps.
  std::map<int, long> Indexes;
};

CdTextFields TextOf(const Cdtext* text) {
  const auto get = [&](Pti pti) {
    // A missing set of texts and a missing single text both become an empty string, as building
    // std::string from a null pointer is not allowed.
    const char* value = text == nullptr ? nullptr : cdtext_get(pti, text);
    return value == nullptr ? std::string() : std::string(value);
  };
  // Filled by position, so the order here must match the order of the members in CdTextFields.
  return {get(PTI_TITLE),    get(PTI_PERFORMER), get(PTI_SONGWRITER),
          get(PTI_COMPOSER), get(PTI_ARRANGER),  get(PTI_MESSAGE)};
}

// libcue keeps its state in globals: one sheet at a time.
std::mutex cueMutex;

std::optional<std::vector<CueValues>> LibcueValues(const std::string& text) {
  // Held until the function returns, so the parse, the reading and cd_delete all happen under the
  // same lock.
  const std::lock_guard<std::mutex> lock(cueMutex);
  Cd* cd = cue_parse_string(text.c_str());
  if (cd == nullptr) return std::nullopt;
  // Entry 0 is the disc, which puts track t at entry t, counted from 1 as libcue counts.
  std::vector<CueValues> values(1);
  values[0].Text = TextOf(cd_get_cdtext(cd));
  for (int t = 1; t <= cd_get_ntrack(cd); ++t) {
    const ::Track* track = cd_get_track(cd, t);
    CueValues& value = values.emplace_back();
    value.Text = TextOf(track_get_cdtext(track));
    const char* isrc = track_get_isrc(track);
    const char* textIsrc = cdtext_get(PTI_UPC_ISRC, track_get_cdtext(track));
    // A track's ISRC statement wins over a code given in its CD-TEXT; with neither, the field
    // stays empty.
    value.Isrc = isrc != nullptr ? isrc : textIsrc != nullptr ? textIsrc : "";
    const char* file = track_get_filename(track);
    value.File = file != nullptr ? file : "";
    for (int i = 0; i <= 99; ++i) {
      const long index = track_get_index(track, i);
      if (index != -1) value.Indexes[i] = index;
    }
  }
  // Frees the strings libcue handed out; values holds copies by now, so nothing in it points into
  // cd.
  cd_delete(cd);
  return values;
}

// Both readings must give the same number of tracks and, for each track, the same index numbers at
// the same sectors. CueDisc depends on this, as it pairs scan track t with libcue entry t + 1.
void CheckAgreement(const CueScan& scan, const std::vector<CueValues>& values) {
  const std::vector<CueTrack>& tracks = scan.Tracks();
  if (values.size() != tracks.size() + 1) {
    throw SheetLineError{tracks.back().Line, "libcue liest eine andere Zahl von Tracks"};
  }
  // libcue does not carry a FILE given inside a track's gap on to the
  // tracks after it, so which file a track lies in is our scan's; the names
  // it read must be those we read.
  const auto named = [&](const std::string& name) {
    return std::any_of(scan.Files().begin(), scan.Files().end(),
                       [&](const CueFile& file) { return file.Name == name; });
  };
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    std::map<int, long> indexes;
    for (const CueIndex& index : tracks[t].Indexes) {
      indexes[index.Number] = static_cast<long>(index.Sector);
    }
    if (indexes != values[t + 1].Indexes || !named(values[t + 1].File)) {
      throw SheetLineError{tracks[t].Line, "libcue liest Track " + std::to_string(t + 1) +
                                               " anders: die Zeilen sind nicht eindeutig"};
    }
  }
}

// The files laid end to end as one tape; positions on it in frames.
class CueTape {
 public:
  // Keeps references to the list and the lookup, so both must outlive the tape. Lengths are not
  // asked for here but when FramesOf first needs them.
  CueTape(const std::vector<CueFile>& files, const SheetFileLookup& lookup)
      : files_(files), lookup_(lookup), frames_(files.size()) {}

  std::int64_t FramesOf(std::size_t file) {
    const CueFile& named = files_[file];
    if (IsRaw(file)) {
      throw SheetLineError{named.Line, "„" + ShownText(named.Name, kCueShownName) + "“ ist " +
                                           named.Type +
                                           " (rohe CD-Daten): Sonelka öffnet nur Audiodateien"};
    }
    // The lookup succeeds at most once for a file, as its length is kept afterwards; a failed one
    // throws and ends the reading.
    if (!frames_[file]) {
      const SheetFileFacts facts = lookup_(files_[file].Path);
      if (!facts.Frames) {
        throw SheetLineError{files_[file].Line, "„" + ShownText(files_[file].Name, kCueShownName) +
                                                    "“: " + facts.Reason};
      }
      frames_[file] = *facts.Frames;
    }
    return *frames_[file];
  }

  bool IsRaw(std::size_t file) const {
    return files_[file].Type == "BINARY" || files_[file].Type == "MOTOROLA";
  }

  // Checks that the index lies inside its file.
  void Check(const CueIndex& index) {
    const std::int64_t frames = FramesOf(index.File);
    // An index exactly at the end passes. A file of 441,000 frames holds 750 sectors, so 00:10:00
    // is accepted and 00:10:01, at 441,588 frames, is refused.
    if (index.Sector * kFramesPerSector > frames) {
      throw SheetLineError{index.Line, "INDEX bei " + MsfText(index.Sector) +
                                           " liegt hinter dem Ende von „" +
                                           ShownText(files_[index.File].Name, kCueShownName) +
                                           "“ (" + MsfText(frames / kFramesPerSector) + ")"};
    }
  }

  // The pieces from one place to another, file by file.
  std::vector<SheetPiece> Between(std::size_t fromFile, std::int64_t from, std::size_t toFile,
                                  std::int64_t to) {
    std::vector<SheetPiece> pieces;
    for (std::size_t f = fromFile; f <= toFile; ++f) {
      // The first file counts from the starting place, the last up to the end place, and files
      // between them are taken whole. Where nothing lies between the two, no piece is made, so a
      // next track at 0 of a new file adds none from that file.
      const std::int64_t first = f == fromFile ? from : 0;
      const std::int64_t end = f == toFile ? to : FramesOf(f);
      if (end > first) FramesOf(f);  // a raw file is refused
      if (end > first) pieces.push_back({files_[f].Path, first, end - first});
    }
    return pieces;
  }

  // Frames from one place to a later one.
  std::int64_t Distance(std::size_t fromFile, std::int64_t from, std::size_t toFile,
                        std::int64_t to) {
    // to and from count from the starts of their own files, so the difference may be negative
    // until the file lengths are added. From 1,000 in a file of 5,000 frames to 200 in the next:
    // 200 - 1,000 + 5,000 = 4,200.
    std::int64_t frames = to - from;
    for (std::size_t f = fromFile; f < toFile; ++f) frames += FramesOf(f);
    return frames;
  }

 private:
  const std::vector<CueFile>& files_;
  const SheetFileLookup& lookup_;
  // One slot a file, empty until its length is known.
  std::vector<std::optional<std::int64_t>> frames_;
};

SheetTrack AudioTrack(const CueTrack& track, const CueValues& values, CueTape& tape,
                      const CueIndex& start, std::size_t endFile, std::int64_t end) {
  SheetTrack out;
  out.Line = track.Line;
  out.PreEmphasis = track.PreEmphasis;
  out.Isrc = values.Isrc;
  out.Text = values.Text;
  // The search cannot fail: the scan refuses a track without INDEX 01.
  const CueIndex& one = *std::find_if(track.Indexes.begin(), track.Indexes.end(),
                                      [](const CueIndex& index) { return index.Number == 1; });
  const std::int64_t startFrame = start.Sector * kFramesPerSector;
  // A piece with an empty path stands for silence. It goes in before the file's audio, and the
  // postgap's after it, in playing order.
  if (track.Pregap > 0) out.Pieces.push_back({"", 0, track.Pregap * kFramesPerSector});
  for (SheetPiece& piece : tape.Between(start.File, startFrame, endFile, end))
    out.Pieces.push_back(std::move(piece));
  if (track.Postgap > 0) out.Pieces.push_back({"", 0, track.Postgap * kFramesPerSector});
  // Adds the silence to what lies between the first index and INDEX 01. PREGAP 00:02:00 is 88,200
  // frames; with INDEX 00 at 0 and INDEX 01 at 00:01:00, another 44,100 make 132,300.
  out.Pregap = track.Pregap * kFramesPerSector +
               tape.Distance(start.File, startFrame, one.File, one.Sector * kFramesPerSector);
  for (const CueIndex& index : track.Indexes) {
    if (index.Number < 2) continue;
    // Counts from INDEX 01, not from the start of the pieces: INDEX 01 at sector 10 and INDEX 02
    // at sector 110 give 58,800 frames.
    out.Indexes.push_back(tape.Distance(one.File, one.Sector * kFramesPerSector, index.File,
                                        index.Sector * kFramesPerSector));
  }
  return out;
}

SheetDisc CueDisc(CueScan& scan, const std::vector<CueValues>& values,
                  const SheetFileLookup& lookup) {
  SheetDisc disc;
  disc.Catalog = scan.CatalogNumber();
  disc.CatalogLine = scan.CatalogLine();
  disc.Text = values[0].Text;
  // Moves the list out of the scan, which is why scan is not const; its Left() should not be read
  // after this.
  disc.Left = std::move(scan.Left());
  const std::vector<CueTrack>& tracks = scan.Tracks();
  CueTape tape(scan.Files(), lookup);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    // A data track is reported and skipped before its indexes are checked, so a disc can have
    // fewer tracks than the sheet.
    if (!tracks[t].Audio) {
      disc.Left.push_back({tracks[t].Line, "Track " + std::to_string(t + 1) + " (" +
                                               tracks[t].Mode + ", kein Audio-Track)"});
      continue;
    }
    for (const CueIndex& index : tracks[t].Indexes) tape.Check(index);
    // INDEX 00 where the track has one, else INDEX 01; the list is not empty, as the scan demands
    // INDEX 01.
    const CueIndex& start = tracks[t].Indexes.front();
    if (t == 0 && start.Sector > 0) {
      // Before track 1's first index lies no track: burners leave it out.
      disc.Left.push_back({start.Line, "der Anfang der Datei vor dem ersten INDEX (" +
                                           MsfText(start.Sector) + ")"});
    }
    std::size_t endFile = scan.Files().size() - 1;
    std::int64_t end = tape.FramesOf(endFile);
    if (t + 1 < tracks.size()) {
      // A track ends where the next one's first index lies, so a gap marked by INDEX 00 goes to
      // the next track as its pregap. This holds when the next is a data track as well.
      const CueIndex& next = tracks[t + 1].Indexes.front();
      endFile = next.File;
      end = next.Sector * kFramesPerSector;
      if (!tape.IsRaw(next.File)) tape.Check(next);
    }
    disc.Tracks.push_back(AudioTrack(tracks[t], values[t + 1], tape, start, endFile, end));
  }
  // A sheet made up of data tracks alone is refused at its first TRACK line.
  if (disc.Tracks.empty()) throw SheetLineError{tracks[0].Line, "kein Audio-Track"};
  // The entries added above come after those of the scan, so the list is sorted back into sheet
  // order; stable keeps several entries of one line as they were added.
  std::stable_sort(disc.Left.begin(), disc.Left.end(),
                   [](const SheetLeft& a, const SheetLeft& b) { return a.Line < b.Line; });
  return disc;
}

}  // namespace

SheetDisc ParseCue(std::string_view bytes, const std::string& sheetPath,
                   const SheetFileLookup& lookup) {
  try {
    const std::vector<std::string> lines = detail::SheetLines(bytes);
    CueScan scan(sheetPath);
    for (std::size_t i = 0; i < lines.size(); ++i) scan.Line(i + 1, lines[i]);
    // Must run before CueDisc, which takes for granted that there is a track and that the last one
    // has its INDEX 01.
    scan.End(lines.size());
    std::string text;
    // libcue gets the text rebuilt from the same lines the scan read, each ended by a newline, so
    // both work on the same input.
    for (const std::string& line : lines) text += line + '\n';
    const auto values = LibcueValues(text);
    if (!values) throw SheetLineError{1, "libcue kann die Datei nicht lesen"};
    CheckAgreement(scan, *values);
    // Files are looked up last, after the text has passed both readings, so a sheet refused for
    // its text causes no lookup.
    return CueDisc(scan, *values, lookup);
  } catch (const SheetLineError& error) {
    // Errors in the steps above carry a line but no sheet; this adds the kind and path. Other
    // exceptions, such as one from the lookup, pass through.
    detail::RefuseSheet(SheetKind::Cue, sheetPath, error);
  }
}

}  // namespace disc
