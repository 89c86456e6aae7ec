#pragma once
// Where the program keeps its settings file. A copy in a folder of the
// user's keeps it beside the program, as it always did; a system install,
// whose folder the user cannot write, keeps it in the user's configuration
// folder (XDG Base Directory), which the first write creates.
#include <string>

namespace platform {

// The program's folder while the user may write it (access W_OK), else
// UserSettingsFolder(); the program's folder also when no home is known.
std::string SettingsFolder(const std::string& programFolder);

// $XDG_CONFIG_HOME/sonelka when that is an absolute path, else
// $HOME/.config/sonelka (the password database's home when HOME is unset);
// "" when neither names a folder.
std::string UserSettingsFolder();

// Creates `folder` and any missing folders above it, each new one with mode
// 0700; true when it is a folder afterwards.
bool MakeFolders(const std::string& folder);

}  // namespace platform
