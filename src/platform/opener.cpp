/*
 * Checks an address by its scheme and the character after it, then passes it as one argument to a
 * detached xdg-open, so success means only that the program started.
 */
#include "platform/opener.hpp"

#include <string>

#include "platform/process.hpp"

namespace platform {

bool opener_allows(std::string_view url) {
  static constexpr std::string_view kSchemes[] = {"mailto:", "tel:", "http://", "https://"};
  for (auto scheme : kSchemes) {
    if (url.substr(0, scheme.size()) != scheme) continue;
    // Guards the index below: a bare "tel:" has no next character.
    if (url.size() == scheme.size()) return false;
    char c = url[scheme.size()];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return false;
}

Status open_url(std::string_view url) {
  if (!opener_allows(url))
    return LauncherError::other("Not allowed to open url " + std::string(url));
  auto started = spawn_detached({"xdg-open", std::string(url)});
  if (!started) return LauncherError::other("xdg-open: " + started.error().payload());
  return {};
}

}  // namespace platform
