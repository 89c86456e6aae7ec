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

std::string TocText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text) {
  const bool performers = text != nullptr && HasPerformers(*text);
  std::string out = "// Audio-CD, geschrieben von Sonelka\nCD_DA\n";
  if (text != nullptr) {
    out += "\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n";
    TocCdText(out, text->Disc, performers);
    out += "}\n";
  }
  for (std::size_t t = 0; t < layout.Tracks.size(); ++t) {
    const Track& track = layout.Tracks[t];
    out += "\n// Track " + std::to_string(t + 1) + "\nTRACK AUDIO\n";
    if (text != nullptr) {
      out += "CD_TEXT {\n";
      TocCdText(out, t < text->Tracks.size() ? text->Tracks[t] : CdTextEntry{}, performers);
      out += "}\n";
    }
    if (track.Pregap > 0) out += "PREGAP " + MsfText(track.Pregap) + "\n";
    for (const Piece& piece : track.Pieces) {
      out += "FILE " + TocString(files[piece.Title].Name, false) + " " +
             std::to_string(piece.First) + " " + std::to_string(piece.Frames) + "\n";
    }
    if (track.Padding > 0) out += "SILENCE " + std::to_string(track.Padding) + "\n";
  }
  return out;
}

std::string CueText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text) {
  const bool performers = text != nullptr && HasPerformers(*text);
  std::string out = "REM COMMENT \"Sonelka\"\n";
  if (text != nullptr) CueCdText(out, "", text->Disc, performers);
  for (std::size_t t = 0; t < layout.Tracks.size() && t < files.size(); ++t) {
    // Appended: of "0" + a temporary GCC 12 at -O3 warns falsely (-Wrestrict).
    std::string number(t < 9 ? 1 : 0, '0');
    number += std::to_string(t + 1);
    out += "FILE \"" + files[t].Name + "\" WAVE\n  TRACK " + number + " AUDIO\n";
    if (text != nullptr && t < text->Tracks.size())
      CueCdText(out, "    ", text->Tracks[t], performers);
    if (layout.Tracks[t].Pregap > 0) out += "    PREGAP " + MsfText(layout.Tracks[t].Pregap) + "\n";
    out += "    INDEX 01 00:00:00\n";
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
