#pragma once
// Looking for titles that have moved: each missing file by its name in a
// folder the user picks and the folders below it. Touches the file system,
// so the window runs it off the main thread. Any thread.
//
//   missing  /home/a/cds/hochzeit/01 Walzer.wav
//   found    /media/stick/cds/hochzeit/01 Walzer.wav   3 names alike: taken
//            /media/stick/proben/01 Walzer.wav         1 name alike
//
// Of the files with the missing one's name, the one whose path ends in the
// most folder names alike is taken, so that two discs' "01.wav" each find
// their own; among equals the shallower, then the first by folder names.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace disc {

// A folder picked in error ("/", a home with a million files) ends the
// search early rather than leaving the user waiting.
struct SearchLimits {
  int MaxDepth = 8;                 // folders below the one picked
  std::size_t MaxEntries = 200000;  // names looked at in all
};

// For each of missing (absolute paths), the path of a regular file of the
// same name in folder or below it, or "" where none was found. Symbolic
// links to folders are not followed (they may lead in circles); folders
// that cannot be read are passed over. Ends early when stop is set.
std::vector<std::string> FindByName(const std::string& folder,
                                    const std::vector<std::string>& missing,
                                    const SearchLimits& limits = {},
                                    const std::atomic<bool>* stop = nullptr);

}  // namespace disc
