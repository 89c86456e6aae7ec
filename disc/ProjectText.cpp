/*
 * Puts any bytes into one line of valid UTF-8 and gets the same bytes back. EscapedValue keeps
 * whole UTF-8 characters readable and turns line breaks, control characters and stray bytes into
 * backslash escapes, so a value cannot break the line format. UnescapedValue undoes this and
 * refuses an escape it does not know.
 */
#include "disc/detail/ProjectText.h"

#include <cstdint>

namespace disc::detail {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 character at text[i], 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, min = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, min = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  // The mask keeps the lead byte's own bits: 0x1f, 0x0f or 0x07 for 2, 3 or 4 bytes. For c3 a9
  // that is 3, and (3 << 6) | 0x29 gives U+00E9.
  std::uint32_t code = lead & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3f);
  }
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  // min refuses overlong forms: e0 80 80 has three bytes but decodes to 0.
  return code >= min && code <= 0x10ffff && !surrogate ? length : 0;
}

void AppendHex(std::string& out, std::uint8_t byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapedValue(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    // A space at either end is written as \x20, so an editor that trims lines cannot change the
    // value; those inside stay as they are.
    const bool atEnd = i == 0 || i + 1 == bytes.size();
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f || (byte == ' ' && atEnd)) {
      AppendHex(out, byte);
    } else if (byte >= 0x80) {
      if (const std::size_t length = Utf8Length(bytes, i); length > 0) {
        out.append(bytes.substr(i, length));
        i += length;
        // i already stands behind the character, so the ++i below must be skipped.
        continue;
      }
      AppendHex(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out;
}

std::optional<std::string> UnescapedValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        // i is at the "x", and both digits must still follow.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Leaves i on the second digit; the loop's own ++i steps past it.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace disc::detail
