/*
 * Turns colon-separated library coordinates into relative paths and download addresses.
 * maven_location builds a ".jar" path and its address together, while maven_coords_to_path also
 * takes an extension and leaves the path unchecked. library_file adds that check through
 * safe::RelPath before it joins the path to a directory.
 */
#include "loader/maven.hpp"

namespace loader {
namespace {

// Yields one part more than there are separators, empty parts included: "a::b" gives "a", "" and
// "b", and an empty text gives one empty part. The views point into `s`, whose text must outlive
// them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::string group_path(std::string_view group) {
  std::string g(group);
  for (char& c : g)
    if (c == '.') c = '/';
  return g;
}

LauncherError bad_coords(std::string_view coords) {
  return LauncherError::other("bad maven coords: " + std::string(coords));
}

}  // namespace

Result<MavenLocation> maven_location(std::string_view coords,
                                     const std::optional<std::string>& base,
                                     std::string_view default_repo) {
  auto parts = split(coords, ':');
  // This tests the number of parts, not their content; an empty artifact, as in "g::1", is refused
  // by RelPath::parse because of the empty path component.
  if (parts.size() < 3) return bad_coords(coords);
  std::string file = std::string(parts[1]) + "-" + std::string(parts[2]);
  if (parts.size() > 3) file += "-" + std::string(parts[3]);
  file += ".jar";
  auto path = TRY(safe::RelPath::parse(
      group_path(parts[0]) + "/" + std::string(parts[1]) + "/" + std::string(parts[2]) + "/" + file,
      [&](std::string) { return bad_coords(coords); }));
  std::string root = base ? *base : std::string(default_repo);
  while (!root.empty() && root.back() == '/') root.pop_back();
  std::string url = root + "/" + path.str();
  return MavenLocation{std::move(path), std::move(url)};
}

std::vector<std::string> flatten_string_args(const std::vector<json::Value>& items) {
  std::vector<std::string> out;
  for (const auto& v : items)
    if (v.is_string()) out.push_back(v.s);
  return out;
}

}  // namespace loader

namespace loader::modded {

std::string maven_coords_to_path(std::string_view coords) {
  std::string_view main = coords;
  std::optional<std::string_view> at_ext;
  // The '@' suffix is cut off before the split, so that it does not end up in the version or
  // classifier.
  if (auto at = coords.rfind('@'); at != std::string_view::npos) {
    at_ext = coords.substr(at + 1);
    main = coords.substr(0, at);
  }
  auto parts = split(main, ':');
  if (parts.size() < 3) return std::string(coords);
  // The '@' extension wins over the fifth part: "g:a:1:c:zip@txt" gives "g/a/1/a-1-c.txt", and
  // without "@txt" the name ends in ".zip".
  std::string ext = at_ext             ? std::string(*at_ext)
                    : parts.size() > 4 ? std::string(parts[4])
                                       : "jar";
  std::string out = group_path(parts[0]) + "/" + std::string(parts[1]) + "/" +
                    std::string(parts[2]) + "/" + std::string(parts[1]) + "-" +
                    std::string(parts[2]);
  if (parts.size() > 3) out += "-" + std::string(parts[3]);
  return out + "." + ext;
}

Result<std::filesystem::path> library_file(const std::filesystem::path& libraries,
                                           std::string_view coords) {
  auto path = TRY(safe::RelPath::parse(maven_coords_to_path(coords),
                                       [&](std::string) { return bad_coords(coords); }));
  return libraries / path;
}

}  // namespace loader::modded
