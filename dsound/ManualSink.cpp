/*
 * Mixes on the calling thread into a growing capture.
 */
#include "dsound/detail/ManualSink.h"

#include "dsound/detail/Format.h"

namespace dsound::detail {

void ManualSink::Advance(std::size_t frames) {
  std::lock_guard lock(mutex_);
  std::size_t start = captured_.size();
  captured_.resize(start + frames * kOutputChannels);
  // The pointer is taken after the resize, which may move the samples.
  bus_->Render(captured_.data() + start, frames);
  framesMixed_ += frames;
}

std::vector<std::int16_t> ManualSink::TakeCaptured() {
  std::lock_guard lock(mutex_);
  std::vector<std::int16_t> taken;
  // Empties the capture without copying samples; framesMixed_ keeps its total.
  taken.swap(captured_);
  return taken;
}

std::size_t ManualSink::FramesMixed() const {
  std::lock_guard lock(mutex_);
  return framesMixed_;
}

}  // namespace dsound::detail
