#include "platform/PathText.h"

#include "platform/Utf8.h"

namespace platform {
namespace {

constexpr char16_t kFirstKept = 0xDC80;  // carries byte 0x80; 0xDCFF carries 0xFF
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i] (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t SequenceAt(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    // ED A0..BF would encode a surrogate: ED B2 80 would decode to U+DC80 and come back as the
    // single byte 80.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // i is below size, so the subtraction cannot wrap. A sequence cut off by the end counts as
  // invalid.
  if (bytes.size() - i < length) return 0;
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!IsContinuation(static_cast<unsigned char>(bytes[i + k]))) return 0;
  return length;
}

char32_t Decode(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  // The shift leaves the lead's payload bits: 1F, 0F or 07 for 2, 3 or 4 bytes. C3 A9 gives 3,
  // then 3 << 6 | 29 = E9.
  char32_t c = lead & (0x7F >> sequence.size());
  for (std::size_t k = 1; k < sequence.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
  return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves F600, whose upper ten bits 3D and lower ten 200 give D83D DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string PathUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceAt(bytes, i);
    if (length == 0) {
      // Bytes below 0x80 are always valid, so a kept one is 0x80 or more.
      out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
      // Advances a single byte, because the next may start a valid sequence: E2 41 gives DCE2,
      // then "A".
      ++i;
    } else {
      AppendUtf16(out, Decode(bytes.substr(i, length)));
      i += length;
    }
  }
  return out;
}

std::string PathBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Pairs must be tested before kept bytes, since a pair's low half can lie in the same range:
    // D83D DC80 is U+1F480, not a stray high surrogate and byte 80.
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= kFirstKept && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
    } else if (IsHigh(c) || IsLow(c)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace platform
