#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/PathText.h"

namespace {

using platform::PathBytes;
using platform::PathUtf16;

// Names as disks bring them: UTF-8, Latin-1 from old FAT disks and
// archives, and the malformed UTF-8 a decoder must not take for text.
TEST(PathText, UnicodeReadsAsTextAndEveryOtherByteIsKept) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "/music/a b.wav", u"/music/a b.wav"},
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", u"café €"},
      {"past the BMP", "\xF0\x9F\x8E\xB5.wav", u"\U0001F3B5.wav"},
      {"replacement character itself", "\xEF\xBF\xBD", u"\uFFFD"},
      {"Latin-1", "caf\xE9.wav", u"caf\xDCE9.wav"},
      {"Latin-1 before UTF-8", "\xE9\xC3\xA9", u"\xDCE9\u00E9"},
      {"lone continuation", "\x80\xBF", u"\xDC80\xDCBF"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"cut at the end", "a\xE2\x82", u"a\xDCE2\xDC82"},
      {"cut by ASCII", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"never a lead", "\xF8\xFF", u"\xDCF8\xDCFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathUtf16(c.bytes), c.text);
    EXPECT_EQ(PathBytes(c.text), c.bytes);
  }
}

// Every byte string of up to two bytes, and random longer ones rich in
// bytes past ASCII, come back as they were.
TEST(PathText, EveryNameComesBackByteForByte) {
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes += static_cast<char>(b);
      ASSERT_EQ(PathBytes(PathUtf16(bytes)), bytes) << a << ' ' << b;
    }
  }
  std::mt19937 random(27);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 12, '\0');
    for (char& c : bytes) c = static_cast<char>(0x7F + random() % 0x81);
    ASSERT_EQ(PathBytes(PathUtf16(bytes)), bytes) << round;
  }
}

// What no file name gives: a lone surrogate that carries no byte.
TEST(PathText, ASurrogateThatCarriesNoByteIsWrittenAsTheReplacementCharacter) {
  EXPECT_EQ(PathBytes(u"a\xD800"), "a\xEF\xBF\xBD");
  EXPECT_EQ(PathBytes(u"\xDC7F"), "\xEF\xBF\xBD");
  EXPECT_EQ(PathBytes(u"\xD83C\xDCE9"), "\xF0\x9F\x83\xA9");  // a pair, not a kept byte
}

}  // namespace
