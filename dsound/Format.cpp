/*
 * Accepts only mono or stereo PCM of 8 or 16 bits, with both rate limits included.
 */
#include "dsound/detail/Format.h"

namespace dsound::detail {

bool IsSupportedFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  // 16-bit stereo needs 2 * 16 / 8 = 4.
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
  return format.nSamplesPerSec >= kMinRate && format.nSamplesPerSec <= kMaxRate;
}

}  // namespace dsound::detail
