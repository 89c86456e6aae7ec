#pragma once
// The manual output: the test's thread runs the mixer by calling Advance.
#include <mutex>

#include "dsound/Output.h"
#include "dsound/detail/MixBus.h"

namespace dsound::detail {

class ManualSink final : public ManualOutput {
 public:
  // Any thread, one Advance at a time (the output's own lock is taken
  // before the bus's).
  void Advance(std::size_t frames) override;
  std::vector<std::int16_t> TakeCaptured() override;
  std::size_t FramesMixed() const override;

  const std::shared_ptr<MixBus>& Bus() const { return bus_; }

 private:
  const std::shared_ptr<MixBus> bus_ = std::make_shared<MixBus>();
  mutable std::mutex mutex_;
  std::vector<std::int16_t> captured_;  // guarded by mutex_
  std::size_t framesMixed_ = 0;         // guarded by mutex_
};

}  // namespace dsound::detail
