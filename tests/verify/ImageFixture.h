#pragma once
// Disc images written by the tests themselves, as a ripper or cdrdao
// leaves them: the whole disc's samples in one data file, pauses included,
// with a CUE sheet (little-endian BIN, CD-TEXT in Latin-1 as the export's
// disc.cue has it) or a cdrdao TOC file (big-endian raw data, as cdrdao
// read-cd writes it). The samples are laid out here by hand, not by the
// code under test, so that a fault in its layout shows.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "disc/ExportFixture.h"
#include "disc/Layout.h"
#include "disc/Texts.h"

namespace verifytest {

constexpr std::int64_t kSector = 588;

struct Image {
  std::vector<std::int16_t> Samples;  // the whole disc from LSN 0, interleaved
  std::vector<std::int64_t> Starts;   // LSN of each track's index 1
  std::vector<std::int64_t> Pauses;   // sectors of pause before each track
  std::string DiscTitle, DiscPerformer;
  std::vector<std::string> Titles, Performers;
  std::string Isrc1;      // of track 1, when set
  std::string Catalogue;  // of the disc, when set
  bool CdText = true;
};

// Each title after a two-second pause, its last sector filled with silence.
inline Image ImageOf(const std::vector<std::vector<std::int16_t>>& titles) {
  Image image;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const std::int64_t pause = i == 0 ? 0 : 150;
    image.Samples.resize(image.Samples.size() + static_cast<std::size_t>(pause * kSector * 2), 0);
    image.Pauses.push_back(pause);
    image.Starts.push_back(static_cast<std::int64_t>(image.Samples.size()) / 2 / kSector);
    image.Samples.insert(image.Samples.end(), titles[i].begin(), titles[i].end());
    const std::size_t sector = kSector * 2;
    image.Samples.resize((image.Samples.size() + sector - 1) / sector * sector, 0);
  }
  return image;
}

// The titles' samples unbroken: each track starts at the sector boundary at
// or before its title's first sample; only the end is padded.
inline Image GaplessImageOf(const std::vector<std::vector<std::int16_t>>& titles) {
  Image image;
  for (const auto& title : titles) {
    image.Pauses.push_back(0);
    image.Starts.push_back(static_cast<std::int64_t>(image.Samples.size()) / 2 / kSector);
    image.Samples.insert(image.Samples.end(), title.begin(), title.end());
  }
  const std::size_t sector = kSector * 2;
  image.Samples.resize((image.Samples.size() + sector - 1) / sector * sector, 0);
  return image;
}

inline std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC3 && i + 1 < utf8.size()) {
      out += static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline void WriteData(const std::string& path, const std::vector<std::int16_t>& samples,
                      bool bigEndian) {
  std::string bytes(samples.size() * 2, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xFF);
    bytes[2 * i + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// folder/name.bin and folder/name.cue; returns the sheet's path.
inline std::string WriteCue(const std::string& folder, const std::string& name,
                            const Image& image) {
  WriteData(folder + "/" + name + ".bin", image.Samples, false);
  std::string cue;
  if (!image.Catalogue.empty()) cue += "CATALOG " + image.Catalogue + "\n";
  if (image.CdText) {
    cue += "PERFORMER \"" + Latin1(image.DiscPerformer) + "\"\nTITLE \"" + Latin1(image.DiscTitle) +
           "\"\n";
  }
  cue += "FILE \"" + name + ".bin\" BINARY\n";
  for (std::size_t t = 0; t < image.Starts.size(); ++t) {
    cue += std::string("  TRACK ") + (t < 9 ? "0" : "") + std::to_string(t + 1) + " AUDIO\n";
    if (image.CdText) {
      cue += "    TITLE \"" + Latin1(image.Titles[t]) + "\"\n    PERFORMER \"" +
             Latin1(image.Performers[t]) + "\"\n";
    }
    if (t == 0 && !image.Isrc1.empty()) cue += "    ISRC " + image.Isrc1 + "\n";
    if (image.Pauses[t] > 0)
      cue += "    INDEX 00 " + disc::MsfText(image.Starts[t] - image.Pauses[t]) + "\n";
    cue += "    INDEX 01 " + disc::MsfText(image.Starts[t]) + "\n";
  }
  const std::string path = folder + "/" + name + ".cue";
  std::ofstream(path, std::ios::binary) << cue;
  return path;
}

// folder/name.bin and folder/name.toc, without CD-TEXT; returns the TOC's
// path. The data file is named by its full path, as `cdrdao read-cd
// --datafile` writes a full path given to it: libcdio 2.1 looks for a
// relative name in the working folder, not beside the TOC file.
inline std::string WriteToc(const std::string& folder, const std::string& name,
                            const Image& image) {
  WriteData(folder + "/" + name + ".bin", image.Samples, true);
  const std::int64_t sectors = static_cast<std::int64_t>(image.Samples.size()) / 2 / kSector;
  std::string toc = "CD_DA\n";
  for (std::size_t t = 0; t < image.Starts.size(); ++t) {
    const std::int64_t begin = image.Starts[t] - image.Pauses[t];
    const std::int64_t end =
        t + 1 < image.Starts.size() ? image.Starts[t + 1] - image.Pauses[t + 1] : sectors;
    toc += "\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n";
    toc += "FILE \"" + folder + "/" + name + ".bin\" " + disc::MsfText(begin) + " " +
           disc::MsfText(end - begin) + "\n";
    if (image.Pauses[t] > 0) toc += "START " + disc::MsfText(image.Pauses[t]) + "\n";
  }
  const std::string path = folder + "/" + name + ".toc";
  std::ofstream(path, std::ios::binary) << toc;
  return path;
}

}  // namespace verifytest
