#pragma once
// How a project's values are written in a line and read back: every byte
// that a line cannot carry, or an editor might change (line breaks, control
// characters, bytes that are no UTF-8, a space at either end), as a
// backslash escape; the same bytes come back.
#include <optional>
#include <string>
#include <string_view>

#include "disc/Disc.h"

namespace disc::detail {

constexpr const char* kProjectHeader = "Sonelka-Projekt";

// The CD-TEXT fields' keys: as they stand for a title, after "disc-" for
// the disc.
struct CdTextKey {
  const char* name;
  std::string CdTextFields::*field;
};
inline constexpr CdTextKey kCdTextKeys[] = {
    {"title", &CdTextFields::Title},           {"performer", &CdTextFields::Performer},
    {"songwriter", &CdTextFields::Songwriter}, {"composer", &CdTextFields::Composer},
    {"arranger", &CdTextFields::Arranger},     {"message", &CdTextFields::Message},
};

std::string EscapedValue(std::string_view bytes);
// nullopt for an escape that is none of those EscapedValue writes.
std::optional<std::string> UnescapedValue(std::string_view text);

}  // namespace disc::detail
