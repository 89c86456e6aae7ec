/*
 * Starts processes with posix_spawnp, waits for them within time bounds and collects their output
 * through pipes. Child, VirtualDisplay and RunTool all start theirs through Spawn, which takes the
 * whole environment from its caller. VirtualDisplay reads the display number from a pipe, then
 * probes with RunTool until a client connects; only then is name_ set, so an empty name means no
 * usable display. A pid must not be signalled once waitpid has reaped it, because the system may
 * give it to another process.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace program_run {
namespace {

// The pointers borrow from the given strings, which must outlive the spawn call. The closing
// nullptr marks the end of the array for exec.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts a process; extra file actions are added by `prepare`.
template <typename Prepare>
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            Prepare prepare) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  prepare(actions);
  pid_t pid = -1;
  auto args = CStrings(argv);
  auto envp = CStrings(env);
  // posix_spawnp returns its error number directly, and argv needs at least one element.
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// Polls a condition until it holds or the bound has passed.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The condition is tested before the clock, so it runs at least once, even with a bound of zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& outputFile) {
  const std::string output = outputFile.empty() ? "/dev/null" : outputFile;
  pid_ = Spawn(argv, env, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in order: standard output must be opened first, so that standard error
    // shares the same appending file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  });
}

Child::~Child() {
  if (reaped_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void Child::Signal(int signal) const {
  if (!reaped_) kill(pid_, signal);
}

std::optional<int> Child::WaitForExit(std::chrono::milliseconds bound) {
  int status = 0;
  const bool ended =
      WaitUntil([&] { return reaped_ || waitpid(pid_, &status, WNOHANG) == pid_; }, bound);
  if (!ended) return std::nullopt;
  // From here on Signal and the destructor leave the pid alone.
  reaped_ = true;
  return status;
}

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  try {
    // Xvfb writes the number it chose to fd 3 once it accepts clients.
    // -noreset: the short-lived tools connecting and leaving would reset it.
    pid_ = Spawn(
        {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
        EnvironmentWith({}), [&](posix_spawn_file_actions_t& actions) {
          posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
          posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
          posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        });
  } catch (const std::exception&) {
  }
  // Without closing this copy of the write end, the read below would see no end of file if Xvfb
  // died early.
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c;
  // Ends at the newline, at end of file or after 30 s without a byte. "99\n" gives number "99" and
  // name_ ":99".
  while (pid_ > 0 && poll(&wait, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  // Ready when a client gets through.
  const auto env = EnvironmentWith({"DISPLAY=:" + number});
  if (WaitUntil([&] { return RunTool({"xdotool", "getdisplaygeometry"}, env).has_value(); }, 30s)) {
    name_ = ":" + number;
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  // SIGTERM lets Xvfb remove its lock file and socket, which SIGKILL would leave behind.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Keyed by name, so an override replaces the inherited entry: "WAYLAND_DISPLAY=" leaves the
    // variable set but empty, while a bare "WAYLAND_DISPLAY" is dropped by the filter below.
    entries[entry.substr(0, entry.find('='))] = entry;
  }
  for (const std::string& entry : overrides) entries[entry.substr(0, entry.find('='))] = entry;
  std::vector<std::string> env;
  for (const auto& [name, entry] : entries) {
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  }
  return env;
}

std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = -1;
  try {
    pid = Spawn(argv, env, [&](posix_spawn_file_actions_t& actions) {
      posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    });
  } catch (const std::exception&) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  close(fds[1]);
  std::string output;
  char buffer[256];
  pollfd wait{fds[0], POLLIN, 0};
  ssize_t got = 0;
  // The pipe is drained before the tool is waited for, since a tool blocked on a full pipe would
  // not exit. The 10 s bound each silence, not the whole run.
  while (poll(&wait, 1, 10000) == 1 && (got = read(fds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, got);
  }
  close(fds[0]);
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  // Death by a signal and a non-zero exit code both discard the output already read.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace program_run
