#include "testsupport/DeviceFaults.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "dsound/DSound.h"
#include "dsound/DeviceWrapper.h"

namespace testsupport {
namespace {

struct Fault {
  HRESULT code;
  int times;  // -1: for ever
  int skip;
};

std::mutex faultMutex;  // a leaf: guards faults
std::map<Op, Fault> faults;

// The code the call must return, or nothing when it runs normally; counts
// the call against the fault's skip and times.
std::optional<HRESULT> TakeFault(Op op) {
  std::lock_guard lock(faultMutex);
  auto it = faults.find(op);
  if (it == faults.end()) return std::nullopt;
  Fault& fault = it->second;
  if (fault.skip > 0) {
    --fault.skip;
    return std::nullopt;
  }
  HRESULT code = fault.code;
  if (fault.times > 0 && --fault.times == 0) faults.erase(it);
  return code;
}

// One reference count for all the interfaces a wrapper implements, as COM
// asks; the wrapper holds one reference of the Inner object it wraps.
template <typename Inner, typename... Interfaces>
class Wrapper : public Interfaces... {
 public:
  explicit Wrapper(Inner* inner) : inner_(inner) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Wrapper() { inner_->Release(); }
  Inner* const inner_;

 private:
  std::atomic<ULONG> refs_{1};
};

// A buffer and its notification interface share one count, as COM asks.
class FaultyBuffer final
    : public Wrapper<IDirectSoundBuffer, IDirectSoundBuffer, IDirectSoundNotify> {
 public:
  using Wrapper::Wrapper;
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return inner_->QueryInterface(iid, object);
    *object = nullptr;
    if (auto fault = TakeFault(Op::QueryInterface)) return *fault;
    void* found = nullptr;
    const HRESULT result = inner_->QueryInterface(iid, &found);
    if (FAILED(result) || iid != IID_IDirectSoundNotify) {
      *object = found;
      return result;
    }
    // The inner notify interface counts on the inner buffer, which this
    // holds for as long as it lives.
    notify_ = static_cast<IDirectSoundNotify*>(found);
    notify_->Release();
    AddRef();
    *object = static_cast<IDirectSoundNotify*>(this);
    return result;
  }
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override {
    return Faulted(Op::SetNotificationPositions,
                   [&] { return notify_->SetNotificationPositions(count, positions); });
  }
  HRESULT GetCaps(DSBCAPS* caps) override {
    return Faulted(Op::GetCaps, [&] { return inner_->GetCaps(caps); });
  }
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    return Faulted(Op::GetCurrentPosition, [&] { return inner_->GetCurrentPosition(play, write); });
  }
  HRESULT GetStatus(DWORD* status) override {
    return Faulted(Op::GetStatus, [&] { return inner_->GetStatus(status); });
  }
  HRESULT GetVolume(LONG* volume) override { return inner_->GetVolume(volume); }
  HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
               DWORD* bytes2, DWORD flags) override {
    auto lock = [&] { return inner_->Lock(offset, bytes, audio1, bytes1, audio2, bytes2, flags); };
    if (!audio1 || !bytes1) return lock();
    *audio1 = nullptr;
    *bytes1 = 0;
    if (audio2) *audio2 = nullptr;
    if (bytes2) *bytes2 = 0;
    return Faulted(Op::Lock, lock);
  }
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    return Faulted(Op::Play, [&] { return inner_->Play(reserved, priority, flags); });
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    return Faulted(Op::SetCurrentPosition, [&] { return inner_->SetCurrentPosition(position); });
  }
  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    return Faulted(Op::SetFormat, [&] { return inner_->SetFormat(format); });
  }
  HRESULT SetVolume(LONG volume) override {
    return Faulted(Op::SetVolume, [&] { return inner_->SetVolume(volume); });
  }
  HRESULT Stop() override {
    return Faulted(Op::Stop, [&] { return inner_->Stop(); });
  }
  HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
    return Faulted(Op::Unlock, [&] { return inner_->Unlock(audio1, bytes1, audio2, bytes2); });
  }
  HRESULT Restore() override {
    return Faulted(Op::Restore, [&] { return inner_->Restore(); });
  }

 private:
  template <typename Call>
  static HRESULT Faulted(Op op, Call call) {
    if (auto fault = TakeFault(op)) return *fault;
    return call();
  }

  IDirectSoundNotify* notify_ = nullptr;  // the inner one, once asked for
};

class FaultyDevice final : public Wrapper<IDirectSound, IDirectSound> {
 public:
  using Wrapper::Wrapper;
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    return inner_->QueryInterface(iid, object);
  }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override {
    if (!desc || !buffer) return inner_->CreateSoundBuffer(desc, buffer, outer);
    *buffer = nullptr;
    const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (auto fault = TakeFault(primary ? Op::CreatePrimaryBuffer : Op::CreateSoundBuffer)) {
      return *fault;
    }
    IDirectSoundBuffer* made = nullptr;
    const HRESULT result = inner_->CreateSoundBuffer(desc, &made, outer);
    if (SUCCEEDED(result)) *buffer = new FaultyBuffer(made);
    return result;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (auto fault = TakeFault(Op::SetCooperativeLevel)) return *fault;
    return inner_->SetCooperativeLevel(window, level);
  }
};

class FaultInjection final : public dsound::DeviceWrapper {
 public:
  HRESULT BeforeCreate() override { return TakeFault(Op::DirectSoundCreate).value_or(DS_OK); }
  IDirectSound* Wrap(IDirectSound* device) override { return new FaultyDevice(device); }
};

void SwitchIn() {
  static const bool installed =
      (dsound::UseDeviceWrapper(std::make_shared<FaultInjection>()), true);
  (void)installed;
}

// A test program that injects faults has every device wrapped from its
// start, so that a device made before the first fault is asked for (in a
// fixture's set-up, say) can be made to fail too.
const bool switchedInAtStart = (SwitchIn(), true);

}  // namespace

void InjectFault(Op op, HRESULT code, int times, int skip) {
  SwitchIn();
  std::lock_guard lock(faultMutex);
  if (times == 0) {
    faults.erase(op);
    return;
  }
  faults[op] = Fault{code, times, skip < 0 ? 0 : skip};
}

void ClearFaults() {
  SwitchIn();
  std::lock_guard lock(faultMutex);
  faults.clear();
}

}  // namespace testsupport
