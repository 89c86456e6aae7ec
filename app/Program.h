#pragma once

namespace sonelka {
// The program's entry: start, message loop, end.

// Reads the remembered folder, shows the main window, runs until it is
// closed, writes the folder back. Returns the exit code, 0.
int RunProgram(int argc, char** argv);

}  // namespace sonelka
