/*
 * Holds at most one pending fault per operation, in a map that tests fill and device calls use up.
 */
#include "dsound/Faults.h"

#include <map>
#include <mutex>

namespace dsound {
namespace {

struct Fault {
  HRESULT code;
  int times;  // -1: for ever
  int skip;
};

std::mutex faultMutex;  // guards faults
std::map<Op, Fault> faults;

}  // namespace

void InjectFault(Op op, HRESULT code, int times, int skip) {
  std::lock_guard lock(faultMutex);
  if (times == 0) {
    faults.erase(op);
    return;
  }
  // Replaces an earlier fault for op, its counters included.
  faults[op] = Fault{code, times, skip < 0 ? 0 : skip};
}

void ClearFaults() {
  std::lock_guard lock(faultMutex);
  faults.clear();
}

namespace detail {

std::optional<HRESULT> TakeFault(Op op) {
  std::lock_guard lock(faultMutex);
  auto it = faults.find(op);
  if (it == faults.end()) return std::nullopt;
  Fault& fault = it->second;
  if (fault.skip > 0) {
    --fault.skip;
    return std::nullopt;
  }
  // Copied first, since the erase below would leave fault dangling.
  HRESULT code = fault.code;
  // With skip 1 and times 2, calls pass, fail, fail, then pass again.
  if (fault.times > 0 && --fault.times == 0) faults.erase(it);
  return code;
}

}  // namespace detail
}  // namespace dsound
