// Writes the seed corpus: valid and hostile wave files for the reader,
// profile-file cases for the INI fuzzer and playlists for the M3U reader,
// into <dir>/wave_reader_fuzzer, <dir>/ini_fuzzer and <dir>/m3u_reader_fuzzer.
// Generated at build time so no binary is kept in the tree.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "wave/WaveFixtures.h"

namespace fs = std::filesystem;
using namespace wavetest;

namespace {

void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes Data(std::size_t n) { return Chunk("data", Pattern(n)); }

void WaveSeeds(const fs::path& folder) {
  const std::pair<const char*, Bytes> seeds[] = {
      {"pcm16_stereo", Riff({Fmt(), Data(64)})},
      {"pcm8_mono_list_after_data",
       Riff({Fmt(1, 1, 8000, 8), Chunk("LIST", Pattern(10)), Data(33), Chunk("LIST", Pattern(6))})},
      {"fmt50_fact_second_fmt_pad", Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16, 50, 32)),
                                          Chunk("fact", {1, 0, 0, 0}),
                                          Fmt(3, 1, 8000, 32),
                                          Chunk("odd ", {1, 2, 3}),
                                          {0},
                                          Data(16)})},
      {"chunk_ends_at_2048", Riff({Fmt(), Chunk("LIST", Bytes(2004)), Data(8)})},
      {"skip_past_2048", Riff({Fmt(), Chunk("LIST", Bytes(2005)), Data(8)})},
      {"adpcm_fact", Riff({Fmt(2, 2, 44100, 4), Chunk("fact", {57, 48, 0, 0}), Data(8)})},
      {"float", Riff({Fmt(3, 2, 44100, 32), Data(16)})},
      {"data_before_fmt", Riff({Data(8), Fmt()})},
      {"rate_zero", Riff({Chunk("fmt ", FmtBody(1, 2, 0, 16, 16, 0, 176400)), Data(8)})},
      {"avg_below_rate", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16, 16, 0, 100)), Data(8)})},
      {"form_size_wrong", Riff({Fmt(), Data(8)}, "WAVE", 1)},
      {"avi", Riff({Chunk("LIST", Pattern(12))}, "AVI ")},
      {"size_negative", Riff({Fmt(), ChunkDeclaring("LIST", 0xFFFFFFF0, Bytes(4)), Data(4)})},
      {"size_past_end", Riff({Fmt(), ChunkDeclaring("LIST", 0x70000000, Bytes(4)), Data(4)})},
      {"data_past_end", Riff({Fmt(), ChunkDeclaring("data", 100000, Pattern(8))})},
      {"data_size_negative", Riff({Fmt(), ChunkDeclaring("data", 0x80000000, Pattern(8))})},
      {"no_data", Riff({Fmt(), Chunk("LIST", Pattern(9))})},
      {"header_cut_short", Riff({Bytes{'f', 'm', 't', ' ', 16, 0}})},
  };
  for (const auto& [name, bytes] : seeds) Write(folder, name, bytes);
}

// The INI fuzzer's layout: 5 header bytes (lengths), then the parts.
Bytes IniSeed(const std::string& section, const std::string& key, const std::string& other,
              const std::string& value, const std::string& file, bool fileMissing = false) {
  Bytes out{static_cast<std::uint8_t>(section.size() | (fileMissing ? 0x80 : 0)),
            static_cast<std::uint8_t>(key.size()), static_cast<std::uint8_t>(other.size())};
  AppendU16(out, static_cast<std::uint16_t>(value.size()));
  for (const auto* part : {&section, &key, &other, &value, &file}) Append(out, *part);
  return out;
}

void IniSeeds(const fs::path& folder) {
  std::string umlauts;
  for (int i = 0; i < 700; ++i) umlauts += "ä";
  const std::pair<const char*, Bytes> seeds[] = {
      {"replace", IniSeed("LastFile", "Pfad", "Other", "/home/user/Musik",
                          "[LastFile]\nPfad=/old\nOther=1\n")},
      {"crlf_sections", IniSeed("LastFile", "Pfad", "x", "/a b",
                                "; comment\r\n[Other]\r\nPfad=o\r\n\r\n[ lastfile ]\r\nx = 1 \r\n"
                                "\r\n[Third]\r\ny=2")},
      {"missing_file", IniSeed("LastFile", "Pfad", "x", "/tmp", "", true)},
      {"long_value", IniSeed("LastFile", "Pfad", "x", umlauts,
                             "[LastFile]\nPfad=" + std::string(1500, 'v') + "\n")},
      {"no_section_no_newline", IniSeed("LastFile", "Pfad", "x", "/a", "[A]\nx=1")},
      {"quoted", IniSeed("LastFile", "Pfad", "q", " /lead and trail ",
                         "[LastFile]\nq=\"quoted\"\nPfad='/old'\n")},
      {"empty_value", IniSeed("LastFile", "Pfad", "x", "", "[LastFile]\nPfad=/old\n")},
      {"other_case", IniSeed("LastFile", "Pfad", "PFADE", "/n", "[LASTFILE]\npfad=/o\nPFADE=2\n")},
      {"duplicate_sections", IniSeed("S", "k", "j", "v", "[S]\nj=1\n[s]\nk=2\n[S]\nk=3\n")},
      {"binary_garbage", IniSeed("LastFile", "Pfad", "x", "/g",
                                 std::string("\0\xff[\x01=\x02\n[LastFile]\nz\n\r\n", 19))},
      {"refused_newline", IniSeed("LastFile", "Pfad", "x", "/a\n[LastFile]", "[LastFile]\n")},
      {"blank_lines_in_section",
       IniSeed("LastFile", "Neu", "Pfad", "1", "[LastFile]\nPfad=/a\n\n\n[B]\ny=2\n")},
  };
  for (const auto& [name, bytes] : seeds) Write(folder, name, bytes);
}

// The M3U fuzzer's layout: one byte choosing charset and list, then the list.
Bytes M3uSeed(std::uint8_t selector, const std::string& list) {
  Bytes out{selector};
  Append(out, list);
  return out;
}

void M3uSeeds(const fs::path& folder) {
  const std::pair<const char*, Bytes> seeds[] = {
      {"extm3u_crlf", M3uSeed(0, "#EXTM3U\r\n#EXTINF:180,A\r\na.wav\r\n\r\n/abs/b.wav\r\n")},
      {"bom_relative", M3uSeed(4, "\xEF\xBB\xBF./a.wav\n../up/b.wav\nsub/c d.wav\n#c\n")},
      {"urls", M3uSeed(0,
                       "file:///x/%C3%A4%20y.wav\nfile://localhost/a\nfile://h/b\n"
                       "http://radio/s\nfile:/x/%0A.wav\nfile:///%zz%2\n")},
      {"latin1", M3uSeed(1, "\xe4\xf6\xfc.wav\r\xff\n")},
      {"ascii_locale", M3uSeed(2, "\xe4.wav\n./#1.wav\n./http://x\n")},
      {"garbage", M3uSeed(3, std::string("\0\x01\x02\n\x7f\xff\n\x1b[0m\r\r\n   \t\n", 19))},
      {"long_line", M3uSeed(8, "a.wav\n" + std::string(5000, 'x') + "\nb.wav\n")},
  };
  for (const auto& [name, bytes] : seeds) Write(folder, name, bytes);
}

void ProjectSeeds(const fs::path& folder) {
  const std::pair<const char*, std::string> seeds[] = {
      {"whole", std::string(1, '\0') +
                    "Sonelka-Projekt 1\npause none\nloudness -14.5\ndisc-title Hochzeit\n"
                    "disc-performer Kapelle \xc3\x96\n\nfile 01 Walzer.wav\nrange 0 441000\n"
                    "pause-before 75\ngain -1.25\ntitle Walzer\nperformer A\\x20\n"
                    "file /abs/caf\\xe9.wav\nmessage zwei\\nZeilen\n"},
      {"crlf_bom", std::string("\x02") +
                       "\xEF\xBB\xBFSonelka-Projekt 1\r\n# c\r\nloudness median\r\n"
                       "file ../b.wav\r\ncomposer \\\\\r\n"},
      {"newer", std::string("\x01") + "Sonelka-Projekt 2\nfile a.wav\n"},
  };
  for (const auto& [name, text] : seeds) {
    Bytes bytes;
    Append(bytes, text);
    Write(folder, name, bytes);
  }
}

void CdrdaoSeeds(const fs::path& folder) {
  const std::pair<const char*, std::string> seeds[] = {
      {"scanbus", std::string("\x01") +
                      "Cdrdao version 1.2.4 - (C) Andreas Mueller <andreas@daneb.de>\n"
                      "/dev/sr0 : HL-DT-ST, DVD-RAM GH22NS50, TN01\nATA:1,0,0 : A , B,C, D\n"},
      {"write", std::string("\x03") +
                    "Starting write at speed 8...\nWriting track 01 (mode AUDIO/AUDIO )...\n"
                    "Wrote 1 of 20 MB (Buffers 100%  99%).\rWrote 2 of 20 MB (Buffer 98%).\r"
                    "Writing track 02 (mode AUDIO/AUDIO )...\r\nWrote 20 of 20 MB.\r\n"
                    "Wrote 123 blocks. Buffer fill min 95%/max 100%.\nERROR: no medium"},
  };
  for (const auto& [name, text] : seeds) {
    Bytes bytes;
    Append(bytes, text);
    Write(folder, name, bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_corpus <corpus folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  fs::create_directories(root / "wave_reader_fuzzer");
  fs::create_directories(root / "ini_fuzzer");
  fs::create_directories(root / "m3u_reader_fuzzer");
  fs::create_directories(root / "cdrdao_output_fuzzer");
  fs::create_directories(root / "project_reader_fuzzer");
  WaveSeeds(root / "wave_reader_fuzzer");
  IniSeeds(root / "ini_fuzzer");
  M3uSeeds(root / "m3u_reader_fuzzer");
  CdrdaoSeeds(root / "cdrdao_output_fuzzer");
  ProjectSeeds(root / "project_reader_fuzzer");
  return 0;
}
