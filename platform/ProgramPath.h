#pragma once
// Where the running program lives. The settings file sits beside it.
#include <string>

namespace platform {

// Full path of the running program file, from /proc/self/exe; empty when the
// system cannot tell.
std::string ProgramFileName();

// The folder of a file path: everything before its last "/", "/" for a file
// in the root folder, "" for a path without any "/".
std::string FolderOfPath(const std::string& path);

// FolderOfPath(ProgramFileName()).
std::string ProgramFolder();

}  // namespace platform
