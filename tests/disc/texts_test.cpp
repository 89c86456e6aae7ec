// The German figures and lists shared by the disc's messages.
#include "disc/Texts.h"

#include <gtest/gtest.h>

#include <limits>

namespace disc {
namespace {

TEST(TextsTest, Figures) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const std::pair<std::int64_t, const char*> grouped[] = {{0, "0"},
                                                          {999, "999"},
                                                          {1000, "1.000"},
                                                          {44100, "44.100"},
                                                          {-1234, "-1.234"},
                                                          {1234567, "1.234.567"},
                                                          {kMin, "-9.223.372.036.854.775.808"}};
  for (const auto& [n, text] : grouped) EXPECT_EQ(Grouped(n), text) << n;
  const std::pair<std::int64_t, const char*> minutes[] = {
      {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {4800, "80:00"}, {-146, "-2:26"}};
  for (const auto& [n, text] : minutes) EXPECT_EQ(MinutesText(n), text) << n;
  const std::pair<std::int64_t, const char*> msf[] = {
      {0, "00:00:00"},      {74, "00:00:74"},  {75, "00:01:00"},         {299, "00:03:74"},
      {360000, "80:00:00"}, {-1, "-00:00:01"}, {100 * 4500, "100:00:00"}};
  for (const auto& [n, text] : msf) EXPECT_EQ(MsfText(n), text) << n;
}

TEST(TextsTest, Lists) {
  EXPECT_EQ(JoinCut({}, 0), "");
  EXPECT_EQ(JoinCut({"1"}, 1), "1");
  EXPECT_EQ(JoinCut({"1", "2"}, 2), "1 und 2");
  EXPECT_EQ(JoinCut({"1", "2", "3"}, 3), "1, 2 und 3");
  EXPECT_EQ(JoinCut({"1", "2"}, 1002), "1, 2 und 1.000 weitere");
  EXPECT_EQ(ShownText("a\tb\x7f", 10), "a?b?");
  EXPECT_EQ(ShownText("abcdef", 3), "abc…");
  EXPECT_EQ(ShownText("aä", 2), "a…");  // never inside a character
  EXPECT_EQ(ShownText(std::string(10, '\x80'), 4),
            "\x80\x80\x80\x80…");  // garbage cut at the limit
  // Control characters as what they are, C1 ones by their code point.
  EXPECT_EQ(VisibleText("a\tb\x7f\x1b[0m\xC2\x85ä", 20), "a\\x09b\\x7f\\x1b[0m\\u0085ä");
  EXPECT_EQ(VisibleText("ab\xC2\x85", 3), "ab…");              // never inside a character
  EXPECT_EQ(VisibleText("\xC2\xA0\xC2", 10), "\xC2\xA0\xC2");  // no control, nor a half
}

}  // namespace
}  // namespace disc
