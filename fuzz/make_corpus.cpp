// Writes the seed corpus: valid and hostile wave files for the reader,
// profile-file cases for the INI fuzzer and playlists for the M3U reader,
// into <dir>/wave_reader_fuzzer, <dir>/ini_fuzzer and <dir>/m3u_reader_fuzzer.
// Generated at build time so no binary is kept in the tree.
#include <algorithm>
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

// Creates or overwrites one seed file. The folder must already exist, because opening an ofstream
// creates no directories, and main therefore makes each folder before it calls the seeds for it.
// The name is the whole file name, so two seeds of one name in the same folder would leave only
// the later one.
void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  // Binary mode keeps CR, LF and NUL as given; many seeds are about exactly these bytes.
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes Data(std::size_t n) { return Chunk("data", Pattern(n)); }

// Each entry becomes one file, and the wave fuzzer takes the whole file as its input, so unlike
// the INI, M3U and project seeds these carry no selector byte in front.
void WaveSeeds(const fs::path& folder) {
  // The declared sizes sit at the edges of a signed 32-bit count: 0xFFFFFFF0 reads as -16 and
  // 0x80000000 as the lowest value, while 0x70000000 stays positive but far beyond the file. With
  // a 16-byte format body, 12 + 24 + 8 + 2004 = 2048, so one LIST chunk ends exactly there and the
  // next seed's runs one byte further. The fact bytes 57, 48, 0, 0 are little-endian for 57 + 48 *
  // 256 = 12,345.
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
  // The top bit of the first byte marks a missing file, which leaves seven bits for the section's
  // length: "LastFile" gives 0x08, or 0x88 when the file is missing. A section must stay below 128
  // bytes, and key and other below 256, or the lengths no longer match the parts that follow.
  Bytes out{static_cast<std::uint8_t>(section.size() | (fileMissing ? 0x80 : 0)),
            static_cast<std::uint8_t>(key.size()), static_cast<std::uint8_t>(other.size())};
  // The value alone gets two length bytes, since the long_value seed has more than 255 bytes.
  AppendU16(out, static_cast<std::uint16_t>(value.size()));
  // The parts must follow in the order of their lengths. The file comes last because it has no
  // length of its own and is simply whatever remains.
  for (const auto* part : {&section, &key, &other, &value, &file}) Append(out, *part);
  return out;
}

void IniSeeds(const fs::path& folder) {
  std::string umlauts;
  // In UTF-8 each letter takes two bytes, so the value is 1,400 bytes long for 700 characters, and
  // a cut at an odd byte would split a letter.
  for (int i = 0; i < 700; ++i) umlauts += "ä";
  // binary_garbage passes its length explicitly because the text starts with NUL; built from the
  // bare literal, the string would be empty.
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
  // Braces make a vector of one byte holding the selector; parentheses would make that many zero
  // bytes instead.
  Bytes out{selector};
  Append(out, list);
  return out;
}

void M3uSeeds(const fs::path& folder) {
  // The fuzzer takes the charset from selector % 4 and the list's place from (selector / 4) % 3.
  // So 4 means UTF-8 at "/top.m3u", 8 means UTF-8 at "relative/x.m3u", and 1 to 3 go through the
  // other charsets at the first place. "%0A" in the urls seed decodes to a line break, which leads
  // to the fuzzer's branch where writing the list is refused.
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
  // The first byte picks the project's place by its remainder modulo 3. The zero selector is built
  // as std::string(1, '\0') because a literal beginning with NUL would convert to an empty string.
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
  // One selector byte, then program output as text. The write seed mixes line ends on purpose:
  // progress ends in a bare CR, other lines in LF or CRLF, and the last line has no end at all.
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

// Sheets naming the fuzzer's "a.bin" (twenty sectors): the first byte picks
// CUE (odd) or TOC (even).
void DiscImageSeeds(const fs::path& folder) {
  // The selector 0x02 stands in a literal of its own because a hex escape swallows every hex digit
  // after it, and the C and D of "CD_DA" are such digits. Both sheets split the twenty sectors
  // into two tracks of ten: the CUE puts the second track's INDEX 01 at sector 10, with its gap
  // from sector 5, and the TOC starts its second file part at 10, with START two sectors in.
  const std::pair<const char*, std::string> seeds[] = {
      {"cue",
       "\x01PERFORMER \"Band\"\nTITLE \"Platte\"\nFILE \"a.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    TITLE \"Eins\"\n    ISRC DEA123456789\n"
       "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:05\n"
       "    INDEX 01 00:00:10\n"},
      {"toc",
       "\x02"
       "CD_DA\nCATALOG \"1234567890123\"\nCD_TEXT {\n  LANGUAGE_MAP { 0 : EN }\n"
       "  LANGUAGE 0 {\n    TITLE \"Platte\"\n  }\n}\nTRACK AUDIO\n"
       "FILE \"a.bin\" 00:00:00 00:00:10\nTRACK AUDIO\nFILE \"a.bin\" 00:00:10 00:00:10\n"
       "START 00:00:02\n"},
  };
  for (const auto& [name, text] : seeds) Write(folder, name, Bytes(text.begin(), text.end()));
}

// Sheets to open as a disc, after the byte that picks their place: the
// styles rippers write (an image, a gap in the previous file, PREGAP) and
// our own TOC file.
void SheetSeeds(const fs::path& cue, const fs::path& toc) {
  // Times are minutes, seconds and sectors, 75 sectors to the second. In previous_file the second
  // track's gap begins 8 seconds into a.wav, while its INDEX 01 is the start of b.wav, so one
  // track spans two files. The pregap seed has an unquoted file name and ends with a FILE that no
  // track follows.
  const std::pair<const char*, std::string> cues[] = {
      {"image",
       "\x00CATALOG 4006381123453\nTITLE \"Platte\"\nFILE \"img.wav\" WAVE\n"
       "  TRACK 01 AUDIO\n    FLAGS PRE DCP\n    ISRC DEA123456789\n    INDEX 01 00:00:00\n"
       "    INDEX 02 00:01:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:03:00\n"
       "  TRACK 03 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:06:00\n"},
      {"previous_file",
       "\x01\xEF\xBB\xBF"
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    TITLE \"T\xE4nze\"\n    INDEX 00 00:08:00\nFILE \"b.wav\" WAVE\n"
       "    INDEX 01 00:00:00\n"},
      {"pregap",
       "\x02"
       "FILE a.wav WAVE\n TRACK 01 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n"
       "  POSTGAP 00:01:00\nFILE \"../b.wav\" WAVE\n"},
  };
  for (const auto& [name, text] : cues) Write(cue, name, Bytes(text.begin(), text.end()));
  const std::pair<const char*, std::string> tocs[] = {
      {"export",
       "\x00// Audio-CD\nCD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n"
       "  LANGUAGE 0 {\n    TITLE \"T\\344nze\"\n    PERFORMER \"\"\n  }\n}\n\nTRACK AUDIO\n"
       "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Eins\"\n  }\n}\nFILE \"a.wav\" 0 220500\n"
       "\nTRACK AUDIO\nPREGAP 00:02:00\nFILE \"a.wav\" 220500 100\nSILENCE 488\n"},
      {"hand",
       "\x01"
       "CATALOG \"4006381123453\"\nTRACK AUDIO\nISRC \"DEA123456789\"\n"
       "NO COPY PRE_EMPHASIS\nFILE \"a.wav\" 00:00:10 00:03:00\nSTART\n"
       "AUDIOFILE \"b.wav\" 0\nINDEX 00:01:00\nTRACK MODE1\nDATAFILE \"d.bin\"\n"},
  };
  for (const auto& [name, text] : tocs) Write(toc, name, Bytes(text.begin(), text.end()));
}

// CD-TEXT packs as a drive returns them: text packs of the disc and two
// tracks, then the three packs of size information libcdio insists on.
std::uint16_t PackCrc(const std::uint8_t* pack) {
  // CRC-16 with polynomial 0x1021, starting from 0, highest bit first, and inverted at the end, as
  // CD-TEXT requires. A pack of sixteen zero bytes thus gives 0xFFFF.
  std::uint16_t crc = 0;
  // Only the first 16 bytes count; the last two of the 18 are where the result goes.
  for (int i = 0; i < 16; ++i) {
    crc ^= static_cast<std::uint16_t>(pack[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  // The inversion works on a promoted int, so the cast is needed to keep just the low 16 bits.
  return static_cast<std::uint16_t>(~crc);
}

// Appends one 18-byte pack: 4 header bytes, 12 of text, 2 of checksum. The text pointer must have
// 12 readable bytes. The sequence number is the caller's and moves on by one per pack, so all
// packs of the block must go through the same counter, in the order they are to be stored.
void AddPack(Bytes& out, std::uint8_t type, std::uint8_t track, int& sequence,
             const std::uint8_t* text) {
  std::uint8_t pack[18] = {type, track, static_cast<std::uint8_t>(sequence++), 0};
  std::copy(text, text + 12, pack + 4);
  // Must come after the copy, because the checksum covers header and text; it is stored high byte
  // first.
  const std::uint16_t crc = PackCrc(pack);
  pack[16] = static_cast<std::uint8_t>(crc >> 8);
  pack[17] = static_cast<std::uint8_t>(crc);
  out.insert(out.end(), pack, pack + 18);
}

// One kind of text (0x80 title, 0x81 performer), NUL-ended texts of the
// disc and each track one after another; gives the packs it took.
int AddTexts(Bytes& out, std::uint8_t type, const std::vector<std::string>& texts, int& sequence) {
  // The texts run on across pack borders, so they are joined first, and trackOf remembers for each
  // byte which text it belongs to.
  std::string all;
  std::vector<std::uint8_t> trackOf;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    all += texts[t] + '\0';
    // resize fills only the newly added bytes, so earlier ones keep their track. For the titles,
    // bytes 0 to 5 belong to the disc (0), 6 to 10 to track 1 and 11 to 15 to track 2.
    trackOf.resize(all.size(), static_cast<std::uint8_t>(t));
  }
  int packs = 0;
  // The pack count is the length divided by 12, rounded up: 16 bytes take two packs, the second
  // with 4 bytes of text and 8 zeros.
  for (std::size_t at = 0; at < all.size(); at += 12, ++packs) {
    std::uint8_t text[12] = {};
    for (std::size_t k = 0; k < 12 && at + k < all.size(); ++k)
      text[k] = static_cast<std::uint8_t>(all[at + k]);
    // A pack carries the track of its first byte. With the titles, the second pack starts at byte
    // 12, inside "Zwei", and so is marked track 2, although "Eins" began in the first pack.
    AddPack(out, type, trackOf[at], sequence, text);
  }
  return packs;
}

void CdTextReaderSeeds(const fs::path& folder) {
  // First byte: first track 1 (low nibble 0), two tracks (high nibble).
  Bytes bytes = {0x20};
  // One counter for the whole block: titles take 0 and 1, performers 2 and 3, the size information
  // 4 to 6.
  int sequence = 0;
  const int titles = AddTexts(bytes, 0x80,
                              {"Gr\xFC\xDF"
                               "e",
                               "Eins", "Zwei"},
                              sequence);
  const int performers = AddTexts(bytes, 0x81, {"Band", "Anna", "Bernd"}, sequence);
  // 36 bytes are the 12-byte texts of three packs laid end to end. From byte 4 on there is one
  // pack count per type, starting at 0x80, so titles are at 4, performers at 5 and type 0x8F at 4
  // + 15 = 19.
  std::uint8_t info[36] = {0x00, 1, 2, 0};  // ISO-8859-1, tracks 1 to 2
  info[4] = static_cast<std::uint8_t>(titles);
  info[5] = static_cast<std::uint8_t>(performers);
  info[19] = 3;                                        // packs of size information
  // Has to be computed after the texts and before the loop below: the counter stands at 4 here,
  // and the three packs still to come end at 6.
  info[20] = static_cast<std::uint8_t>(sequence + 2);  // last sequence number
  info[28] = 0x09;                                     // English
  // For these packs the track field holds the part's number, 0 to 2, instead of a track.
  for (int k = 0; k < 3; ++k)
    AddPack(bytes, 0x8F, static_cast<std::uint8_t>(k), sequence, info + 12 * k);
  Write(folder, "disc_and_two_tracks", bytes);
}

// An ID3v2 tag, then two MPEG-1 layer III frames (128 kbit/s, 44,100 Hz),
// the first with an "Info" header whose LAME extension gives the encoder's
// delay and padding, as LAME and FFmpeg write it.
void Mp3Seeds(const fs::path& folder) {
  // The frame length follows from the header: 144 * 128,000 / 44,100 is 417.96, cut to 417 as the
  // padding bit is off. Another bit rate in the header bytes would need another length, or the
  // second frame would not start where the first ends.
  Bytes frame(417, 0);
  frame[0] = 0xFF;
  frame[1] = 0xFB;
  frame[2] = 0x90;
  Bytes tagged = frame;
  // The tag lies behind the 4 header bytes and the 32 bytes of side information of an MPEG-1
  // stereo frame.
  const std::size_t at = 36;
  for (std::size_t i = 0; i < 4; ++i) tagged[at + i] = static_cast<std::uint8_t>("Info"[i]);
  // The low four flag bits announce frame count, byte count, seek table and quality. All are set,
  // so the LAME part starts only after 4 + 4 + 100 + 4 more bytes, at 156.
  tagged[at + 7] = 0x0F;
  const std::size_t lame = at + 8 + 4 + 4 + 100 + 4;
  // Two 12-bit numbers share three bytes: 24 03 18 splits into 0x240 and 0x318, a delay of 576 and
  // a padding of 792 samples.
  tagged[lame + 21] = 0x24;
  tagged[lame + 22] = 0x03;
  tagged[lame + 23] = 0x18;
  // The tag's size field counts only what follows its 10-byte header. It says 3, matched by the
  // three zero bytes at the end, so the first frame begins at byte 13.
  Bytes file{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 3, 0, 0, 0};
  file.insert(file.end(), tagged.begin(), tagged.end());
  file.insert(file.end(), frame.begin(), frame.end());
  Write(folder, "id3_info_lame", file);
  Bytes plain = frame;
  plain.insert(plain.end(), frame.begin(), frame.end());
  Write(folder, "no_tag", plain);
}

void LabelSeeds(const fs::path& folder) {
  // Start and end are seconds; equal values make a point, different ones a region. 0.005 s is
  // 220.5 samples at 44,100 Hz, a time between two samples. The byte order mark is a separate
  // literal because the digits of "12.5" would otherwise be read into its last hex escape.
  const std::pair<const char*, std::string> seeds[] = {
      {"points", "0.000000\t0.000000\tIntro\n184.123456\t184.123456\tZwei\n"},
      {"region_frequencies_crlf",
       "\xEF\xBB\xBF"
       "12.5\t20.25\tApplaus\r\n\\\t100.0\t2000.0\r\n0.005\t0.005\t\r\n"},
  };
  for (const auto& [name, text] : seeds) Write(folder, name, Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_corpus <corpus folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  // create_directories accepts folders that already exist, so the program can run again over an
  // old corpus; it replaces seeds of the same name and leaves other files there alone.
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
  fs::create_directories(root / "disc_image_fuzzer");
  DiscImageSeeds(root / "disc_image_fuzzer");
  fs::create_directories(root / "cd_text_reader_fuzzer");
  CdTextReaderSeeds(root / "cd_text_reader_fuzzer");
  fs::create_directories(root / "mp3_gapless_fuzzer");
  Mp3Seeds(root / "mp3_gapless_fuzzer");
  fs::create_directories(root / "label_reader_fuzzer");
  LabelSeeds(root / "label_reader_fuzzer");
  fs::create_directories(root / "cue_reader_fuzzer");
  fs::create_directories(root / "toc_reader_fuzzer");
  // Takes two folders, so both must have been created before this call.
  SheetSeeds(root / "cue_reader_fuzzer", root / "toc_reader_fuzzer");
  return 0;
}
