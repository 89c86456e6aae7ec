// CD-TEXT: proposed from the titles' tags, reduced to Latin-1 and counted in
// packs as a burner writes them.
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "disc/Texts.h"
#include "disc/detail/Export.h"

namespace disc {
namespace detail {
namespace {

// Latin Extended-A (U+0100..U+017F) by its base letter; '*' marks the
// ligatures, spelt out in Ligature().
constexpr std::string_view kExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// The table is indexed by code point, so one letter too many or too few would shift all that
// follow.
static_assert(kExtendedA.size() == 0x80);

// Called for the '*' entries alone; another '*' in the table would come out as "oe".
const char* Ligature(char32_t c) {
  switch (c) {
    case 0x132:
      return "IJ";
    case 0x133:
      return "ij";
    case 0x152:
      return "OE";
    default:
      return "oe";  // U+0153
  }
}

// The nearest Latin-1 form of a character outside it; "" drops it (a
// combining mark, whose letter stands before it), "?" when there is none.
std::string Nearest(char32_t c) {
  if (c >= 0x100 && c <= 0x17F) {
    // U+0160 gives index 0x60, an 'S'.
    const char base = kExtendedA[c - 0x100];
    return base == '*' ? Ligature(c) : std::string(1, base);
  }
  if (c >= 0x300 && c <= 0x36F) return "";
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
      return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return "-";
    case 0x2026:
      return "...";
    case 0x20AC:
      return "EUR";
    case 0x2122:
      return "TM";
    case 0x2022:
      // A raw Latin-1 byte, the middle dot: the result is Latin-1, not UTF-8.
      return "\xB7";
    case 0x2039:
      return "<";
    case 0x203A:
      return ">";
    default:
      return "?";
  }
}

// The next character of utf8 from i, advancing i; U+FFFD for a byte that
// starts no valid sequence.
char32_t NextChar(std::string_view utf8, std::size_t& i) {
  // The lead byte is consumed at once and the others only after all checks pass. A broken sequence
  // therefore advances by one byte, and the next call looks at the following byte afresh.
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  if (lead < 0x80) return lead;
  // The number of continuation bytes. Stray continuation bytes and the leads C0 and C1 get 0;
  // leads from F5 up get 2 here but are turned away on the next line, which also guards the reads
  // below.
  const std::size_t more = lead >= 0xF0 && lead < 0xF5 ? 3
                           : lead >= 0xE0              ? 2
                           : lead >= 0xC2              ? 1
                                                       : 0;
  if (more == 0 || lead >= 0xF5 || i + more > utf8.size()) return 0xFFFD;
  // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. E2 82 AC gives
  // 2, then 0x82, then 0x20AC, the euro sign.
  char32_t c = lead & (0x3F >> more);
  for (std::size_t k = 0; k < more; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (next & 0x3F);
  }
  // Turns away characters spelt with more bytes than needed, surrogates, and values past the end
  // of Unicode.
  const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  i += more;
  return c;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

// No replacement is longer than the UTF-8 it stands for, so the reserved size suffices. Control
// characters become "?", line breaks and tabs included.
std::string Latin1Of(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextChar(utf8, i);
    if (IsControl(c)) {
      out += '?';
    } else if (c < 0x100) {
      // The first 256 code points of Unicode are Latin-1 itself.
      out += static_cast<char>(c);
    } else {
      out += Nearest(c);
    }
  }
  return out;
}

std::string Utf8Of(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (const char byte : latin1) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      out += byte;
    } else {
      // Two bytes cover all of the upper half: E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t at = i;
    // A genuine U+FFFD in the text takes 3 bytes, while an error advances by just one; the step
    // tells them apart.
    if (NextChar(bytes, i) == 0xFFFD && i - at != 3) return false;
  }
  return true;
}

// Goes to Latin-1 and back, so the result is UTF-8 again but holds only characters that can be
// written.
CdTextProposal Latin1Proposal(const CdTextProposal& text) {
  const auto reduce = [](const CdTextEntry& entry) {
    return CdTextEntry{Utf8Of(Latin1Of(entry.Title)), Utf8Of(Latin1Of(entry.Performer))};
  };
  CdTextProposal out{reduce(text.Disc), {}};
  for (const CdTextEntry& track : text.Tracks) out.Tracks.push_back(reduce(track));
  return out;
}

bool HasPerformers(const CdTextProposal& text) {
  return !text.Disc.Performer.empty() ||
         std::any_of(text.Tracks.begin(), text.Tracks.end(),
                     [](const CdTextEntry& t) { return !t.Performer.empty(); });
}

// The disc's text and each track's are laid end to end, each with a terminating zero, and cut into
// packs of 12 bytes, rounded up. A disc title of 10 characters and tracks of 12 and 5 make 11 + 13
// + 6 = 30 bytes, so 3 packs. Performers cost packs only if at least one is set; then empty ones
// still take their zero.
int CdTextPacks(const CdTextProposal& text) {
  const auto packs = [&](std::string CdTextEntry::*field) {
    std::size_t bytes = Latin1Of(text.Disc.*field).size() + 1;
    for (const CdTextEntry& track : text.Tracks) bytes += Latin1Of(track.*field).size() + 1;
    // The cap keeps the conversion to int and the sum of both fields in range.
    return static_cast<int>(std::min<std::size_t>((bytes + 11) / 12, 1 << 20));
  };
  return packs(&CdTextEntry::Title) + (HasPerformers(text) ? packs(&CdTextEntry::Performer) : 0);
}

// Strips up to three digits if a separator and some text follow: "01 - Intro" becomes "Intro".
// "1999", "99Luft" and "07" stay as they are, since a name must not lose a number that belongs to
// it or end up empty.
std::string WithoutTrackNumber(const std::string& stem) {
  std::size_t i = 0;
  while (i < stem.size() && i < 3 && std::isdigit(static_cast<unsigned char>(stem[i]))) ++i;
  if (i == 0) return stem;
  std::size_t rest = i;
  while (rest < stem.size() &&
         (stem[rest] == ' ' || stem[rest] == '-' || stem[rest] == '.' || stem[rest] == '_'))
    ++rest;
  return rest > i && rest < stem.size() ? stem.substr(rest) : stem;
}

}  // namespace detail

namespace {

// RIFF INFO declares no charset: UTF-8 where its bytes are UTF-8, else
// Latin-1, as Windows programs write it (TagLib would take UTF-8 alone).
class InfoCharset : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    std::string bytes(data.data(), data.size());
    // Ends the text at the first zero byte, so terminators and padding don't get into the title.
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    return TagLib::String(bytes,
                          detail::IsUtf8(bytes) ? TagLib::String::UTF8 : TagLib::String::Latin1);
  }
};

// Set once for the process, before the first file is read.
void UseInfoCharset() {
  // TagLib keeps the pointer, so the handler must live as long as the process. Initialising a
  // local static runs once, even with several threads.
  static const InfoCharset handler;
  static const bool set = (TagLib::RIFF::Info::Tag::setStringHandler(&handler), true);
  (void)set;
}

struct Tags {
  std::string Title, Artist, Album;
};

// A file TagLib can't read gives empty tags, not an error; ProposeCdText then uses the file's
// name.
Tags TagsOf(const std::string& path) {
  UseInfoCharset();
  TagLib::RIFF::WAV::File file(path.c_str(), false);
  if (!file.isValid()) return {};
  // tag() gives the ID3v2 tag alone (TagLib 1.x): each field from the ID3v2
  // tag where it has it, else from RIFF INFO.
  const TagLib::Tag* id3 = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
  const TagLib::Tag* info = file.hasInfoTag() ? file.InfoTag() : nullptr;
  const auto field = [&](TagLib::String (TagLib::Tag::*get)() const) {
    // The order sets the precedence. A field of mere white space counts as missing and lets the
    // next tag answer.
    for (const TagLib::Tag* tag : {id3, info}) {
      if (tag == nullptr) continue;
      const TagLib::String value = (tag->*get)().stripWhiteSpace();
      if (!value.isEmpty()) return value.to8Bit(true);
    }
    return std::string();
  };
  return {field(&TagLib::Tag::title), field(&TagLib::Tag::artist), field(&TagLib::Tag::album)};
}

// The value all titles share. A single title that differs or lacks it gives an empty result, so a
// compilation gets no disc performer.
std::string AgreedOrEmpty(const std::vector<Tags>& tags, std::string Tags::*field) {
  if (tags.empty() || (tags.front().*field).empty()) return {};
  for (const Tags& t : tags)
    if (t.*field != tags.front().*field) return {};
  return tags.front().*field;
}

// A file's or folder's name as text: UTF-8 where it is, else Latin-1, as
// names from old FAT disks and archives are.
std::string NameText(const std::string& name) {
  return detail::IsUtf8(name) ? name : detail::Utf8Of(name);
}

}  // namespace

// Each track's title comes from its tag, else from the file name without its number. The disc's
// title is the shared album, else listName, else the folder of the first path. A missing performer
// is left empty.
CdTextProposal ProposeCdText(const std::vector<std::string>& paths, const std::string& listName) {
  std::vector<Tags> tags;
  CdTextProposal proposal;
  for (const std::string& path : paths) {
    tags.push_back(TagsOf(path));
    const std::string stem = NameText(std::filesystem::path(path).stem().string());
    const std::string& title = tags.back().Title;
    proposal.Tracks.push_back(
        {title.empty() ? detail::WithoutTrackNumber(stem) : title, tags.back().Artist});
  }
  proposal.Disc.Title = AgreedOrEmpty(tags, &Tags::Album);
  if (proposal.Disc.Title.empty()) proposal.Disc.Title = listName;
  if (proposal.Disc.Title.empty() && !paths.empty())
    proposal.Disc.Title =
        NameText(std::filesystem::path(paths.front()).parent_path().filename().string());
  proposal.Disc.Performer = AgreedOrEmpty(tags, &Tags::Artist);
  return proposal;
}

// Reports without altering text. Changed gets a note for each title or performer that Latin-1
// can't hold as it stands, the disc's first, then the tracks' in order.
CdTextCheck CheckCdText(const CdTextProposal& text) {
  CdTextCheck check;
  check.Packs = detail::CdTextPacks(text);
  check.Fits = check.Packs <= detail::kMaxCdTextPacks;
  const auto note = [&](const std::string& where, const std::string& original) {
    // Compared after the way back to UTF-8, as the Latin-1 bytes of an unchanged "é" would differ
    // from the original.
    const std::string written = detail::Utf8Of(detail::Latin1Of(original));
    if (written == original) return;
    check.Changed.push_back("CD-TEXT " + where + ": „" + VisibleText(original, 200) +
                            "“ wird zu „" + ShownText(written, 200) + "“ (nur Latin-1)");
  };
  note("der CD", text.Disc.Title);
  note("der CD (Interpret)", text.Disc.Performer);
  for (std::size_t i = 0; i < text.Tracks.size(); ++i) {
    const std::string track = "von Track " + std::to_string(i + 1);
    note(track, text.Tracks[i].Title);
    note(track + " (Interpret)", text.Tracks[i].Performer);
  }
  return check;
}

}  // namespace disc
