/*
 * Paints a recording's peaks across the full width of the widget, with marks, index points,
 * selection, cursor and playing position on top, and turns mouse input into signals. The setters
 * store state and ask for a repaint; XOf and FrameAt convert between pixels and frames. A drag
 * lives only in dragged_ and dragTo_: the stored positions change only through SetMarks and
 * SetIndexes, so whoever receives markMoved or indexMoved has to hand the new list back.
 */
#include "app/Waveform.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace sonelka {

Waveform::Waveform(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(90);
  // Without tracking, move events arrive only while a button is held, and hovering over a mark
  // would not change the pointer.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Waveform::SetPeaks(std::shared_ptr<const levels::TPeaks> peaks, const QString& status) {
  peaks_ = std::move(peaks);
  status_ = status;
  update();
}

void Waveform::SetMarks(std::vector<std::int64_t> marks) {
  marks_ = std::move(marks);
  // dragged_ counts into the old lists and could name another line, or none, in the new ones, so a
  // drag under way is dropped.
  dragged_ = -1;
  update();
}

void Waveform::SetIndexes(std::vector<std::int64_t> indexes) {
  indexes_ = std::move(indexes);
  dragged_ = -1;
  update();
}

void Waveform::SetSelected(std::int64_t first, std::int64_t frames) {
  selectedFirst_ = first;
  selectedFrames_ = frames;
  update();
}

void Waveform::SetPlaying(std::optional<std::int64_t> frame) {
  if (frame == playing_) return;
  playing_ = frame;
  update();
}

void Waveform::SetCursor(std::int64_t frame) {
  cursor_ = std::max<std::int64_t>(frame, 0);
  update();
}

int Waveform::XOf(std::int64_t frame) const {
  const std::int64_t frames = Frames();
  if (frames <= 0) return 0;
  return static_cast<int>(frame * width() / frames);
}

std::int64_t Waveform::FrameAt(int x) const {
  const std::int64_t frames = Frames();
  if (width() <= 0) return 0;
  // Rounds down, so a round trip can lose a pixel: with 1,000,000 frames on 600 pixels, x = 1
  // gives frame 1666, which XOf puts at 0. The clamp matters when a drag leaves the widget.
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(x) * frames / width(), 0, frames);
}

void Waveform::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  if (!peaks_ || peaks_->Frames == 0) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, status_);
    return;
  }
  const int w = width(), h = height(), middle = h / 2;
  if (selectedFrames_ > 0) {
    const int left = XOf(selectedFirst_), right = XOf(selectedFirst_ + selectedFrames_);
    painter.fillRect(QRect(left, 0, std::max(right - left, 1), h),
                     palette().color(QPalette::Highlight).lighter(170));
  }
  const std::vector<levels::TPeak> columns = peaks_->Columns(0, peaks_->Frames, w);
  painter.setPen(QColor(40, 90, 170));
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    const levels::TPeak& peak = columns[static_cast<std::size_t>(x)];
    // Pixel rows grow downwards, hence the subtraction: with h = 120, a High of 16384 is drawn at
    // 60 - 30 = 30.
    painter.drawLine(x, middle - peak.High * middle / 32768, x, middle - peak.Low * middle / 32768);
  }
  const int marks = static_cast<int>(marks_.size());
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    // Index points are numbered after the marks: with 3 marks, dragged_ = 4 is indexes_[1].
    const bool dragged = static_cast<int>(i) + marks == dragged_;
    const int x = XOf(dragged ? dragTo_ : indexes_[i]);
    painter.setPen(QPen(QColor(90, 90, 90), dragged ? 2 : 1, Qt::DashLine));
    painter.drawLine(x, 0, x, h);
  }
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const bool dragged = static_cast<int>(i) == dragged_;
    const int x = XOf(dragged ? dragTo_ : marks_[i]);
    painter.setPen(QPen(QColor(200, 30, 30), dragged ? 2 : 1));
    painter.drawLine(x, 0, x, h);
    painter.fillRect(QRect(x - kGrip, 0, 2 * kGrip + 1, 6), QColor(200, 30, 30));
  }
  painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
  painter.drawLine(XOf(cursor_), 0, XOf(cursor_), h);
  if (playing_) {
    painter.setPen(QPen(QColor(20, 150, 40), 2));
    painter.drawLine(XOf(*playing_), 0, XOf(*playing_), h);
  }
}

void Waveform::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || Frames() == 0) return;
  const int x = static_cast<int>(event->position().x());
  const int nearest = Nearest(x);
  if (nearest >= 0) {
    dragged_ = nearest;
    // Starts from the stored position, so the line does not jump to the press, which may be up to
    // kGrip pixels away.
    dragTo_ = Dragged(nearest);
    update();
    return;
  }
  SetCursor(FrameAt(x));
  emit cursorSet(cursor_);
}

void Waveform::mouseMoveEvent(QMouseEvent* event) {
  const int x = static_cast<int>(event->position().x());
  if (dragged_ < 0) {
    setCursor(Nearest(x) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  dragTo_ = FrameAt(x);
  update();
}

void Waveform::mouseReleaseEvent(QMouseEvent* event) {
  if (dragged_ < 0 || event->button() != Qt::LeftButton) return;
  // The drag is over before the signals go out, so a slot may replace the lists; which keeps the
  // number.
  const int which = std::exchange(dragged_, -1);
  dragTo_ = FrameAt(static_cast<int>(event->position().x()));
  update();
  if (dragTo_ == Dragged(which)) return;
  const int marks = static_cast<int>(marks_.size());
  if (which < marks) {
    emit markMoved(which, dragTo_);
  } else {
    emit indexMoved(which - marks, dragTo_);
  }
}

// Marks first, then index points: the nearest within the grip.
int Waveform::Nearest(int x) const {
  int nearest = -1, distance = kGrip + 1;
  const int marks = static_cast<int>(marks_.size());
  for (int i = 0; i < marks + static_cast<int>(indexes_.size()); ++i) {
    const int d = std::abs(XOf(Dragged(i)) - x);
    // Strictly less: distances 0 to 4 count, and on a tie the lower number wins, so a mark beats
    // an index point.
    if (d < distance) {
      distance = d;
      nearest = i;
    }
  }
  return nearest;
}

std::int64_t Waveform::Dragged(int which) const {
  const auto marks = static_cast<int>(marks_.size());
  return which < marks ? marks_[static_cast<std::size_t>(which)]
                       : indexes_[static_cast<std::size_t>(which - marks)];
}

}  // namespace sonelka
