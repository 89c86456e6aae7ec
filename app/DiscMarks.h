#pragma once
// Marks on a recording: where one track of a recording ends and the next
// begins, as the disc's model keeps them (titles that are adjacent ranges
// of one file). Splits, moves and removals go through the playlist (its
// rows follow, app/PlaylistInfo) and onto the disc window's undo stack.
// Positions are frames of the file at its own rate. Each operation either
// is made whole or refused with disc::Refused's German message, and
// nothing changes then. Main thread only.
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "disc/DiscModel.h"

class QUndoStack;

namespace sonelka {

class PlaylistInfo;
class TitleAliases;

class DiscMarks {
 public:
  DiscMarks(PlaylistInfo& playlist, QUndoStack& undo, TitleAliases& aliases)
      : playlist_(playlist), undo_(undo), aliases_(aliases) {}

  struct Piece {
    disc::TitleId Id = 0;
    std::int64_t First = 0;   // in the file
    std::int64_t Frames = 0;  // 0: not known yet
  };
  // The run of adjacent pieces of one file that title id is part of, in
  // order (title id alone when it is split nowhere).
  std::vector<Piece> Recording(disc::TitleId id) const;

  // Splits the recording of title id at each file position given (each
  // must lie inside one of its pieces). Refused as a whole. A piece of it
  // that begins at a position `names` holds, and has no CD-TEXT title yet,
  // is given that title.
  void Split(disc::TitleId id, std::vector<std::int64_t> at, const QString& what,
             std::map<std::int64_t, std::string> names = {});
  // The mark that begins title id now lies at the file's frame `at`.
  void Move(disc::TitleId id, std::int64_t at);
  // The mark that begins title id goes: it is joined to the piece before.
  void Remove(disc::TitleId id);
  // Title id's index points (INDEX 02 on) become these, frames of the file.
  void SetIndexes(disc::TitleId id, std::vector<std::int64_t> at, const QString& what);
  // The disc's first track begins (INDEX 01) at the file's frame `at` of
  // title id, which must be the first title: what lies before is a hidden
  // track in its pregap. At the title's own first frame there is none.
  void SetHiddenTrack(disc::TitleId id, std::int64_t at);

 private:
  PlaylistInfo& playlist_;
  QUndoStack& undo_;
  TitleAliases& aliases_;
};

}  // namespace sonelka
