#pragma once
// Replaces a file's whole content so that readers see the old file or the
// new one, never a half-written one: a temporary file beside it, written,
// synced and renamed over it. A link is followed, so the file it names is
// replaced and the link stays. An existing file keeps its mode. Any thread.
#include <string>
#include <string_view>

namespace platform {

// 0 when the file holds text, else the errno of the step that failed; the
// old file is then untouched and no temporary file is left behind.
int ReplaceFile(const std::string& path, std::string_view text);

}  // namespace platform
