#pragma once
// Internal to the settings store: how Open makes its accessor. Tests replace
// the factory to make creation fail, as it does when no memory is left.
#include <functional>
#include <memory>
#include <string>

#include "platform/IniFile.h"

namespace settings {

using IniFileFactory = std::function<std::unique_ptr<platform::TIniFile>(const std::string&)>;

// Installs a factory (an empty one restores the default); returns the previous one.
IniFileFactory SetIniFileFactory(IniFileFactory factory);

}  // namespace settings
