#pragma once
// Loudness and true peak of samples a program makes itself (a conversion on
// its way to the disc, say), handed in block by block. One thread at a time
// per meter; meters on several threads may run side by side.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "levels/Levels.h"

namespace levels {

namespace detail {
class TMeter;
}

class TSampleMeter {
 public:
  TSampleMeter(unsigned channels, unsigned long rate);
  ~TSampleMeter();
  TSampleMeter(const TSampleMeter&) = delete;
  TSampleMeter& operator=(const TSampleMeter&) = delete;

  // False for a format libebur128 refuses and when memory runs out.
  bool Ok() const;
  // Interleaved frames, full scale at 1.0. False when memory runs out.
  bool Add(const float* frames, std::size_t count);
  // Measured (loudness, range, peaks, history; no clipping count), or
  // Unmeasurable when memory ran out. The meter is spent afterwards.
  TTitleLevels Finish();

 private:
  std::unique_ptr<detail::TMeter> meter_;
  std::int64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace levels
