#pragma once
// The outputs behind Output.h, as the device sees them.
#include <memory>

#include "dsound/detail/MixBus.h"

namespace dsound::detail {

// The bus the next device mixes into: the chosen output's, opening (or
// reopening a lost) SDL output when that is the choice. Null when no output
// can be opened. Caller threads.
std::shared_ptr<MixBus> AcquireOutputBus();

}  // namespace dsound::detail
