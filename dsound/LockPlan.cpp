/*
 * Splits a lock on a circular buffer into a part up to its end and one from its start.
 */
#include "dsound/detail/LockPlan.h"

#include "dsound/DSound.h"

namespace dsound::detail {

HRESULT PlanLock(DWORD size, DWORD offset, DWORD bytes, DWORD flags, DWORD writeCursor,
                 LockPlan& plan) {
  if (flags & DSBLOCK_FROMWRITECURSOR) offset = writeCursor;
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (bytes == 0) return DSERR_INVALIDPARAM;
  if (offset >= size || bytes > size) return DSERR_INVALIDCALL;
  plan.offset = offset;
  // Size 1000, offset 900, bytes 300: 100, then 200 from 0.
  DWORD toEnd = size - offset;
  plan.bytes1 = bytes <= toEnd ? bytes : toEnd;
  plan.bytes2 = bytes - plan.bytes1;
  return DS_OK;
}

}  // namespace dsound::detail
