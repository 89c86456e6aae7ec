#pragma once
// What the device accepts as a buffer format, and the one format it outputs.
#include <cstddef>

#include "platform/WinTypes.h"

namespace dsound::detail {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// Frames the mixer handles in one pass; the output's scratch space is sized by it.
constexpr std::size_t kBlockFrames = 1024;

constexpr DWORD kMinBufferBytes = 4;
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;
constexpr DWORD kMinRate = 100;
constexpr DWORD kMaxRate = 200000;

// 8-bit unsigned or 16-bit signed PCM, mono or stereo, a block alignment that
// matches, and a rate the resampler handles.
bool IsSupportedFormat(const WAVEFORMATEX& format);

}  // namespace dsound::detail
