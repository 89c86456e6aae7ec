/*
 * Each Add passes one block to the detail meter and counts its frames, and Finish stamps that
 * count on the result; failed_ latches the first failure and is also set by Finish, so later calls
 * are refused.
 */
#include "levels/SampleMeter.h"

#include "levels/detail/Meter.h"

namespace levels {

TSampleMeter::TSampleMeter(unsigned channels, unsigned long rate)
    : meter_(std::make_unique<detail::TMeter>(channels, rate)) {}

TSampleMeter::~TSampleMeter() = default;

bool TSampleMeter::Ok() const { return meter_ && meter_->Ok() && !failed_; }

bool TSampleMeter::Add(const float* frames, std::size_t count) {
  if (!Ok()) return false;
  failed_ = !meter_->Add(frames, count);
  frames_ += static_cast<std::int64_t>(count);
  return !failed_;
}

TTitleLevels TSampleMeter::Finish() {
  TTitleLevels levels;
  if (!Ok() || !meter_->Finish(levels)) {
    failed_ = true;
    // The meter writes its figures before its last step can fail, so partial ones are cleared.
    levels = {};
    levels.Reason = "Pegel nicht messbar: Zu wenig Arbeitsspeicher";
    return levels;
  }
  failed_ = true;  // spent
  levels.Frames = frames_;
  levels.State = TLevelsState::Measured;
  return levels;
}

}  // namespace levels
