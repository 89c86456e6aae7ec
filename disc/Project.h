#pragma once
// Project files (.sonelka): a disc's choices kept between sessions, as
// UTF-8 text, one "key value" a line; docs/project-format.md describes it.
// Paths below the project's folder are written relative to it, so a folder
// moved with its project opens again. Any thread.
#include <string>
#include <string_view>

#include "disc/Disc.h"

namespace disc {

constexpr int kProjectVersion = 1;

// The text of the project stored at projectPath.
std::string ProjectText(const std::string& projectPath, const DiscChoices& disc);
// Writes it through a temporary file beside it and a rename; raises
// Exception "Projekt <file> kann nicht gespeichert werden: <reason>", and the
// file that was there stays as it was.
void WriteProject(const std::string& projectPath, const DiscChoices& disc);

// The choices of a project's bytes; raises Exception "Projekt <file>, Zeile
// <n>: <reason>" for a project of a newer version, a line it does not know or
// a value out of range. Never anything else but for lack of memory.
DiscChoices ParseProject(std::string_view bytes, const std::string& projectPath);
// Reads and parses the file; raises Exception "Projekt <file> kann nicht
// gelesen werden: <reason>" when it cannot be read.
DiscChoices ReadProject(const std::string& projectPath);

}  // namespace disc
