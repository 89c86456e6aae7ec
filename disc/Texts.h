#pragma once
// The German figures and lists the window shows about a disc and a playlist,
// as plain strings. Any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

// German digit groups, as in "44.100": "-1.234" below 0.
std::string Grouped(std::int64_t number);
// "m:ss" of a whole number of seconds; "-m:ss" below 0.
std::string MinutesText(std::int64_t seconds);
// "mm:ss:ff" of a count of sectors (75 a second), as burners and sheets
// write positions; "-mm:ss:ff" below 0.
std::string MsfText(std::int64_t sectors);

// "a, b und c" of all items named; when there are more in all than named,
// "a, b, c und 997 weitere".
std::string JoinCut(const std::vector<std::string>& named, std::size_t total);
// A piece of outside text fit to be shown in one line of a message: control
// characters become "?", and past maxBytes it is cut (never inside a UTF-8
// character) and ends in "…".
std::string ShownText(std::string_view text, std::size_t maxBytes);
// The same, but control characters shown as what they are: "\x1b" for one
// below 0x20 and DEL, "\u0085" for one of U+0080..U+009F. For a text whose
// control characters a note says were replaced.
std::string VisibleText(std::string_view text, std::size_t maxBytes);

}  // namespace disc
