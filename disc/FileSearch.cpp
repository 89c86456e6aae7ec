/*
 * Finds moved files by walking a folder tree level by level, collecting every file whose name
 * matches a missing one, then choosing the best candidate for each path. List reads one folder and
 * adds to a count shared by the whole walk, which ends it at the limit. A walk that ends early
 * still has its candidates ranked.
 */
#include "disc/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

namespace disc {
namespace {

// Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// How many folder names the two paths share at their ends, above the file.
int AlikeFolders(const std::string& a, const std::string& b) {
  std::string left = ParentOf(a), right = ParentOf(b);
  int alike = 0;
  // Compares from the last folder upwards and stops at the first difference: /a/cds/x/01.wav and
  // /b/cds/x/01.wav give 2.
  while (!left.empty() && !right.empty() && FileNameOf(left) == FileNameOf(right)) {
    ++alike;
    left = ParentOf(left);
    right = ParentOf(right);
  }
  return alike;
}

struct Candidate {
  std::string Path;
  int Depth = 0;
};

// The regular files (and links to them) of one folder, and its folders, in
// byte order of their names.
struct Listing {
  std::vector<std::string> Files;
  std::vector<std::string> Folders;
};

Listing List(const std::string& folder, std::size_t& looked, std::size_t limit) {
  Listing listing;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return listing;
  // Keeps paths directly below the root from starting with two slashes.
  const std::string prefix = folder == "/" ? std::string() : folder;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Leaves looked one above the limit, which is what makes the caller's ended() true.
    if (++looked > limit) break;
    const std::string path = prefix + '/' + name;
    struct stat link {};
    // lstat does not follow links, so a link to a folder is not listed as a folder here, and the
    // stat below then drops it as not regular.
    if (::lstat(path.c_str(), &link) != 0) continue;
    if (S_ISDIR(link.st_mode)) {
      listing.Folders.push_back(path);
      continue;
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode))
      listing.Files.push_back(path);
  }
  // readdir promises no order; sorting makes ties between candidates come out the same each time.
  std::sort(listing.Files.begin(), listing.Files.end());
  std::sort(listing.Folders.begin(), listing.Folders.end());
  return listing;
}

}  // namespace

std::vector<std::string> FindByName(const std::string& folder,
                                    const std::vector<std::string>& missing,
                                    const SearchLimits& limits, const std::atomic<bool>* stop) {
  std::map<std::string, std::vector<Candidate>> byName;
  // Creates an empty list per wanted name; missing paths with the same name share one.
  for (const std::string& path : missing) byName[FileNameOf(path)];
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::vector<std::string> level{root};
  std::size_t looked = 0;
  // Breadth first, so that the candidates of each name come shallow first.
  const auto ended = [&] { return (stop && *stop) || looked > limits.MaxEntries; };
  for (int depth = 0; depth <= limits.MaxDepth && !level.empty() && !ended(); ++depth) {
    std::vector<std::string> next;
    for (const std::string& at : level) {
      if (ended()) break;
      Listing listing = List(at, looked, limits.MaxEntries);
      for (std::string& file : listing.Files) {
        const auto wanted = byName.find(FileNameOf(file));
        // The name was looked up from a copy, so the path can be moved out here.
        if (wanted != byName.end()) wanted->second.push_back({std::move(file), depth});
      }
      next.insert(next.end(), listing.Folders.begin(), listing.Folders.end());
    }
    level = std::move(next);
  }
  std::vector<std::string> found;
  for (const std::string& path : missing) {
    const Candidate* best = nullptr;
    // Below zero, so a candidate with no folder name in common is still taken when nothing better
    // exists.
    int bestAlike = -1;
    for (const Candidate& candidate : byName[FileNameOf(path)]) {
      const int alike = AlikeFolders(path, candidate.Path);
      if (alike > bestAlike) {  // the first of equals: shallower, then by bytes
        best = &candidate;
        bestAlike = alike;
      }
    }
    // Adds one result per missing path, found or not, so both lists keep the same indexes.
    found.push_back(best ? best->Path : std::string());
  }
  return found;
}

}  // namespace disc
