/*
 * Keeps one device's voices in a linked list threaded through the voices themselves, and passes
 * each call from the bus on to them under the mixer's lock. DeviceCore ties such a mixer to a bus
 * from construction until Close.
 */
#include "dsound/detail/Mixer.h"

#include <algorithm>

#include "dsound/detail/MixBus.h"

namespace dsound::detail {

// The voice must not be linked yet: linking the first one again would make it its own next, and
// the walks below would not end.
void Mixer::LinkLocked(Voice& voice) {
  voice.prev = nullptr;
  voice.next = first_;
  if (first_) first_->prev = &voice;
  first_ = &voice;
}

// The voice must be linked: one without neighbours counts as the only one, so first_ would become
// null and drop the others.
void Mixer::UnlinkLocked(Voice& voice) {
  if (voice.prev)
    voice.prev->next = voice.next;
  else
    first_ = voice.next;
  if (voice.next) voice.next->prev = voice.prev;
  voice.prev = voice.next = nullptr;
}

void Mixer::MixAdd(std::int32_t* scratch, std::size_t frames, std::size_t pending) {
  std::lock_guard lock(mutex_);
  for (Voice* v = first_; v; v = v->next) v->MixLocked(scratch, frames, pending);
}

void Mixer::Hear(std::size_t frames) {
  std::lock_guard lock(mutex_);
  for (Voice* v = first_; v; v = v->next) v->HearLocked(frames);
}

void Mixer::RollBack() {
  std::lock_guard lock(mutex_);
  for (Voice* v = first_; v; v = v->next) v->RollBackLocked();
}

bool Mixer::IsActive() {
  std::lock_guard lock(mutex_);
  for (Voice* v = first_; v; v = v->next) {
    if (v->IsActiveLocked()) return true;
  }
  return false;
}

std::size_t Mixer::FramesToSignal() {
  std::lock_guard lock(mutex_);
  std::size_t frames = kNoSignal;
  for (Voice* v = first_; v; v = v->next) frames = std::min(frames, v->FramesToSignalLocked());
  return frames;
}

void Mixer::Shutdown() {
  std::lock_guard lock(mutex_);
  open_ = false;
  // The voices are stopped but stay linked, so each still has to be unlinked.
  for (Voice* v = first_; v; v = v->next) v->StopLocked();
}

DeviceCore::DeviceCore(std::shared_ptr<MixBus> bus)
    : bus_(std::move(bus)), mixer_(std::make_shared<Mixer>()) {
  bus_->Attach(mixer_);
}

// Close may have run before; Detach then finds no such mixer and returns.
DeviceCore::~DeviceCore() { Close(); }

void DeviceCore::Poke() { bus_->Poke(); }

void DeviceCore::Close() {
  // Detach first: once the bus lets go, the output's thread cannot be inside
  // this mixer, and nothing of this device reaches the output again.
  bus_->Detach(mixer_.get());
  mixer_->Shutdown();
  bus_->Poke();  // what it has queued goes too
}

}  // namespace dsound::detail
