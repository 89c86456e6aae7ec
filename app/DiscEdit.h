#pragma once
// The disc window's undo steps: an edit as two functions, redo making it
// and undo taking it back. One that was made already, checked by the model
// before it was pushed, is not made twice: its first redo does nothing.
// Main thread only.
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <utility>

namespace sonelka {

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
