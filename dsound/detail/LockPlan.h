#pragma once
// Where a Lock request lands in a ring buffer of `size` bytes:
//
//   one region:   0 ....... offset [== bytes1 ==] ......... size
//   on wrap:      0 [= bytes2 =] ....... offset [== bytes1 ==] size
//
// The second region always starts at offset 0.
#include "platform/WinTypes.h"

namespace dsound::detail {

struct LockPlan {
  DWORD offset = 0;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
};

// DSBLOCK_FROMWRITECURSOR takes the offset from writeCursor,
// DSBLOCK_ENTIREBUFFER locks all `size` bytes. Returns DSERR_INVALIDCALL for a
// range outside the buffer and DSERR_INVALIDPARAM for an empty one.
HRESULT PlanLock(DWORD size, DWORD offset, DWORD bytes, DWORD flags, DWORD writeCursor,
                 LockPlan& plan);

}  // namespace dsound::detail
