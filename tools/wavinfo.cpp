// wavinfo [--data] FILE: runs the wave reader on FILE and prints its verdict
// as one JSON line; with --data, writes the sample bytes the reader hands out
// to standard output instead (the verdict then goes to standard error).
// Exit code 0 whenever the reader ran, 1 when the output could not be
// written, 2 for a usage error. --help and --version alone print their text.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/Stream.h"
#include "sonelka/Version.h"
#include "wave/DXWaveUtils.h"

namespace {

constexpr int kUsageError = 2;
constexpr std::int32_t kPieceSize = 4096;

// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  const auto second = static_cast<unsigned char>(s[i + 1]);
  const bool overlongOrSurrogate =
      (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90);
  return overlongOrSurrogate ? 0 : length;
}

// File names need not be UTF-8; a byte that is not becomes U+FFFD, so the
// line stays valid JSON.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = Utf8SequenceLength(s, i);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      ++i;
    } else {
      out.append(s, i, length);
      i += length;
    }
  }
  return out + '"';
}

std::string VerdictJson(const std::string& file, bool ok,
                        const std::optional<std::string>& exception, const TWaveFile& wave) {
  const WAVEFORMATEX& f = wave.Format;
  return "{\"file\":" + JsonString(file) + ",\"ok\":" + (ok ? "true" : "false") +
         ",\"exception\":" + (exception ? JsonString(*exception) : "null") +
         ",\"error_code\":" + std::to_string(wave.ErrorCode) +
         ",\"data_start\":" + std::to_string(wave.DataStart) +
         ",\"data_size\":" + std::to_string(wave.DataSize) +
         ",\"sample_count\":" + std::to_string(wave.SampleCount) +
         ",\"format\":{\"tag\":" + std::to_string(f.wFormatTag) +
         ",\"channels\":" + std::to_string(f.nChannels) +
         ",\"rate\":" + std::to_string(f.nSamplesPerSec) +
         ",\"avg_bytes\":" + std::to_string(f.nAvgBytesPerSec) +
         ",\"block_align\":" + std::to_string(f.nBlockAlign) +
         ",\"bits\":" + std::to_string(f.wBitsPerSample) +
         ",\"cb_size\":" + std::to_string(f.cbSize) + "}}\n";
}

bool CopySamples(TWaveFile& wave, std::FILE* out) {
  char piece[kPieceSize];
  std::int32_t n;
  while ((n = WaveRead(wave, kPieceSize, piece)) > 0)
    if (std::fwrite(piece, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n))
      return false;
  return true;
}

int Usage() {
  std::fputs("usage: wavinfo [--data] FILE\n", stderr);
  return kUsageError;
}

constexpr const char* kHelp =
    "usage: wavinfo [--data] FILE\n"
    "       wavinfo --help | --version\n"
    "Runs Sonelka's WAV reader on FILE and prints its verdict as one JSON line.\n"
    "With --data, writes the sample bytes the player would hear to standard\n"
    "output instead; the verdict then goes to standard error.\n"
    "Exit status: 0 when the reader ran, 1 when the output could not be written,\n"
    "2 for a usage error.\n";

// --help or --version as the only argument; nothing for anything else.
std::optional<int> AnswerInfoOption(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  std::string text;
  if (std::strcmp(argv[1], "--help") == 0) text = kHelp;
  if (std::strcmp(argv[1], "--version") == 0)
    text = "wavinfo (Sonelka) " + std::string(build_info::kVersion) + "\n";
  if (text.empty()) return std::nullopt;
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = AnswerInfoOption(argc, argv)) return *answered;
  const bool dataMode = argc == 3 && std::strcmp(argv[1], "--data") == 0;
  if (argc != 2 + (dataMode ? 1 : 0) || (!dataMode && std::strncmp(argv[1], "--", 2) == 0))
    return Usage();
  const std::string file = argv[argc - 1];

  TWaveFile wave;
  bool ok = false;
  std::optional<std::string> exception;
  try {
    ok = WaveOpen(std::make_unique<platform::TFileStream>(file), wave);
  } catch (const std::exception& e) {
    exception = e.what();
  }

  const std::string verdict = VerdictJson(file, ok, exception, wave);
  bool written = true;
  if (dataMode) {
    std::fputs(verdict.c_str(), stderr);
    if (ok) written = CopySamples(wave, stdout);
  } else {
    written = std::fputs(verdict.c_str(), stdout) >= 0;
  }
  written = std::fflush(stdout) == 0 && written;
  WaveClose(wave);
  return written ? 0 : 1;
}
