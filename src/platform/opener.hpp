#pragma once
// Opening an address outside the launcher with the desktop's default handler.
#include <string_view>

#include "core/result.hpp"

namespace platform {

// True for addresses the launcher hands to the desktop: they begin with "mailto:", "tel:",
// "http://" or "https://", and a letter, digit or underscore follows the scheme.
bool opener_allows(std::string_view url);

// Starts `xdg-open <url>` (no shell; the child is reaped in the background). An address that
// opener_allows refuses fails with "Not allowed to open url {url}".
Status open_url(std::string_view url);

}  // namespace platform
