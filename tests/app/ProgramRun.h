#pragma once
// Running the real program as a user would, on a virtual display of its
// own: start it, wait for its windows, answer its message boxes, close it
// politely or kill it. Every wait is bounded; every process started here is
// stopped here, by its id.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace program_run {

using namespace std::chrono_literals;
constexpr auto kPatience = 60s;  // generous: sanitizer builds start slowly

// A started child process.
class Child {
 public:
  // Starts argv[0] (looked up in PATH) with the given environment; its
  // standard output and error go to outputFile ("/dev/null" when empty).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& outputFile = {});
  ~Child();  // kills it if it still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // The wait status once it has ended within the bound, else nothing.
  std::optional<int> WaitForExit(std::chrono::milliseconds bound = kPatience);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Xvfb on a display number it picks itself (-displayfd), so that tests
// running side by side never share one.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  bool Ready() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The environment of this process with the given entries replaced or added;
// an entry without "=" (a bare name) removes that variable.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

// Runs a short tool to its end and returns its standard output; nothing
// when it fails or outlasts the bound.
std::optional<std::string> RunTool(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);

}  // namespace program_run
