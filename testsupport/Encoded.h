#pragma once
// Sound files as other programs write them, made in the test itself: ffmpeg
// encodes a WAV file the test wrote into FLAC, MP3, Ogg, Opus or AIFF, and
// a file is damaged as a cut download or a bad sector leaves it.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Runs `ffmpeg -y -i source options... target` with an argument list, no
// shell; its log goes to /dev/null. False when it did not end with 0.
bool Encode(const std::string& source, const std::string& target,
            const std::vector<std::string>& options = {});

// Keeps the first `fraction` of the file's bytes.
void CutFile(const std::string& path, double fraction);
// Overwrites `count` bytes from the middle of the file with a pattern.
void DamageFile(const std::string& path, std::size_t count);

}  // namespace testsupport
