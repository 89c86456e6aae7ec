/*
 * Replays a title's samples as the CD holds them and works out the CD-TEXT that is burnt. Open
 * ties a sound file to a converter and must succeed before Read, which hands out the converted
 * blocks in pieces of the caller's size and counts them against the title's CD length. CdTextBurnt
 * shares no state with the stream.
 */
#include "disc/ExportedDisc.h"

#include <algorithm>

#include "disc/detail/Convert.h"
#include "disc/detail/Export.h"

namespace disc {

struct CdFrameStream::Impl {
  detail::SndFile File;
  // Holds File's raw pointer, so it is declared after File and destroyed before it.
  std::unique_ptr<detail::Converter> Converter;
  std::vector<std::int16_t> Block;
  std::size_t Used = 0;  // samples of Block handed out
  bool Ended = false;
  std::int64_t Position = 0;  // frames handed out
  std::int64_t Total = 0;     // the title's CD length; silence after it
  std::string Path;
};

CdFrameStream::CdFrameStream() : impl_(std::make_unique<Impl>()) {}
CdFrameStream::~CdFrameStream() = default;

std::string CdFrameStream::Open(const std::string& path, const SourceFormat& format) {
  // A fresh Impl, so opening a second title carries over no block, position or end mark.
  impl_ = std::make_unique<Impl>();
  impl_->Path = path;
  impl_->Total = CdFramesOf(format);
  std::string error;
  impl_->File = detail::OpenSource(path, format, error);
  if (!impl_->File) return error;
  impl_->Converter = std::make_unique<detail::Converter>(impl_->File.get(), format);
  if (error = impl_->Converter->Start(0); !error.empty()) return "Titel „" + path + "“: " + error;
  return {};
}

std::string CdFrameStream::Read(std::int64_t count, std::int16_t* out) {
  Impl& s = *impl_;
  auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) * 2;
  while (wanted > 0) {
    // Refills only once the last block is used up; a leftover stays for the next Read.
    if (s.Used == s.Block.size() && !s.Ended) {
      if (!s.Converter) return "Titel „" + s.Path + "“ ist nicht geöffnet";
      std::int64_t clipped = 0;
      s.Ended = s.Converter->Next(s.Block, clipped) == 0;
      if (s.Ended) s.Block.clear();
      s.Used = 0;
    }
    if (s.Ended || s.Position >= s.Total) {
      std::fill(out, out + wanted, std::int16_t{0});
      return {};
    }
    // Counted in samples, two per frame. With 1176 wanted, 1000 left in Block and 300 frames left
    // of the title, n is 600; the next pass fills the other 576 with silence.
    const std::size_t n = std::min(
        {wanted, s.Block.size() - s.Used, static_cast<std::size_t>(s.Total - s.Position) * 2});
    std::copy_n(s.Block.begin() + static_cast<std::ptrdiff_t>(s.Used), n, out);
    s.Used += n;
    s.Position += static_cast<std::int64_t>(n / 2);
    out += n;
    wanted -= n;
  }
  return {};
}

BurntCdText CdTextBurnt(const ExportRequest& request, std::size_t titles) {
  BurntCdText burnt;
  if (!request.WithCdText) return burnt;
  CdTextProposal text = request.CdText;
  // Makes one entry per title: missing ones become empty, surplus ones are dropped.
  text.Tracks.resize(titles);
  const auto empty = [](const CdTextEntry& e) { return e.Title.empty() && e.Performer.empty(); };
  if (empty(text.Disc) && std::all_of(text.Tracks.begin(), text.Tracks.end(), empty))
    return burnt;  // nothing to say
  burnt.Check = CheckCdText(text);
  // When the text is too long, Text stays unset and Check tells the caller why.
  if (burnt.Check.Fits) burnt.Text = detail::Latin1Proposal(text);
  return burnt;
}

}  // namespace disc
