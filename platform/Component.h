#pragma once
// Objects, owned components and notify events.
//
// An owner keeps its components in order of insertion, tells every one of
// them about each component inserted into or removed from it, and frees the
// components it still owns when it is destroyed.
//
// C++ note: while a base constructor or destructor runs, the object is not
// yet (or no longer) of the derived type, so a notice sent from there could
// not be recognised by a dynamic_cast. Each concrete class therefore calls
// InsertIntoOwner in its constructor body and RemoveFromOwner in its
// destructor body; TComponent's destructor removes a
// component that is still inserted as a fallback. Main thread only.
#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

// An object-bound callback receiving the sender; empty = unassigned.
using TNotifyEvent = std::function<void(TObject* sender)>;

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  // Remembers the owner; insertion happens in InsertIntoOwner.
  explicit TComponent(TComponent* owner);
  // Frees every component still owned, the last inserted first.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  std::size_t ComponentCount() const { return components_.size(); }
  TComponent* Components(std::size_t index) const { return components_.at(index); }

 protected:
  // The reaction to the owner's notices; the named component may be this.
  virtual void OwnerNotification(TComponent* component, TOperation operation);

  // Enters this component into its owner, which sends the insert notice to
  // all its components. When a component refuses it by raising, the entry
  // is taken back (with the remove notice) and the exception passes on.
  void InsertIntoOwner();
  // Takes this component out of its owner, which sends the remove notice.
  // Does nothing when it is not inserted.
  void RemoveFromOwner();

 private:
  void NotifyComponents(TComponent* component, TOperation operation);

  TComponent* owner_;  // null for none
  bool inserted_ = false;
  std::vector<TComponent*> components_;  // owned; in insertion order
};

}  // namespace platform
