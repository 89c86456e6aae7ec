#pragma once
// The levels of a list kept up to date title by title, as measurements come
// back and titles go: what MeasureDisc says of the whole list, and which
// titles' marks may have changed meanwhile. A title's coming or going costs
// O(log n) and a look at the titles whose mark can change with it, not a
// pass over the list, so that the window's work for each measurement of a
// list of 100,000 titles stays about as small as for ten. One thread at a
// time.
//
// A mark depends on the list only through its median: a title is marked
// for its loudness when it lies more than kMarkDistanceLu from the median,
// and its text names the distance and the median to a tenth. When the
// median moves from m0 to m1 within one tenth, only the titles near
// m ± kMarkDistanceLu and those whose distance crosses a half tenth can
// read differently:
//
//     quieter               not marked              louder
//   ----|--|--|--|----[m-3 ...... m ...... m+3]----|--|--|--|---- loudness
//       ^ distance k.5 tenths from m0..m1: each a small range, found by
//         a search in the titles sorted by loudness
//
// A median whose tenth changes changes every loudness-marked title's text.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "levels/Disc.h"

namespace levels {

class TListTally {
 public:
  using Id = std::uint64_t;

  // A title's levels; an id given again replaces what it had. A cancelled
  // title counts for nothing, as in MeasureDisc.
  void Add(Id id, const TTitleLevels& title);
  void Remove(Id id);
  bool Contains(Id id) const { return where_.contains(id); }

  // MeasureDisc over the titles. Its integrated loudness is taken over
  // every title's history: the first call after a change makes a pass over
  // the list, later ones return what it found.
  const TDiscLevels& Disc();
  // The median of TDiscLevels, always at hand.
  double MedianLufs() const;
  // MarkOf the title against the list; the id must be known.
  TLevelMark MarkOf(Id id) const;

  // The titles, each once, whose mark's reasons or MarkText may differ
  // from what they were at the last call; titles added since are among them.
  std::vector<Id> TakeRemarks();
  // Titles TakeRemarks looked at in its last call (tests count them).
  std::size_t LastLooked() const { return looked_; }

 private:
  using Key = std::pair<double, Id>;  // loudness, then id: every key differs

  void Insert(const Key& key);
  void Erase(const Key& key);
  void Balance();
  // Adds to `out` the ids whose loudness lies in [low, high].
  void Between(double low, double high, std::vector<Id>& out) const;
  void MarkedUnder(double median, std::vector<Id>& out) const;
  void Moved(double from, double to, std::vector<Id>& out) const;

  std::vector<TTitleLevels> titles_;           // in no order
  std::vector<Id> ids_;                        // of titles_, index by index
  std::unordered_map<Id, std::size_t> where_;  // index into titles_
  // The finite loudnesses, split at the median: every key of low_ is below
  // every key of high_, and low_ holds as many or one more.
  std::set<Key> low_;
  std::set<Key> high_;
  TDiscLevels disc_;
  bool discStale_ = false;
  std::vector<Id> added_;                   // since the last TakeRemarks
  double remarkedMedian_ = kMinusInfinity;  // at the last TakeRemarks
  std::size_t looked_ = 0;
};

}  // namespace levels
