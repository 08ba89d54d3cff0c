/*
 * Converts a loader profile to JSON text on disk and back, and chooses where that text is kept for
 * each loader. write_profile first checks that the paths can be JSON strings, then serializes
 * through to_json. read_profile loads the text and json::from_str hands the parsed value to the
 * Reader specialization for LoaderProfile. The two directions share no key list, so a key renamed
 * or added in to_json needs the same change in that Reader.
 */
#include "loader/profile.hpp"

#include "core/fs.hpp"
#include "core/utf8.hpp"

namespace loader {

json::Out LoaderProfile::to_json() const {
  json::Out o = json::Out::object();
  o["loader_version"] = loader_version;
  o["main_class"] = main_class;
  json::Out libs = json::Out::array();
  for (const auto& [key, path] : library_entries)
    libs.push_back(json::Out::array({key, path.string()}));
  o["library_entries"] = std::move(libs);
  o["extra_game_args"] = extra_game_args;
  o["extra_jvm_args"] = extra_jvm_args;
  // An absent override becomes an explicit null, so a profile has the same six keys with or
  // without one.
  if (client_jar_override)
    o["client_jar_override"] = client_jar_override->string();
  else
    o["client_jar_override"] = nullptr;
  return o;
}

std::optional<std::filesystem::path> profile_cache_path(const Paths& paths, Loader loader,
                                                        std::string_view mc_version) {
  // The suffix keeps loaders of one game version apart: "1.20.1" with Quilt asks for the version
  // directory "1.20.1-quilt".
  std::string mc(mc_version);
  switch (loader) {
    case Loader::Vanilla:
      return std::nullopt;
    case Loader::Fabric:
      return paths.version_dir(mc + "-fabric") / "fabric-version.json";
    case Loader::Quilt:
      return paths.version_dir(mc + "-quilt") / "loader-profile.json";
    case Loader::Forge:
      return paths.version_dir(mc + "-forge") / "loader-profile.json";
    case Loader::NeoForge:
      return paths.version_dir(mc + "-neoforge") / "loader-profile.json";
  }
  return std::nullopt;
}

Status write_profile(const std::filesystem::path& file, const LoaderProfile& profile) {
  // Runs before the parent folder or file is touched, so a refused profile leaves the disk as it
  // was. The error names the key, because the path itself is not valid text.
  auto utf8 = [](const std::filesystem::path& p) { return text::is_valid_utf8(p.native()); };
  for (const auto& [key, path] : profile.library_entries)
    if (!utf8(path)) return LauncherError::json("path is not valid UTF-8: " + key);
  if (profile.client_jar_override && !utf8(*profile.client_jar_override))
    return LauncherError::json("path is not valid UTF-8: client_jar_override");
  TRY_VOID(paths::ensure_parent(file));
  return fsx::write_atomic(file, json::dump_pretty(profile.to_json()));
}

Result<LoaderProfile> read_profile(const std::filesystem::path& file) {
  auto text = TRY(fsx::read_file(file));
  return json::from_str<LoaderProfile>(text);
}

}  // namespace loader

namespace json {

namespace {
struct LibraryEntry {
  std::string key;
  std::string path;
};
}  // namespace

template <>
struct Reader<LibraryEntry> {
  static Result<LibraryEntry> read(const Value& v) {
    if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
    // Exactly two elements are accepted; the length is checked before arr[0] and arr[1] are read.
    if (v.arr.size() != 2)
      return custom("invalid length " + std::to_string(v.arr.size()) +
                    ", expected a tuple of size 2");
    return LibraryEntry{TRY(json::read<std::string>(v.arr[0])),
                        TRY(json::read<std::string>(v.arr[1]))};
  }
};

Result<loader::LoaderProfile> Reader<loader::LoaderProfile>::read(const Value& v) {
  loader::LoaderProfile p;
  std::vector<LibraryEntry> libs;
  std::optional<std::string> override_jar;
  Record r(v, "struct LoaderProfile", 6);
  r.req("loader_version", p.loader_version)
      .req("main_class", p.main_class)
      .req("library_entries", libs)
      .req("extra_game_args", p.extra_game_args)
      .req("extra_jvm_args", p.extra_jvm_args)
      .opt("client_jar_override", override_jar);
  TRY_VOID(r.done());
  // The vector keeps the file's order and any repeated keys, which a map would lose; the order is
  // the class path order.
  for (auto& e : libs) p.library_entries.emplace_back(std::move(e.key), std::move(e.path));
  if (override_jar) p.client_jar_override = std::move(*override_jar);
  return p;
}

}  // namespace json
