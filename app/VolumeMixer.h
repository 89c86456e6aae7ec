#pragma once
// Starting the desktop's volume mixer, whichever this desktop has.
#include <QStringList>
#include <vector>

namespace sonelka {

// Program and arguments of the known mixers, in the order they are tried.
std::vector<QStringList> DefaultMixerCommands();

// Starts the first of the commands that can be started, detached from this
// process; false when none could be.
bool StartFirstProgram(const std::vector<QStringList>& commands);

}  // namespace sonelka
