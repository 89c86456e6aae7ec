#pragma once
// A failed check aborts, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzz {

// Deterministic numbers drawn from the input, so a crash replays exactly.
class InputRandom {
 public:
  InputRandom(const unsigned char* data, std::size_t size, unsigned long long salt) {
    state_ = 0xcbf29ce484222325ULL ^ salt;
    for (std::size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 0x100000001b3ULL;
    if (state_ == 0) state_ = 1;
  }
  unsigned long long Next() {  // xorshift64
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Uniform enough in [low, high].
  long long Between(long long low, long long high) {
    return low + static_cast<long long>(Next() % static_cast<unsigned long long>(high - low + 1));
  }

 private:
  unsigned long long state_;
};

}  // namespace fuzz
