/*
 * Passes the arguments to RunProgram, whose result becomes the exit status.
 */
#include "app/Program.h"

int main(int argc, char** argv) { return sonelka::RunProgram(argc, argv); }
