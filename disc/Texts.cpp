#include "disc/Texts.h"

namespace disc {
namespace {

std::uint64_t Magnitude(std::int64_t n) {
  // Negating the unsigned value is defined for the most negative number too.
  return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

// Appended rather than "0" + a temporary, of which GCC 12 at -O3 warns falsely
// (-Wrestrict).
std::string TwoDigits(std::uint64_t n) {
  std::string text(n < 10 ? 1 : 0, '0');
  text += std::to_string(n);
  return text;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t SequenceLength(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// Where to cut before `at` so that no character is split: only a character
// that really straddles it moves the cut, and at most 3 bytes back; bytes
// that form no character are cut where they are.
std::size_t CharacterStart(std::string_view text, std::size_t at) {
  std::size_t lead = at;
  while (lead > 0 && at - lead < 3 && IsContinuationByte(text[lead])) --lead;
  return lead < at && SequenceLength(text[lead]) > at - lead ? lead : at;
}

// What of text a message shows: up to maxBytes, never cut inside a
// character (as ShownText cuts).
std::string_view Head(std::string_view text, std::size_t maxBytes) {
  return text.size() > maxBytes ? text.substr(0, CharacterStart(text, maxBytes)) : text;
}

// "\x1b" of a byte, "\u0085" of a code point.
std::string Escaped(const char* prefix, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  return prefix + std::string{kHex[c >> 4], kHex[c & 0xF]};
}

}  // namespace

std::string Grouped(std::int64_t number) {
  const std::string digits = std::to_string(Magnitude(number));
  std::string out = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// Both appended to the sign, for the reason TwoDigits gives.
std::string MinutesText(std::int64_t seconds) {
  const std::uint64_t magnitude = Magnitude(seconds);
  std::string text(seconds < 0 ? "-" : "");
  text += std::to_string(magnitude / 60) + ':' + TwoDigits(magnitude % 60);
  return text;
}

std::string MsfText(std::int64_t sectors) {
  const std::uint64_t magnitude = Magnitude(sectors);
  const std::uint64_t seconds = magnitude / 75;
  std::string text(sectors < 0 ? "-" : "");
  text += TwoDigits(seconds / 60) + ':' + TwoDigits(seconds % 60) + ':' + TwoDigits(magnitude % 75);
  return text;
}

std::string JoinCut(const std::vector<std::string>& named, std::size_t total) {
  const std::size_t more = total > named.size() ? total - named.size() : 0;
  std::string out;
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0) out += (more == 0 && i + 1 == named.size()) ? " und " : ", ";
    out += named[i];
  }
  if (more > 0) {
    out += (named.empty() ? "" : " und ") + Grouped(static_cast<std::int64_t>(more)) +
           (named.empty() ? "" : " weitere");
  }
  return out;
}

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  const bool cut = text.size() > maxBytes;
  std::size_t end = cut ? maxBytes : text.size();
  if (cut) end = CharacterStart(text, end);
  std::string out;
  out.reserve(end + 3);
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7f) ? '?' : text[i];
  }
  if (cut) out += "…";
  return out;
}

std::string VisibleText(std::string_view text, std::size_t maxBytes) {
  const std::string_view head = Head(text, maxBytes);
  std::string out;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    const auto next = static_cast<unsigned char>(i + 1 < head.size() ? head[i + 1] : 0);
    if (c < 0x20 || c == 0x7f) {
      out += Escaped("\\x", c);
    } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {  // U+0080..U+009F
      out += Escaped("\\u00", next);
      ++i;
    } else {
      out += head[i];
    }
  }
  if (head.size() < text.size()) out += "…";
  return out;
}

}  // namespace disc
