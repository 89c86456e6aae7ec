#pragma once
// The disc window's undo steps: an edit as two functions, redo making it
// and undo taking it back. One that was made already, checked by the model
// before it was pushed, is not made twice: its first redo does nothing.
// Main thread only.
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <unordered_map>
#include <utility>

#include "disc/DiscModel.h"

namespace sonelka {

// A split made again gives its new piece a new id; the steps recorded for
// the piece before it was taken back name the old one. They find the title
// through here. One per undo stack.
class TitleAliases {
 public:
  disc::TitleId operator()(disc::TitleId id) const {
    for (auto found = to_.find(id); found != to_.end(); found = to_.find(id)) id = found->second;
    return id;
  }
  void Alias(disc::TitleId from, disc::TitleId to) {
    if (from != to && from != 0) to_[from] = to;
  }

 private:
  std::unordered_map<disc::TitleId, disc::TitleId> to_;
};

class DiscEdit : public QUndoCommand {
 public:
  DiscEdit(const QString& text, std::function<void()> redo, std::function<void()> undo,
           bool done = false)
      : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)), done_(done) {}
  void redo() override {
    if (!std::exchange(done_, false)) redo_();
  }
  void undo() override { undo_(); }

 private:
  std::function<void()> redo_;
  std::function<void()> undo_;
  bool done_;
};

}  // namespace sonelka
