#pragma once
// libebur128 behind the lock its installed version needs, and the measuring
// state of one title.
#include <ebur128.h>

#include <cstddef>
#include <cstdint>
#include <shared_mutex>

#include "levels/Levels.h"

namespace levels::detail {

// libebur128 1.2.6 rewrites tables shared by every state in ebur128_init,
// and every other call reads them: init takes this lock alone, the rest
// share it.
std::shared_mutex& LibraryLock();

// The history of a finished measurement: no longer written, so any thread may
// read it under the shared lock.
struct THistoryState {
  explicit THistoryState(ebur128_state* state) : State(state) {}
  ~THistoryState() { ebur128_destroy(&State); }
  THistoryState(const THistoryState&) = delete;
  THistoryState& operator=(const THistoryState&) = delete;
  ebur128_state* State;
};

// One title's measurement in progress. One thread at a time.
class TMeter {
 public:
  // Ok() is false for a format libebur128 refuses and when memory runs out.
  TMeter(unsigned channels, unsigned long rate);
  ~TMeter();
  TMeter(const TMeter&) = delete;
  TMeter& operator=(const TMeter&) = delete;

  bool Ok() const { return state_ != nullptr; }
  // Interleaved 16-bit frames. False when memory runs out.
  bool Add(const std::int16_t* frames, std::size_t count);
  // Interleaved float frames, full scale at 1.0.
  bool Add(const float* frames, std::size_t count);
  // Fills in the loudness and peaks and hands over the history; the meter is
  // spent afterwards. False when memory runs out.
  bool Finish(TTitleLevels& levels);

 private:
  ebur128_state* state_ = nullptr;
};

}  // namespace levels::detail
