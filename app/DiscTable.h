#pragma once
// The disc window's table: one row per track over the playlist's disc
// (app/PlaylistInfo), Nr, Titel, Interpret, Länge, Beginn, Pause davor,
// Lautheit, ISRC and a box for pre-emphasis. Titel and Interpret show what the user wrote, else
// what the tags propose; an edit goes into the disc's model through the undo stack, so that every
// edit can be taken back. Input the disc cannot take is refused: nothing changes and refused() says
// why, in German. Main thread only.
#include <QAbstractTableModel>
#include <QPointer>
#include <unordered_map>

#include "disc/DiscModel.h"
#include "disc/Export.h"

class QUndoStack;

namespace sonelka {

class PlaylistInfo;
class TitleAliases;

class DiscTable : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kNumber,
    kTitle,
    kPerformer,
    kLength,
    kStart,
    kPause,
    kLoudness,
    kIsrc,
    kPreEmphasis,
    kColumns
  };

  // Neither is owned; the playlist's disc must outlive this.
  DiscTable(PlaylistInfo& playlist, QUndoStack& undo, TitleAliases& aliases,
            QObject* parent = nullptr);
  ~DiscTable() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // What the tags propose, by title (from ProposeCdText); the disc's own
  // entry too. Titles without one show only what the user wrote.
  void SetProposal(const std::unordered_map<disc::TitleId, disc::CdTextEntry>& tracks,
                   const disc::CdTextEntry& disc);
  const disc::CdTextEntry& DiscProposal() const { return discProposal_; }
  // The disc's title or performer as shown: chosen, else proposed.
  QString DiscField(bool performer) const;
  // Sets the disc's title or performer through the undo stack.
  void SetDiscField(bool performer, const QString& text);
  // The catalogue number as written (CatalogueOf), through the undo stack;
  // false after refused() said why.
  bool SetCatalogue(const QString& text);

  disc::TitleId IdAt(int row) const;

 signals:
  // An edit was refused; nothing changed.
  void refused(const QString& why);
  // The disc's own choices changed (its CD-TEXT, its pause).
  void discChanged();
  // Titles came or went; the proposal may lack some.
  void titlesChanged();

 private:
  std::int64_t PauseOf(const disc::DiscTitleChoice& choice) const;
  void Heard(const disc::DiscChange& change);
  void LaidOut();
  void Changed(int row, int first, int last);
  QString Shown(const disc::ModelTitle& title, int column) const;
  bool SetText(const disc::ModelTitle& title, int column, const QString& text);
  bool SetPause(const disc::ModelTitle& title, int row, const QString& text);
  bool SetIsrc(const disc::ModelTitle& title, const QString& text);
  // Pushes an edit of one title's choice; it does nothing when the title
  // has left the disc meanwhile.
  void PushChoice(const QString& what, disc::TitleId id, disc::DiscTitleChoice before,
                  disc::DiscTitleChoice after);

  PlaylistInfo& playlist_;
  QUndoStack& undo_;
  TitleAliases& aliases_;
  int listenKey_ = 0;
  std::unordered_map<disc::TitleId, disc::CdTextEntry> proposal_;
  disc::CdTextEntry discProposal_;
};

// Puts a title's choices back as they were, all at once (for undo); nothing
// for a title no longer on the disc.
void ApplyChoice(disc::DiscModel& model, disc::TitleId id, const disc::DiscTitleChoice& choice);

}  // namespace sonelka
