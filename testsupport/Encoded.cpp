/*
 * Runs ffmpeg as a child process and waits for it to end; the damaging functions read a whole file
 * into memory, change the bytes and write them back over the same path.
 */
#include "testsupport/Encoded.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Store(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

bool Encode(const std::string& source, const std::string& target,
            const std::vector<std::string>& options) {
  std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel",
                                "error",  "-y",       "-i",           source};
  // After the input and before the target, so ffmpeg applies them to the output.
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(target);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // Points into the strings of args, which outlive the exec; execvp needs the closing null.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  // A child that could not start ffmpeg exits with 127 and so gives false, as does one ended by a
  // signal.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(target);
}

void CutFile(const std::string& path, double fraction) {
  const std::string bytes = Bytes(path);
  // Rounds down: 0.5 of 1001 bytes keeps 500.
  Store(path,
        bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction)));
}

void DamageFile(const std::string& path, std::size_t count) {
  std::string bytes = Bytes(path);
  // With 1000 bytes and a count of 100, bytes 500 to 599 change; a larger count stops at the end,
  // so the size stays.
  const std::size_t from = bytes.size() / 2;
  for (std::size_t i = from; i < bytes.size() && i < from + count; ++i)
    bytes[i] = static_cast<char>((i * 7) & 0xFF);
  Store(path, bytes);
}

}  // namespace testsupport
