// The sheets a burner reads: cdrdao's TOC file and a CUE sheet, from the
// disc's layout.
#include <algorithm>

#include "disc/Texts.h"
#include "disc/detail/Export.h"

namespace disc::detail {
namespace {

std::string Octal(unsigned char c) {
  return {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
          static_cast<char>('0' + (c & 7))};
}

// A string as cdrdao's parser reads it back: it takes \" for a quote and
// \ooo for any byte, but keeps "\\" as two backslashes. latin1: the text
// is CD-TEXT, whose bytes past ASCII are written as \ooo too.
std::string TocString(std::string_view bytes, bool latin1) {
  std::string out = "\"";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (byte == '"') {
      out += "\\\"";
    } else if (byte == '\\' || c < 0x20 || c == 0x7F || (latin1 && c >= 0x80)) {
      out += Octal(c);
    } else {
      out += byte;
    }
  }
  return out + '"';
}

// libcue keeps a string's bytes as they are, but takes \" for part of it:
// a text's quotes become apostrophes and a backslash cannot end it. A CUE
// sheet declares no charset, and CUE burners (libburn, cdrecord) copy a
// text's bytes into CD-TEXT packs that declare ISO-8859-1: text is given in
// Latin-1, as the TOC file's is.
std::string CueString(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '"') c = '\'';
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return '"' + out + '"';
}

void TocCdText(std::string& out, const CdTextEntry& entry, bool performers) {
  out += "  LANGUAGE 0 {\n    TITLE " + TocString(Latin1Of(entry.Title), true) + "\n";
  if (performers) out += "    PERFORMER " + TocString(Latin1Of(entry.Performer), true) + "\n";
  out += "  }\n";
}

void CueCdText(std::string& out, const std::string& indent, const CdTextEntry& entry,
               bool performers) {
  if (performers) out += indent + "PERFORMER " + CueString(Latin1Of(entry.Performer)) + "\n";
  out += indent + "TITLE " + CueString(Latin1Of(entry.Title)) + "\n";
}

}  // namespace

namespace {

const SheetCodes::Track& CodesOf(const SheetCodes& codes, std::size_t t) {
  static const SheetCodes::Track none;
  return t < codes.Tracks.size() ? codes.Tracks[t] : none;
}

std::int64_t WholeFileFrames(const SheetFile& file) {
  return file.FileFrames == 0 ? file.First + file.Frames : file.FileFrames;
}

std::string TrackNumber(std::size_t t) {
  // Appended: of "0" + a temporary GCC 12 at -O3 warns falsely (-Wrestrict).
  std::string number(t < 9 ? 1 : 0, '0');
  number += std::to_string(t + 1);
  return number;
}

}  // namespace

std::string TocText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text, const SheetCodes& codes) {
  const bool performers = text != nullptr && HasPerformers(*text);
  std::string out = "// Audio-CD, geschrieben von Sonelka\n";
  if (!codes.Catalogue.empty()) out += "CATALOG \"" + codes.Catalogue + "\"\n";
  out += "CD_DA\n";
  if (text != nullptr) {
    out += "\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n";
    TocCdText(out, text->Disc, performers);
    out += "}\n";
  }
  for (std::size_t t = 0; t < layout.Tracks.size(); ++t) {
    const Track& track = layout.Tracks[t];
    out += "\n// Track " + std::to_string(t + 1) + "\nTRACK AUDIO\n";
    const SheetCodes::Track& code = CodesOf(codes, t);
    if (code.PreEmphasis) out += "PRE_EMPHASIS\n";
    if (!code.Isrc.empty()) out += "ISRC \"" + code.Isrc + "\"\n";
    if (text != nullptr) {
      out += "CD_TEXT {\n";
      TocCdText(out, t < text->Tracks.size() ? text->Tracks[t] : CdTextEntry{}, performers);
      out += "}\n";
    }
    const bool audioBefore = track.Pregap > track.Silence;
    if (track.Silence > 0 && !audioBefore) out += "PREGAP " + MsfText(track.Silence) + "\n";
    if (track.Silence > 0 && audioBefore) out += "SILENCE " + MsfText(track.Silence) + "\n";
    // The pieces before START make up the pregap's audio, whole sectors.
    // Pieces that follow on in one file (a split recording's) are one FILE.
    std::int64_t before = (track.Pregap - track.Silence) * kFramesPerSector;
    const std::string* name = nullptr;
    std::int64_t from = 0, frames = 0;
    const auto flush = [&] {
      if (name != nullptr) {
        out += "FILE " + TocString(*name, false) + " " + std::to_string(from) + " " +
               std::to_string(frames) + "\n";
      }
      name = nullptr;
    };
    if (audioBefore && before == 0) out += "START " + MsfText(track.Pregap) + "\n";
    for (const Piece& piece : track.Pieces) {
      const SheetFile& file = files[piece.Title];
      const std::int64_t at = file.First + piece.First;
      if (name != nullptr && *name == file.Name && from + frames == at) {
        frames += piece.Frames;
      } else {
        flush();
        name = &file.Name;
        from = at;
        frames = piece.Frames;
      }
      if (before > 0 && (before -= piece.Frames) == 0) {
        flush();
        out += "START " + MsfText(track.Pregap) + "\n";
      }
    }
    flush();
    if (track.Padding > 0) out += "SILENCE " + std::to_string(track.Padding) + "\n";
    for (const std::int64_t index : track.Indexes)
      out += "INDEX " + MsfText(index - track.Start) + "\n";
  }
  return out;
}

std::string CueRefusal(const DiscLayout& layout, const std::vector<SheetFile>& files) {
  for (std::size_t t = 0; t < layout.Tracks.size(); ++t) {
    const Track& track = layout.Tracks[t];
    if (track.Silence > 0 && track.Pregap > track.Silence) {
      return "disc.cue nicht geschrieben: vor Track " + std::to_string(t + 1) +
             " liegen Stille und Vorlauf aus der Aufnahme, ein CUE-Blatt trägt nur eins davon; "
             "disc.toc trägt beides (cdrdao)";
    }
  }
  for (std::size_t t = 0; t < files.size(); ++t) {
    const SheetFile& file = files[t];
    const bool continues = t > 0 && files[t - 1].Name == file.Name &&
                           files[t - 1].First + files[t - 1].Frames == file.First;
    const bool goesOn = t + 1 < files.size() && files[t + 1].Name == file.Name &&
                        file.First + file.Frames == files[t + 1].First;
    if ((!continues && file.First != 0) ||
        (!goesOn && file.First + file.Frames != WholeFileFrames(file))) {
      return "disc.cue nicht geschrieben: Titel " + std::to_string(t + 1) +
             " ist nur ein Ausschnitt von „" + ShownText(file.Name, 200) +
             "“, und ein CUE-Brenner spielt jede Datei ganz; disc.toc trägt ihn (cdrdao)";
    }
  }
  return {};
}

std::string CueText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text, const SheetCodes& codes) {
  const bool performers = text != nullptr && HasPerformers(*text);
  std::string out = "REM COMMENT \"Sonelka\"\n";
  if (!codes.Catalogue.empty()) out += "CATALOG " + codes.Catalogue + "\n";
  if (text != nullptr) CueCdText(out, "", text->Disc, performers);
  // The sector of a title's frame in its file, as a CUE burner counts it:
  // each FILE from a sector boundary of its own.
  const auto at = [&](std::size_t title, std::int64_t frame) {
    return MsfText((files[title].First + frame) / kFramesPerSector);
  };
  const auto continues = [&](std::size_t t) {
    return t > 0 && files[t - 1].Name == files[t].Name &&
           files[t - 1].First + files[t - 1].Frames == files[t].First;
  };
  const std::size_t count = std::min(layout.Tracks.size(), files.size());
  for (std::size_t t = 0; t < count; ++t) {
    const Track& track = layout.Tracks[t];
    const SheetFile& file = files[t];
    // INDEX 00 in the file before (its last frames) is named before this
    // title's FILE, as rippers write it.
    const bool inFileBefore = t > 0 && files[t - 1].NextPregap > 0 && !continues(t);
    const auto fileLine = [&] { out += "FILE \"" + file.Name + "\" WAVE\n"; };
    if (!continues(t) && !inFileBefore) fileLine();
    out += "  TRACK " + TrackNumber(t) + " AUDIO\n";
    const SheetCodes::Track& code = CodesOf(codes, t);
    if (code.PreEmphasis) out += "    FLAGS PRE\n";
    if (!code.Isrc.empty()) out += "    ISRC " + code.Isrc + "\n";
    if (text != nullptr && t < text->Tracks.size())
      CueCdText(out, "    ", text->Tracks[t], performers);
    if (track.Silence > 0) out += "    PREGAP " + MsfText(track.Silence) + "\n";
    const std::int64_t before = t > 0 ? files[t - 1].NextPregap : 0;
    if (before > 0) {
      out += "    INDEX 00 " + at(t - 1, files[t - 1].Frames - before) + "\n";
    } else if (file.Pregap > 0) {
      out += "    INDEX 00 " + at(t, 0) + "\n";
    }
    if (inFileBefore) fileLine();
    out += "    INDEX 01 " + at(t, file.Pregap) + "\n";
    for (std::size_t k = 0; k < track.Indexes.size(); ++k) {
      out += "    INDEX " + TrackNumber(k + 1) + " " +
             at(t, file.Pregap + (track.Indexes[k] - track.Start) * kFramesPerSector) + "\n";
    }
  }
  return out;
}

namespace {

bool IsUnsafeAscii(char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The bytes of the UTF-8 character that starts at name[i]; 0 where none does.
std::size_t CharacterAt(std::string_view name, std::size_t i) {
  const auto lead = static_cast<unsigned char>(name[i]);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return i + length <= name.size() && IsUtf8(name.substr(i, length)) ? length : 0;
}

}  // namespace

bool SheetsCarry(std::string_view name) {
  return IsUtf8(name) && std::none_of(name.begin(), name.end(), IsUnsafeAscii);
}

std::string SheetSafe(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = CharacterAt(name, i);
    if (length > 1) {
      out += name.substr(i, length);
      i += length;
      continue;
    }
    out += length == 0 || IsUnsafeAscii(name[i]) || name[i] == '\\' ? '_' : name[i];
    ++i;
  }
  return out;
}

}  // namespace disc::detail
