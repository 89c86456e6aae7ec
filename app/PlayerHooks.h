#pragma once
// What the disc window asks of the player, which it does not own. Main
// thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sonelka {

// What the disc window asks of the player: the frame heard now of a file, while
// it plays; and a clip played as "Übergang anhören" plays one.
struct PlayerHooks {
  std::function<std::optional<std::int64_t>(const std::string& path)> HeardIn;
  std::function<void(const std::function<std::string(const std::string& clip)>& write)> PreviewClip;
};

}  // namespace sonelka
