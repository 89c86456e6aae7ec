#pragma once
// The window playing titles on the manual output: the test drives the mixer
// clock, serves the notification threads' steps through the test
// synchronizer, and reads back what was mixed.
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "dsound/Faults.h"
#include "dsound/Output.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "sound/TDSoundStreamBuffer.h"

namespace player {

constexpr std::size_t kRate = 44100;
using Samples = std::vector<std::int16_t>;  // interleaved left/right

// 16-bit stereo samples that name their title and frame, and are never 0:
// left = id * 4096 + (frame mod 4096) + 1, right = -(frame div 4096) - 1.
// So the mixed output can be read back as pieces of titles, and silence
// between titles marks where one ends and the next begins. Ids 1 to 6.
inline Samples TitleSamples(int id, std::size_t frames) {
  Samples out;
  out.reserve(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    out.push_back(static_cast<std::int16_t>(id * 4096 + static_cast<int>(f % 4096) + 1));
    out.push_back(static_cast<std::int16_t>(-static_cast<int>(f / 4096) - 1));
  }
  return out;
}

// A stretch of one title in the output: its id (-1 for a frame that is no
// title's), its first frame and how many frames followed in order.
struct Piece {
  int id;
  std::size_t first;
  std::size_t frames;
  std::size_t silenceBefore;  // silent frames since the previous piece
  bool operator==(const Piece& o) const {
    return id == o.id && first == o.first && frames == o.frames;
  }
};
inline void PrintTo(const Piece& p, std::ostream* out) {
  *out << "{title " << p.id << ", frames " << p.first << "+" << p.frames << "}";
}

// Reads the mixed output back as pieces of titles.
inline std::vector<Piece> Pieces(const Samples& mixed) {
  std::vector<Piece> pieces;
  std::size_t silence = 0;
  for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) {
    const int left = mixed[i];
    const int right = mixed[i + 1];
    if (left == 0 && right == 0) {
      ++silence;
      continue;
    }
    int id = -1;
    std::size_t frame = 0;
    if (left > 0 && right < 0) {
      id = (left - 1) / 4096;
      frame = static_cast<std::size_t>(-right - 1) * 4096 + (left - 1) % 4096;
    }
    Piece* last = pieces.empty() ? nullptr : &pieces.back();
    if (silence == 0 && last && last->id == id && (id < 0 || last->first + last->frames == frame)) {
      ++last->frames;
    } else {
      pieces.push_back({id, frame, 1, silence});
    }
    silence = 0;
  }
  return pieces;
}

inline void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A PCM WAV file of the given format around raw sample bytes.
inline std::string WavBytes(std::uint16_t channels, std::uint16_t bits, const std::string& data) {
  const std::uint32_t align = channels * bits / 8;
  std::string out = "RIFF";
  PutLE(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, channels, 2);
  PutLE(out, kRate, 4);
  PutLE(out, kRate * align, 4);
  PutLE(out, align, 2);
  PutLE(out, bits, 2);
  out += "data";
  PutLE(out, static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

inline std::string WavOf(const Samples& samples) {
  std::string data;
  for (std::int16_t s : samples) PutLE(data, static_cast<std::uint16_t>(s), 2);
  return WavBytes(2, 16, data);
}

class PlayerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sync_ = std::make_shared<platform::TestSynchronizer>();
    formerSync_ = platform::SetSynchronizer(sync_);
    output_ = dsound::UseManualOutput();
    MakeFolder("music");
    StartDir = StdPath("music");
  }

  void TearDown() override {
    WindowTest::TearDown();  // the window frees its sound set-up
    dsound::ClearFaults();
    EXPECT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle";
    EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)))
        << "a notification thread did not end";
    sync_->Close();
    platform::SetSynchronizer(formerSync_);
    dsound::UseSdlOutput();
  }

  // Writes music/<name> with `seconds` of the title's own samples.
  void MakeTitle(const std::string& name, double seconds) {
    const int id = static_cast<int>(titles_.size()) + 1;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    titles_[name] = {id, frames};
    WriteMusic(name, WavOf(TitleSamples(id, frames)));
  }
  void WriteMusic(const std::string& name, const std::string& bytes) {
    std::ofstream(StdPath("music/" + QString::fromStdString(name)), std::ios::binary) << bytes;
  }
  // The whole title as a piece, or its frames from `first` on, or `frames`
  // of them.
  Piece Whole(const std::string& name) const {
    const auto& [id, frames] = titles_.at(name);
    return {id, 0, frames, 0};
  }
  Piece Part(const std::string& name, std::size_t first, std::size_t frames) const {
    return {titles_.at(name).first, first, frames, 0};
  }
  int Id(const std::string& name) const { return titles_.at(name).first; }

  // Opens the window on the music folder (after the files are written).
  TForm1& OpenPlayer() { return Open(); }

  // Selects the file in the file list and presses ">>", as a user would.
  void Add(const std::string& name) {
    TFileListBox* files = form_->FileListBox1;
    files->SetDirectory(files->Directory());  // files written after the window opened
    const auto found = files->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    files->setCurrentItem(found.front());
    form_->AddButton->click();
  }
  void Press(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }

  // Runs the output clock in slices of 0.1 s and serves what each slice
  // causes before the next, as the real output's pace allows.
  void Play(double seconds) {
    auto frames = static_cast<std::size_t>(seconds * kRate);
    while (frames > 0) {
      const std::size_t slice = std::min<std::size_t>(frames, kRate / 10);
      output_->Advance(slice);
      frames -= slice;
      Settle();
    }
  }
  void Settle() { ASSERT_TRUE(sync_->PumpUntilQuiet()) << "the engine did not settle"; }

  // Everything mixed since the last call, as pieces of titles.
  std::vector<Piece> Heard() { return Pieces(output_->TakeCaptured()); }

  bool Playing() const {
    return IsTrue(form_->SoundOpen) && form_->StreamBuffer && form_->StreamBuffer->Playing();
  }

  std::shared_ptr<platform::TestSynchronizer> sync_;
  std::shared_ptr<dsound::ManualOutput> output_;

 private:
  std::shared_ptr<platform::Synchronizer> formerSync_;
  std::map<std::string, std::pair<int, std::size_t>> titles_;  // id, frames
};

}  // namespace player
