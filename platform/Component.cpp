#include "platform/Component.h"

#include <algorithm>

namespace platform {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
  // A component frees itself out of this list, so always take the last.
  while (!components_.empty()) delete components_.back();
  RemoveFromOwner();
}

void TComponent::OwnerNotification(TComponent*, TOperation) {}

void TComponent::InsertIntoOwner() {
  if (!owner_ || inserted_) return;
  owner_->components_.push_back(this);
  inserted_ = true;
  try {
    owner_->NotifyComponents(this, TOperation::opInsert);
  } catch (...) {
    RemoveFromOwner();
    throw;
  }
}

void TComponent::RemoveFromOwner() {
  if (!owner_ || !inserted_) return;
  std::erase(owner_->components_, this);
  inserted_ = false;
  owner_->NotifyComponents(this, TOperation::opRemove);
}

void TComponent::NotifyComponents(TComponent* component, TOperation operation) {
  // By index: a reaction may not free components, but it may refuse one.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    components_[i]->OwnerNotification(component, operation);
  }
}

}  // namespace platform
