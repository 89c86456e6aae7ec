#pragma once
// The device's side of the fault hook: each operation asks first whether it
// should fail. Any thread.
#include <optional>

#include "dsound/Faults.h"

namespace dsound::detail {

// The code the next call of op must return, or nothing when it runs normally.
// Counts the call against the injected fault's skip and times.
std::optional<HRESULT> TakeFault(Op op);

}  // namespace dsound::detail
