#pragma once
// What each playlist and transport handler leaves enabled, as one table
// that the handler-by-handler test and the random soak both check against.
#include <array>
#include <stdexcept>

namespace enabled_states {

// How a control stands after a handler.
enum Rule {
  Off,
  On,
  Same,         // as before the handler
  CountAbove0,  // the playlist count after the handler
  CountAbove1,
  IfOnCountAbove1,  // stays off; if on, on while the count is above 1
  Opened,           // on exactly while a title is open
};

// Which row of the table applies, told by the state before the handler.
enum class Row {
  AddNothingSelected,
  AddWhilePlaying,
  AddOtherwise,
  DelNothingSelected,
  DelSomeLeft,
  DelNoneLeft,
  DelAll,
  Start,
  Pause,
  Stop,
  Next,
  Volume,
  TitleEnd,
};

struct TableRow {
  Row row;
  const char* what;
  // Start, Pause, Stop, Weiter, Del, DelAll, VolumeBar
  std::array<Rule, 7> rules;
};

// clang-format off
inline const TableRow kTable[] = {
    //                                                        Start        Pause        Stop         Weiter           Del   DelAll VolumeBar
    {Row::AddNothingSelected, "Add, no file selected",       {Same,        Same,        Same,        Same,            Same, Same, Same}},
    {Row::AddWhilePlaying,    "Add, while playing",          {Off,         On,          On,          CountAbove1,     On,   On,   Same}},
    {Row::AddOtherwise,       "Add, otherwise",              {On,          Off,         Off,         CountAbove1,     On,   On,   Same}},
    {Row::DelNothingSelected, "Del, no valid selection",     {Same,        Same,        Same,        Same,            Same, Same, Same}},
    {Row::DelSomeLeft,        "Del, playlist not empty",     {Same,        Same,        Same,        IfOnCountAbove1, Same, Same, Same}},
    {Row::DelNoneLeft,        "Del, playlist empty",         {Off,         Off,         Off,         Off,             Off,  Off,  Off}},
    {Row::DelAll,             "Del All",                     {Off,         Off,         Off,         Off,             Off,  Off,  Off}},
    {Row::Start,              "Start",                       {Off,         On,          On,          CountAbove1,     Same, Same, Opened}},
    {Row::Pause,              "Pause",                       {CountAbove0, Off,         Off,         Off,             Same, Same, Same}},
    {Row::Stop,               "Stop",                        {CountAbove0, Off,         Off,         Off,             Same, Same, Same}},
    // Next on a title that does not play starts the next one at once.
    {Row::Next,               "Next",                        {Off,         CountAbove0, CountAbove0, CountAbove1,     Same, Same, Opened}},
    {Row::Volume,             "volume",                      {Same,        Same,        Same,        Same,            Same, Same, Same}},
    {Row::TitleEnd,           "title end",                   {Same,        Same,        Same,        Same,            Same, Same, Opened}},
};
// clang-format on

inline const TableRow& RowOf(Row row) {
  for (const TableRow& r : kTable) {
    if (r.row == row) return r;
  }
  throw std::logic_error("row missing from the table");
}

inline bool Expected(Rule rule, bool before, int count, bool open) {
  switch (rule) {
    case Off:
      return false;
    case On:
      return true;
    case Same:
      return before;
    case CountAbove0:
      return count > 0;
    case CountAbove1:
      return count > 1;
    case IfOnCountAbove1:
      return before && count > 1;
    case Opened:
      return open;
  }
  return before;
}

}  // namespace enabled_states
