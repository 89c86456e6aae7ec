#pragma once
// "Stille suchen…": asks what counts as silence and how many tracks are
// wanted. Main thread only.
#include <optional>

#include "levels/Silence.h"

class QWidget;

namespace sonelka {

// nullopt when the user cancels.
std::optional<levels::TSilenceOptions> AskSilenceOptions(QWidget* parent);

}  // namespace sonelka
