#pragma once
// The waveform of one recording in the disc window: its peaks
// (levels/Peaks.h) reduced to the widget's columns as it draws, the marks
// where its tracks begin, the index points of the selected track, the
// selected track shaded and the position that plays. A mark or an index
// point is dragged to move it (markMoved, indexMoved once the button is
// released); a click elsewhere sets
// the position the window's commands work at. Positions are frames of the
// file. Main thread only.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "levels/Peaks.h"

namespace sonelka {

class Waveform : public QWidget {
  Q_OBJECT

 public:
  explicit Waveform(QWidget* parent = nullptr);

  // Null while the peaks are read; status says what is shown instead.
  void SetPeaks(std::shared_ptr<const levels::TPeaks> peaks, const QString& status = {});
  void SetMarks(std::vector<std::int64_t> marks);
  void SetIndexes(std::vector<std::int64_t> indexes);
  void SetSelected(std::int64_t first, std::int64_t frames);
  void SetPlaying(std::optional<std::int64_t> frame);
  void SetCursor(std::int64_t frame);

  std::int64_t Cursor() const { return cursor_; }
  std::optional<std::int64_t> Playing() const { return playing_; }
  const std::vector<std::int64_t>& Marks() const { return marks_; }
  std::int64_t Frames() const { return peaks_ ? peaks_->Frames : 0; }
  // Where a frame is drawn, and the frame drawn at x.
  int XOf(std::int64_t frame) const;
  std::int64_t FrameAt(int x) const;

  QSize sizeHint() const override { return {600, 120}; }

 signals:
  void markMoved(int mark, std::int64_t frame);
  void indexMoved(int index, std::int64_t frame);
  void cursorSet(std::int64_t frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static constexpr int kGrip = 4;  // pixels either side of a mark that take it

  std::shared_ptr<const levels::TPeaks> peaks_;
  QString status_;
  std::vector<std::int64_t> marks_;
  std::vector<std::int64_t> indexes_;
  std::int64_t selectedFirst_ = 0;
  std::int64_t selectedFrames_ = 0;
  std::optional<std::int64_t> playing_;
  std::int64_t cursor_ = 0;
  int dragged_ = -1;         // the mark being dragged, or past the marks the index point
  int Nearest(int x) const;  // what a press at x takes: as dragged_, -1 none
  std::int64_t Dragged(int which) const;
  std::int64_t dragTo_ = 0;
};

}  // namespace sonelka
