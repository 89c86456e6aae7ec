// Owned components: insert and remove notices, refusal, freeing by the owner.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace {

using platform::TComponent;
using platform::TOperation;

std::vector<std::string> journal;

class Named : public TComponent {
 public:
  Named(TComponent* owner, std::string name, bool refuseOthers = false)
      : TComponent(owner), name_(std::move(name)), refuseOthers_(refuseOthers) {
    InsertIntoOwner();
  }
  ~Named() override {
    RemoveFromOwner();
    journal.push_back("free " + name_);
  }
  const std::string& Name() const { return name_; }

 protected:
  void OwnerNotification(TComponent* component, TOperation operation) override {
    auto* named = dynamic_cast<Named*>(component);
    const std::string other = named ? named->Name() : "?";
    journal.push_back(name_ + (operation == TOperation::opInsert ? " +" : " -") + other);
    if (refuseOthers_ && named != this && operation == TOperation::opInsert) {
      throw std::runtime_error("refused");
    }
  }

 private:
  std::string name_;
  bool refuseOthers_;
};

TEST(Component, OwnerNoticesEveryComponentAndFreesTheRestLastFirst) {
  journal.clear();
  {
    TComponent owner(nullptr);
    new Named(&owner, "a");
    auto* b = new Named(&owner, "b");
    new Named(&owner, "c");
    delete b;
    EXPECT_EQ(owner.ComponentCount(), 2u);
  }
  // The newcomer hears of itself; a removed component is out before the
  // notice, and what is left goes last first.
  const std::vector<std::string> expected{"a +a", "a +b", "b +b",   "a +c", "b +c",   "c +c",
                                          "a -b", "c -b", "free b", "a -c", "free c", "free a"};
  EXPECT_EQ(journal, expected);
}

TEST(Component, ARefusedNewcomerIsTakenBackAndTheOthersStay) {
  journal.clear();
  TComponent owner(nullptr);
  new Named(&owner, "guard", true);
  EXPECT_THROW(new Named(&owner, "late"), std::runtime_error);
  ASSERT_EQ(owner.ComponentCount(), 1u);
  EXPECT_EQ(dynamic_cast<Named*>(owner.Components(0))->Name(), "guard");
  // The half-built newcomer never finished construction, so its destructor
  // body does not run.
  EXPECT_EQ(journal, (std::vector<std::string>{"guard +guard", "guard +late", "guard -late"}));
}

}  // namespace
