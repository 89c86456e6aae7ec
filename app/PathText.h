#pragma once
// Paths between the file system's bytes and the window's QStrings, byte for
// byte also where a name is not UTF-8 (platform/PathText.h). QFile's
// encodeName/decodeName would put U+FFFD in place of such a byte and name
// another file. Any thread.
#include <QString>
#include <string>
#include <string_view>

namespace sonelka {

QString PathText(std::string_view bytes);
std::string PathBytes(const QString& text);
// The text with U+FFFD for each kept byte: valid UTF-16, for what checks
// its input (QRegularExpression matches nothing in invalid text).
QString ReadablePath(const QString& text);

}  // namespace sonelka
