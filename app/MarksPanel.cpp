/*
 * Shows a recording's waveform and edits its track marks, index points and hidden track. Edits run
 * inside Tried, which turns a refusal into the refused signal, and Refresh then redraws from the
 * model, so the waveform holds no state of its own that could drift. The waveform, the marks and
 * the heard position count in frames of the file, whereas the position field counts at 44,100 Hz.
 * Peaks and silence searches are worked out on pool_, and their results come back to the panel.
 */
#include "app/MarksPanel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "app/SilenceDialog.h"
#include "app/TimeText.h"
#include "app/TransitionClip.h"
#include "app/Waveform.h"
#include "disc/Checks.h"
#include "disc/Labels.h"
#include "disc/TitleRange.h"
#include "platform/Exception.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

QString PanelText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A position at 44,100 Hz in frames of a file at rate.
std::int64_t FileFramesAt(std::int64_t cdFrames, std::uint32_t rate) {
  // A rate of 0, not known, is treated as 44,100, so the count stays as it is. At 48,000 Hz,
  // 44,100 becomes 48,000.
  if (rate == 0 || rate == 44100) return cdFrames;
  return static_cast<std::int64_t>(std::llround(static_cast<double>(cdFrames) * rate / 44100.0));
}

// Rounds to the nearest frame, so a round trip can lose the exact one: frame 1 at 96,000 Hz
// becomes 0 here and stays 0 on the way back. Edits therefore take the waveform's cursor rather
// than the text shown.
std::int64_t CdFramesAt(std::int64_t frames, std::uint32_t rate) {
  if (rate == 0 || rate == 44100) return frames;
  return static_cast<std::int64_t>(std::llround(static_cast<double>(frames) * 44100.0 / rate));
}

}  // namespace

MarksPanel::MarksPanel(PlaylistInfo& playlist, QUndoStack& undo, TitleAliases& aliases,
                       QWidget* parent)
    : QWidget(parent), playlist_(playlist), marks_(playlist, undo, aliases) {
  // One worker, so waveform readings and silence searches run one after another.
  pool_.setMaxThreadCount(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Wave = new Waveform(this);
  layout->addWidget(Wave, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Position:", this));
  Position = new QLineEdit(this);
  Position->setPlaceholderText("m:ss.sss");
  Position->setMinimumWidth(90);  // a whole time stays readable however many buttons follow
  Position->setMaximumWidth(120);
  row->addWidget(Position);
  SplitButton = new QPushButton("Teilen", this);
  SplitButton->setToolTip("Setzt eine Marke an der Position: dort beginnt ein neuer Track");
  RemoveButton = new QPushButton("Marke entfernen", this);
  RemoveButton->setToolTip("Fügt den gewählten Track an den davor an");
  SilenceButton = new QPushButton("Stille suchen…", this);
  LabelsButton = new QPushButton("Audacity-Marken…", this);
  IndexButton = new QPushButton("Indexpunkt", this);
  IndexButton->setToolTip("Setzt einen Indexpunkt (INDEX 02 und folgende) an der Position");
  RemoveIndexButton = new QPushButton("Indexpunkt entfernen", this);
  RemoveIndexButton->setToolTip("Entfernt den Indexpunkt, der der Position am nächsten ist");
  HiddenButton = new QPushButton("Versteckter Track", this);
  HiddenButton->setToolTip(
      "Der erste Track beginnt erst an der Position; was davor liegt, ist ein versteckter "
      "Track vor seinem Beginn. An der Position 0:00 gibt es keinen");
  PreviewButton = new QPushButton("Übergang anhören", this);
  PreviewButton->setToolTip("Spielt die CD dort, wo der gewählte Track beginnt");
  for (QPushButton* button : {SplitButton, RemoveButton, IndexButton, RemoveIndexButton,
                              HiddenButton, SilenceButton, LabelsButton, PreviewButton}) {
    // Otherwise Enter in the position field could press one of these buttons when the panel sits
    // in a dialog.
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row);

  // Button work runs inside RunHandler. A refused edit does not get that far, since Tried has
  // already turned it into a signal.
  const auto guarded = [](auto work) { return [work] { platform::qt::RunHandler(work); }; };
  connect(SplitButton, &QPushButton::clicked, this, guarded([this] { SplitAtCursor(); }));
  connect(RemoveButton, &QPushButton::clicked, this, guarded([this] { RemoveMark(); }));
  connect(SilenceButton, &QPushButton::clicked, this, guarded([this] { SilenceDialog(); }));
  connect(LabelsButton, &QPushButton::clicked, this, guarded([this] { LabelsDialog(); }));
  connect(PreviewButton, &QPushButton::clicked, this, guarded([this] { PreviewMark(); }));
  connect(IndexButton, &QPushButton::clicked, this, guarded([this] { AddIndex(); }));
  connect(RemoveIndexButton, &QPushButton::clicked, this, guarded([this] { RemoveIndex(); }));
  connect(HiddenButton, &QPushButton::clicked, this, guarded([this] { HiddenTrackAtCursor(); }));
  connect(Wave, &Waveform::indexMoved, this,
          [this](int index, std::int64_t frame) { IndexMoved(index, frame); });
  playing_ = new QTimer(this);
  playing_->setInterval(100);
  // Asks the player ten times a second; an empty answer tells the waveform that nothing of this
  // file is heard.
  connect(playing_, &QTimer::timeout, this, [this] {
    Wave->SetPlaying(player_.HeardIn && !path_.empty() ? player_.HeardIn(path_) : std::nullopt);
  });
  playing_->start();
  connect(Position, &QLineEdit::editingFinished, this, [this] {
    // Text set by a click on the waveform counts as unmodified. Without this test, leaving the
    // field would move the cursor from the clicked sample to the rounded time.
    if (Position->isModified()) PositionTyped();
  });
  connect(Wave, &Waveform::cursorSet, this, [this](std::int64_t frame) {
    Position->setText(PanelText(PositionText(CdFramesAt(frame, Rate()))));
  });
  connect(Wave, &Waveform::markMoved, this,
          [this](int mark, std::int64_t frame) { MarkMoved(mark, frame); });
}

void MarksPanel::PreviewMark() {
  const disc::DiscModel& model = playlist_.Disc();
  const std::optional<std::size_t> index = model.IndexOf(shown_);
  if (!index || !player_.PreviewClip) return;
  if (*index == 0) {
    emit refused("Vor dem ersten Track gibt es keinen Übergang.");
    return;
  }
  // The clip's callback gets copies of the layout, paths and starting points, so it does not reach
  // into the model when the player runs it.
  std::vector<DiscSource> titles;
  for (std::size_t i = 0; i < model.Count(); ++i) {
    const disc::ModelTitle& title = model.At(i);
    const disc::CdRange range = disc::CdRangeOf(title.Choice.Source, disc::FileRateOf(title.Facts),
                                                disc::FileFramesOf(title.Facts));
    titles.push_back({title.Choice.Source.Path, range.First});
  }
  const disc::DiscLayout layout = playlist_.Layout();
  player_.PreviewClip([layout, titles, track = *index](const std::string& clip) {
    return WriteDiscTransition(layout, titles, track, clip);
  });
}

void MarksPanel::MarkHeard() {
  if (!shown_) return;
  const std::optional<std::int64_t> heard = player_.HeardIn ? player_.HeardIn(path_) : std::nullopt;
  if (!heard) {
    emit refused(
        "„M“ setzt eine Marke bei dem, was gerade zu hören ist: diese Aufnahme spielt nicht.");
    return;
  }
  // The heard frame goes in unconverted: HeardIn has to count in frames of the file, as the cursor
  // does.
  Tried([&] { marks_.Split(shown_, {*heard}, "Marke beim Gehörten"); });
  Refresh();
}

MarksPanel::~MarksPanel() {
  // Jobs not yet started are dropped, so the wait lasts no longer than the one running.
  pool_.clear();
  pool_.waitForDone();
}

std::uint32_t MarksPanel::Rate() const {
  const disc::ModelTitle* title = playlist_.Disc().Find(shown_);
  // Without a title 44,100 makes both conversions leave positions unchanged.
  return title ? disc::FileRateOf(title->Facts) : 44100;
}

void MarksPanel::Show(disc::TitleId id) {
  shown_ = id;
  const disc::ModelTitle* title = playlist_.Disc().Find(id);
  const std::string path = title ? title->Choice.Source.Path : std::string();
  // Tracks cut from the same file share its path, so moving between them keeps the cursor and the
  // typed position.
  if (path != path_) {
    path_ = path;
    Wave->SetCursor(0);
    Position->clear();
  }
  // A path that failed once stays in unreadable_ and is not read again by this panel.
  if (!path_.empty() && !peaks_.count(path_) && !unreadable_.count(path_)) Read(path_);
  Refresh();
}

// Catches the model's refusals alone; other exceptions pass on to the caller.
void MarksPanel::Tried(const std::function<void()>& edit) {
  try {
    edit();
  } catch (const disc::Refused& refusal) {
    emit refused(PanelText(refusal.what()));
  }
}

void MarksPanel::Refresh() {
  const auto found = peaks_.find(path_);
  if (found != peaks_.end()) {
    Wave->SetPeaks(found->second);
  } else {
    const auto why = unreadable_.find(path_);
    Wave->SetPeaks(nullptr, path_.empty()              ? QString()
                            : why != unreadable_.end() ? why->second
                                                       : QString("Die Wellenform wird gelesen…"));
  }
  std::vector<std::int64_t> marks;
  const std::vector<DiscMarks::Piece> pieces = marks_.Recording(shown_);
  // The first piece's start is no mark, so mark n on the waveform belongs to piece n + 1. Pieces
  // at 0, 500 and 900 show marks 0 and 1 at 500 and 900.
  for (std::size_t i = 1; i < pieces.size(); ++i) marks.push_back(pieces[i].First);
  Wave->SetMarks(std::move(marks));
  const disc::ModelTitle* title = playlist_.Disc().Find(shown_);
  if (!title) {
    Wave->SetSelected(0, 0);
    Wave->SetIndexes({});
    return;
  }
  const disc::TitleSource& source = title->Choice.Source;
  // With the length unknown, Wave->Frames() stands in, which is why the peaks are set before this.
  Wave->SetSelected(source.First,
                    disc::TitleLengthOf(title->Facts, source).value_or(Wave->Frames()));
  std::vector<std::int64_t> indexes;
  // The model counts index points from the title's start, the waveform from the file's: with First
  // at 1,000, an index of 200 is drawn at 1,200.
  for (const std::int64_t index : title->Choice.Indexes) indexes.push_back(source.First + index);
  Wave->SetIndexes(std::move(indexes));
}

void MarksPanel::Read(const std::string& path) {
  // asked_ holds the paths being read, so showing a title again before its peaks arrive queues no
  // second reading.
  if (!asked_.insert(path).second) return;
  ++reading_;
  RunOnPool(
      pool_, this, [path] { return levels::MeasurePeaks(path); },
      [this, path](levels::TTitlePeaks result) {
        --reading_;
        asked_.erase(path);
        if (result.State == levels::TLevelsState::Measured) {
          peaks_[path] = std::make_shared<const levels::TPeaks>(std::move(result.Peaks));
        } else {
          unreadable_[path] = PanelText(result.Reason);
        }
        // Another file may be shown by now; the result then just waits in the cache until Show
        // comes back to this path.
        if (path == path_) Refresh();
      });
}

// Takes the typed time over into the cursor and tells whether it did. "3:25.5" is 205.5 seconds,
// 9,062,550 frames at 44,100 Hz and 9,864,000 in a file at 48,000 Hz. An empty field fails
// silently, an unreadable one with a message; both leave the text marked as modified, so the edits
// that check it stop too.
bool MarksPanel::PositionTyped() {
  const QString typed = Position->text().trimmed();
  if (typed.isEmpty()) return false;
  const auto frames = FramesOfText(typed.toStdString());
  if (!frames) {
    emit refused("„" + typed + "“ ist keine Position: Minuten:Sekunden wie 3:25.5");
    return false;
  }
  Position->setModified(false);
  Wave->SetCursor(FileFramesAt(*frames, Rate()));
  return true;
}

// At the position clicked to the sample, or as typed.
void MarksPanel::SplitAtCursor() {
  if (!shown_) return;
  // A typed position not yet taken over is read first; if that fails, nothing is split at the old
  // cursor.
  if (Position->isModified() && !PositionTyped()) return;
  Tried([&] { marks_.Split(shown_, {Wave->Cursor()}, "Teilen"); });
  Refresh();
}

void MarksPanel::HiddenTrackAtCursor() {
  if (!shown_) return;
  if (Position->isModified() && !PositionTyped()) return;
  const std::int64_t at = Wave->Cursor();
  // The piece under the cursor is passed on, which need not be the selected track.
  Tried([&] { marks_.SetHiddenTrack(PieceAt(at), at); });
  Refresh();
}

void MarksPanel::RemoveMark() {
  if (!shown_) return;
  Tried([&] { marks_.Remove(shown_); });
  Refresh();
}

// Gives positions in frames of the file, the count PutIndexes and the waveform use, not the
// model's offsets from the title's start. An unknown title gives an empty list.
std::vector<std::int64_t> MarksPanel::Indexes(disc::TitleId id) const {
  std::vector<std::int64_t> at;
  if (const disc::ModelTitle* title = playlist_.Disc().Find(id)) {
    for (const std::int64_t index : title->Choice.Indexes)
      at.push_back(title->Choice.Source.First + index);
  }
  return at;
}

void MarksPanel::PutIndexes(disc::TitleId id, std::vector<std::int64_t> at, const QString& what) {
  Tried([&] { marks_.SetIndexes(id, std::move(at), what); });
  Refresh();
}

void MarksPanel::AddIndex() {
  if (!shown_) return;
  if (Position->isModified() && !PositionTyped()) return;
  IndexAt(Wave->Cursor(), "Indexpunkt setzen");
}

// A piece includes its first frame and excludes its end, so with pieces at 0 and 500, frame 500
// belongs to the second. Zero frames means an open end; since the loop runs on, the last piece
// that fits wins. Where none fits, the selected title is returned.
disc::TitleId MarksPanel::PieceAt(std::int64_t frame) const {
  disc::TitleId id = shown_;
  for (const DiscMarks::Piece& piece : marks_.Recording(shown_)) {
    if (frame >= piece.First && (piece.Frames == 0 || frame < piece.First + piece.Frames))
      id = piece.Id;
  }
  return id;
}

// The index point goes to the piece that holds the frame, so one set outside the selected track
// lands in its neighbour.
void MarksPanel::IndexAt(std::int64_t frame, const QString& what) {
  const disc::TitleId id = PieceAt(frame);
  std::vector<std::int64_t> at = Indexes(id);
  at.push_back(frame);
  PutIndexes(id, std::move(at), what);
}

void MarksPanel::IndexHeard() {
  if (!shown_) return;
  const std::optional<std::int64_t> heard = player_.HeardIn ? player_.HeardIn(path_) : std::nullopt;
  if (!heard) {
    emit refused(
        "„I“ setzt einen Indexpunkt bei dem, was gerade zu hören ist: diese Aufnahme spielt "
        "nicht.");
    return;
  }
  IndexAt(*heard, "Indexpunkt beim Gehörten");
}

void MarksPanel::RemoveIndex() {
  std::vector<std::int64_t> at = Indexes(shown_);
  // Needed before the erase below, which must not be given the end iterator.
  if (at.empty()) {
    emit refused("Der gewählte Track hat keinen Indexpunkt.");
    return;
  }
  const std::int64_t cursor = Wave->Cursor();
  // On equal distance the earlier entry of the list goes: with points listed at 1,000 and 2,000
  // and the cursor at 1,500, the one at 1,000.
  at.erase(std::min_element(at.begin(), at.end(), [&](std::int64_t a, std::int64_t b) {
    return std::llabs(a - cursor) < std::llabs(b - cursor);
  }));
  PutIndexes(shown_, std::move(at), "Indexpunkt entfernen");
}

void MarksPanel::IndexMoved(int index, std::int64_t frame) {
  std::vector<std::int64_t> at = Indexes(shown_);
  // The number refers to the points as last drawn, in the order Refresh passed them; one that no
  // longer exists is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= at.size()) return;
  at[static_cast<std::size_t>(index)] = frame;
  PutIndexes(shown_, std::move(at), "Indexpunkt verschieben");
}

void MarksPanel::MarkMoved(int mark, std::int64_t frame) {
  const std::vector<DiscMarks::Piece> pieces = marks_.Recording(shown_);
  // Skips the first piece, which has no mark: dragging mark 1 moves the start of piece 2.
  const auto piece = static_cast<std::size_t>(mark) + 1;
  if (piece >= pieces.size()) return;
  Tried([&] { marks_.Move(pieces[piece].Id, frame); });
  // Runs after a refusal as well, which puts a dragged mark back where the model has it.
  Refresh();
}

void MarksPanel::SearchSilence(const levels::TSilenceOptions& options) {
  const disc::ModelTitle* title = playlist_.Disc().Find(shown_);
  if (!title || searching_) return;
  // A copy, because the search runs on the pool while the model may change here.
  const disc::TitleSource source = title->Choice.Source;
  const std::optional<std::int64_t> length = disc::TitleLengthOf(title->Facts, source);
  if (!length) {
    emit refused("Der Titel ist noch nicht gelesen; seine Länge ist nicht bekannt");
    return;
  }
  searching_ = true;
  SilenceButton->setEnabled(false);
  // The marks go to the title that was searched, even if another one is selected by the time they
  // arrive.
  const disc::TitleId id = shown_;
  RunOnPool(
      pool_, this,
      [source, frames = *length, options] {
        const levels::TTitlePeaks peaks = levels::MeasurePeaks(source.Path, source.First, frames);
        std::vector<std::int64_t> marks;
        if (peaks.State == levels::TLevelsState::Measured)
          marks = levels::SilenceMarks(peaks.Peaks, options);
        // The peaks were measured from the title's start, so the marks are shifted to the file's
        // count: 2,500 in a title that begins at 10,000 becomes 12,500.
        for (std::int64_t& mark : marks) mark += source.First;
        return std::make_pair(marks, peaks.Reason);
      },
      [this, id](const std::pair<std::vector<std::int64_t>, std::string>& found) {
        searching_ = false;
        SilenceButton->setEnabled(true);
        // Tested before the empty list, since a failed reading finds no marks either and would be
        // reported as a lack of silence.
        if (!found.second.empty()) {
          emit refused(PanelText(found.second));
        } else if (found.first.empty()) {
          emit refused("Keine Stille gefunden, die lang und leise genug ist, um dort zu teilen.");
        } else {
          Tried([&] { marks_.Split(id, found.first, "Stille suchen"); });
        }
        Refresh();
      });
}

void MarksPanel::ImportLabels(const std::string& path) {
  const disc::ModelTitle* title = playlist_.Disc().Find(shown_);
  if (!title) return;
  std::vector<disc::Label> labels;
  try {
    labels = disc::ReadLabels(path);
  } catch (const Exception& e) {
    emit refused(PanelText(e.Message()));
    return;
  }
  // Audacity's times count from the recording's start: the file's.
  const disc::TitleSource& source = title->Choice.Source;
  const std::uint32_t rate = Rate();
  const std::int64_t first = source.First;
  // An unknown length makes end equal first, so no label lies inside and the import is refused.
  const std::int64_t end = first + disc::TitleLengthOf(title->Facts, source).value_or(0);
  std::vector<std::int64_t> marks;
  // The labels' texts name the tracks that begin at them.
  std::map<std::int64_t, std::string> names;
  for (const disc::Label& label : labels) {
    const std::int64_t at = FileFramesAt(label.Start, rate);
    // A label exactly at the title's start sets no mark, as a track begins there already, but its
    // text still names that track. For a title starting at 0 with labels at 0 and 48,000, there is
    // one mark and up to two names.
    if (at > first && at < end) marks.push_back(at);
    // When two labels fall on the same frame, emplace keeps the first one's text.
    if (at >= first && at < end && !label.Text.empty()) names.emplace(at, label.Text);
  }
  // Names alone are not enough: a file whose one label sits at the title's start is refused.
  if (marks.empty()) {
    emit refused("Die Markendatei " + PanelText(path) +
                 " hat keine Marke innerhalb des gewählten Titels.");
    return;
  }
  Tried([&] { marks_.Split(shown_, marks, "Audacity-Marken", std::move(names)); });
  Refresh();
}

void MarksPanel::SilenceDialog() {
  if (!shown_) return;
  if (const auto options = AskSilenceOptions(this)) SearchSilence(*options);
}

void MarksPanel::LabelsDialog() {
  if (!shown_) return;
  const QString path = QFileDialog::getOpenFileName(this, "Audacity-Marken", QString(),
                                                    "Audacity-Marken (*.txt);;Alle Dateien (*)");
  if (!path.isEmpty()) ImportLabels(PathBytes(path));
}

}  // namespace sonelka
