#pragma once
// What a long run could leak, read from the process itself: threads, open
// descriptors, live events and resident memory.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "platform/Thread.h"

namespace soak {

#if defined(__SANITIZE_ADDRESS__)
// ASan's quarantine holds freed memory back on purpose, so the resident size
// grows without a leak; LeakSanitizer checks for leaks in that build instead.
constexpr bool kResidentSizeIsMeaningful = false;
#else
constexpr bool kResidentSizeIsMeaningful = true;
#endif

inline long EntriesIn(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  long count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// Tasks of this process, less the idle workers of Qt's thread pools: those
// come and go on Qt's own expiry timer, not with anything a title does.
inline long Threads() {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  long count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name != "Thread (pooled)") ++count;
  }
  closedir(dir);
  return count;
}

// What each open descriptor refers to, one a line: which one came or went.
inline std::string DescriptorTargets() {
  std::string targets;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return targets;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[512];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    targets += std::string(entry->d_name) + " -> " +
               (length > 0 ? std::string(target, length) : std::string("?")) + "\n";
  }
  closedir(dir);
  return targets;
}

inline long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Open descriptors but eventfds (the one reading them included). Our
// events are counted by LiveEventCount; other eventfds belong to Qt's
// event loops, pool workers' too, which come and go with those workers.
inline long Descriptors() {
  long count = 0;
  std::string targets = DescriptorTargets();
  for (std::size_t at = 0; (at = targets.find('\n', at)) != std::string::npos; ++at) ++count;
  std::size_t events = 0;
  for (std::size_t at = 0; (at = targets.find("[eventfd]", at)) != std::string::npos; ++at)
    ++events;
  return count - static_cast<long>(events);
}

struct Figures {
  long threads;  // tasks of this process but Qt's pool workers
  long fds;      // open descriptors but eventfds
  long events;
  long residentKb;
};

inline void Print(const char* when, const Figures& f) {
  std::printf("[ soak     ] %s: threads=%ld fds=%ld events=%ld rss_kb=%ld\n", when, f.threads,
              f.fds, f.events, f.residentKb);
}

// Polls a condition until it holds or a generous bound has passed.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Taken while one title plays: the notification threads of the titles
// before have ended (they end by themselves, just after their last step),
// so only the current one counts. The task of a thread that has just ended
// may still be listed for a moment; `atMostThreads` waits that out.
inline Figures Measure(long atMostThreads = -1) {
  Eventually([] { return platform::LiveThreadCount() <= 1; });
  if (atMostThreads >= 0) Eventually([&] { return Threads() <= atMostThreads; });
  return {Threads(), Descriptors(), platform::LiveEventCount(), ResidentKb()};
}

// A count scaled by SONELKA_SOAK_SCALE (a factor, 1 when unset).
inline int Scaled(int count) {
  const char* scale = std::getenv("SONELKA_SOAK_SCALE");
  const double factor = scale ? std::atof(scale) : 1.0;
  return factor > 0 ? static_cast<int>(count * factor) : count;
}

}  // namespace soak
