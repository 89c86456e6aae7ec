#include "levels/ListTally.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "levels/Texts.h"

namespace levels {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Far beyond the rounding of a difference of two loudnesses, far below a
// tenth: a range widened by it misses no title at its edge.
constexpr double kSlack = 1e-6;
// Half tenths crossed by a median's move, each a search; more than a list
// of real loudnesses (-70 to +3 LUFS) can span, so more means odd values,
// and every marked title is looked at instead.
constexpr int kMostSteps = 2000;

bool Counted(const TTitleLevels& title) {
  return title.State == TLevelsState::Measured && std::isfinite(title.IntegratedLufs);
}

}  // namespace

void TListTally::Add(Id id, const TTitleLevels& title) {
  Remove(id);
  if (title.State == TLevelsState::Cancelled) return;
  where_[id] = titles_.size();
  titles_.push_back(title);
  ids_.push_back(id);
  if (Counted(title)) Insert({title.IntegratedLufs, id});
  discStale_ = true;
  added_.push_back(id);
}

void TListTally::Remove(Id id) {
  const auto found = where_.find(id);
  if (found == where_.end()) return;
  const std::size_t index = found->second;
  where_.erase(found);
  if (Counted(titles_[index])) Erase({titles_[index].IntegratedLufs, id});
  // The last title takes the place of the one that goes.
  if (index + 1 != titles_.size()) {
    titles_[index] = std::move(titles_.back());
    ids_[index] = ids_.back();
    where_[ids_[index]] = index;
  }
  titles_.pop_back();
  ids_.pop_back();
  discStale_ = true;
}

const TDiscLevels& TListTally::Disc() {
  if (discStale_) {
    disc_ = MeasureDisc(titles_);
    discStale_ = false;
  }
  return disc_;
}

double TListTally::MedianLufs() const {
  if (low_.empty()) return kMinusInfinity;
  if (low_.size() > high_.size()) return low_.rbegin()->first;
  return (low_.rbegin()->first + high_.begin()->first) / 2;
}

TLevelMark TListTally::MarkOf(Id id) const {
  TDiscLevels disc;
  disc.MedianLufs = MedianLufs();
  return levels::MarkOf(titles_[where_.at(id)], disc);
}

std::vector<TListTally::Id> TListTally::TakeRemarks() {
  std::vector<Id> ids = std::move(added_);
  added_.clear();
  const double was = remarkedMedian_;
  const double now = MedianLufs();
  remarkedMedian_ = now;
  if (was != now) {
    if (std::isfinite(was) && std::isfinite(now) && DecimalText(was) == DecimalText(now)) {
      Moved(was, now, ids);
    } else {
      MarkedUnder(was, ids);
      MarkedUnder(now, ids);
    }
  }
  looked_ = ids.size();
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // Added and gone again since the last call.
  std::erase_if(ids, [this](Id id) { return !Contains(id); });
  return ids;
}

void TListTally::Insert(const Key& key) {
  if (low_.empty() || key < *low_.rbegin()) {
    low_.insert(key);
  } else {
    high_.insert(key);
  }
  Balance();
}

void TListTally::Erase(const Key& key) {
  if (low_.erase(key) == 0) high_.erase(key);
  Balance();
}

void TListTally::Balance() {
  while (low_.size() > high_.size() + 1) high_.insert(low_.extract(std::prev(low_.end())));
  while (high_.size() > low_.size()) low_.insert(high_.extract(high_.begin()));
}

void TListTally::Between(double low, double high, std::vector<Id>& out) const {
  for (const std::set<Key>* half : {&low_, &high_}) {
    for (auto it = half->lower_bound({low, 0}); it != half->end() && it->first <= high; ++it) {
      out.push_back(it->second);
    }
  }
}

void TListTally::MarkedUnder(double median, std::vector<Id>& out) const {
  if (!std::isfinite(median)) return;  // nothing is marked for its loudness
  Between(-kInfinity, median - kMarkDistanceLu + kSlack, out);
  Between(median + kMarkDistanceLu - kSlack, kInfinity, out);
}

// Both finite and of the same tenth: the titles whose mark comes or goes,
// and those whose distance to the median rounds to another tenth.
void TListTally::Moved(double from, double to, std::vector<Id>& out) const {
  const double low = std::min(from, to);
  const double high = std::max(from, to);
  Between(low + kMarkDistanceLu - kSlack, high + kMarkDistanceLu + kSlack, out);
  Between(low - kMarkDistanceLu - kSlack, high - kMarkDistanceLu + kSlack, out);
  const double quietest = low_.begin()->first;
  const double loudest = high_.empty() ? low_.rbegin()->first : high_.rbegin()->first;
  if ((loudest - quietest) * 10 > kMostSteps) {
    MarkedUnder(from, out);
    MarkedUnder(to, out);
    return;
  }
  // A marked distance is above kMarkDistanceLu: its tenths start there.
  const int first = static_cast<int>(kMarkDistanceLu * 10);
  for (int tenths = first;; ++tenths) {
    const double step = (tenths + 0.5) / 10;
    const bool louder = low + step - kSlack <= loudest;
    const bool quieter = high - step + kSlack >= quietest;
    if (!louder && !quieter) break;
    if (louder) Between(low + step - kSlack, high + step + kSlack, out);
    if (quieter) Between(low - step - kSlack, high - step + kSlack, out);
  }
}

}  // namespace levels
