#include "loader/fabric.hpp"

#include "core/fs.hpp"
#include "core/json_fields.hpp"
#include "loader/download.hpp"
#include "versions/rules.hpp"

namespace loader {
namespace {

namespace fs = std::filesystem;

// A library without a url comes from the flavour's default repository; one without a sha1 is
// checked against the published checksum.
struct FabricLib {
  std::string name;
  std::optional<std::string> url;
  std::optional<std::string> sha1;

  static auto json_fields() {
    return json::fields("struct FabricLib", json::req("name", &FabricLib::name),
                        json::opt("url", &FabricLib::url), json::opt("sha1", &FabricLib::sha1));
  }
};
struct FabricArgs {
  // Held as raw JSON, since an entry need not be a text; flatten_string_args makes strings of both
  // lists.
  std::vector<json::Value> game;
  std::vector<json::Value> jvm;

  static auto json_fields() {
    return json::fields("struct FabricArgs",
                        json::def("game", &FabricArgs::game, std::vector<json::Value>{}),
                        json::def("jvm", &FabricArgs::jvm, std::vector<json::Value>{}));
  }
};
struct FabricProfile {
  // Required, but of no fixed type: main_class_of accepts a text or an object.
  json::Value main_class;
  std::vector<FabricLib> libraries;
  std::optional<FabricArgs> arguments;

  static auto json_fields() {
    return json::fields("struct FabricProfile", json::req("mainClass", &FabricProfile::main_class),
                        json::def("libraries", &FabricProfile::libraries, std::vector<FabricLib>{}),
                        json::opt("arguments", &FabricProfile::arguments));
  }
};

// A body that is no JSON array, or a single bad entry, fails the whole list with an Http error,
// the same kind as a failed request.
Result<std::vector<LoaderEntry>> read_list(const Flavour& f, const http::Response& resp) {
  auto v = json::parse(resp.body);
  if (!v || !v->is_array()) return LauncherError::http("error decoding response body");
  std::vector<LoaderEntry> out;
  for (const auto& e : v->arr) {
    LoaderEntry entry;
    const bool fabric = f.name == "fabric";
    json::Record r(e, fabric ? "struct FabricLoaderEntry" : "struct QuiltLoaderEntry",
                   fabric ? 2 : 1);
    r.req("version", entry.version);
    // For Quilt the field keeps its default false, which choose_loader does not look at.
    if (fabric) r.req("stable", entry.stable);
    if (!r.done()) return LauncherError::http("error decoding response body");
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace
}  // namespace loader

namespace loader {

Flavour fabric_flavour(const Endpoints& e) {
  return {"fabric",
          "fabric-version.json",
          "/v2",
          "no stable Fabric loader",
          "net.fabricmc.loader.impl.launch.knot.KnotClient",
          e.fabric_meta,
          e.fabric_maven};
}

Flavour quilt_flavour(const Endpoints& e) {
  return {"quilt",
          "loader-profile.json",
          "/v3",
          "no stable Quilt loader",
          "org.quiltmc.loader.impl.launch.knot.KnotClient",
          e.quilt_meta,
          e.quilt_maven};
}

// The order of the list decides and no versions are compared: for Quilt, 0.20.0-beta.1, 0.19.2,
// 0.19.1 gives 0.19.2. An empty list gives none.
std::optional<std::string> choose_loader(const Flavour& f, const std::vector<LoaderEntry>& list) {
  for (const auto& e : list) {
    bool ok = f.name == "fabric" ? e.stable
                                 : e.version.find("beta") == std::string::npos &&
                                       e.version.find("pre") == std::string::npos;
    if (ok) return e.version;
  }
  return std::nullopt;
}

std::string main_class_of(const Flavour& f, const json::Value& main_class) {
  if (main_class.is_string()) return main_class.s;
  // An object whose client is missing or no text falls through to the default.
  if (main_class.is_object())
    if (const json::Value* client = main_class.find("client"); client && client->is_string())
      return client->s;
  return std::string(f.main_class);
}

Result<LoaderProfile> install_fabric_like(const InstallContext& ctx, const Flavour& f) {
  const std::string name(f.name);
  const fs::path dir = ctx.paths.loader_dir(ctx.mc, name);
  const fs::path cache = dir / f.cache_file;
  // A cache whose library files all exist is used as it is, without a request.
  if (auto cached = read_profile(cache)) {
    bool complete = true;
    for (const auto& [key, path] : cached->library_entries) {
      std::error_code ec;
      if (!fs::exists(path, ec)) complete = false;
    }
    if (complete) {
      ctx.progress(name + "-ready", 1, 1);
      return std::move(cached).value();
    }
  }

  ctx.progress(name + "-meta", 0, 1);
  const std::string base = f.meta + std::string(f.api) + "/versions/loader";
  auto list = TRY(read_list(f, TRY(fetch_document(ctx.client, base))));
  auto version = choose_loader(f, list);
  if (!version) return LauncherError::other(std::string(f.no_loader));
  auto resp = TRY(fetch_document(ctx.client, base + "/" + http::url_encode(ctx.mc.str()) + "/" +
                                                 http::url_encode(*version) + "/profile/json"));
  auto doc = resp.json<FabricProfile>();
  if (!doc) return std::move(doc).error();
  ctx.progress(name + "-meta", 1, 1);

  LoaderProfile profile;
  profile.loader_version = *version;
  profile.main_class = main_class_of(f, doc->main_class);
  // Every address is worked out before the first download starts.
  std::vector<LibraryDownload> downloads;
  for (const auto& lib : doc->libraries) {
    auto loc = TRY(maven_location(lib.name, lib.url, f.default_repo));
    fs::path target = ctx.paths.libraries() / loc.path;
    downloads.push_back({lib.name, loc.url, target, lib.sha1});
    // In the profile's order, so the class path is the same on every run.
    profile.library_entries.emplace_back(versions::install::maven_ga(lib.name), target);
  }
  const std::size_t total = downloads.size();
  TRY_VOID(download_libraries(ctx.client, downloads, [&](std::size_t done) {
    if (fabric_report_due(done, total)) ctx.progress(name + "-libs", done, total);
  }));
  if (doc->arguments) {
    profile.extra_game_args = flatten_string_args(doc->arguments->game);
    profile.extra_jvm_args = flatten_string_args(doc->arguments->jvm);
  }
  // A cache that cannot be written only costs the next launch a new installation.
  (void)write_profile(cache, profile);
  return profile;
}

}  // namespace loader

namespace loader::fabric {
Result<LoaderProfile> install_fabric(const InstallContext& ctx) {
  return install_fabric_like(ctx, fabric_flavour(ctx.endpoints));
}
// Resolves coordinates as the installation does: base is the library's own repository,
// fabric_maven the one used without it.
Result<MavenLocation> maven_coords_to_url(const Endpoints& e, std::string_view coords,
                                          const std::optional<std::string>& base) {
  return maven_location(coords, base, e.fabric_maven);
}
}  // namespace loader::fabric

namespace loader::quilt {
Result<LoaderProfile> install_quilt(const InstallContext& ctx) {
  return install_fabric_like(ctx, quilt_flavour(ctx.endpoints));
}
// Differs from the Fabric one only in the default repository.
Result<MavenLocation> maven_coords_to_url(const Endpoints& e, std::string_view coords,
                                          const std::optional<std::string>& base) {
  return maven_location(coords, base, e.quilt_maven);
}
}  // namespace loader::quilt
