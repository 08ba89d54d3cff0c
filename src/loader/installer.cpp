// The installer-driven installation of Forge and NeoForge: the installer jar (checked against the
// repository's published checksum, since its processors are run), its two documents, the
// libraries, the maven/ payload, the data values, the client processors, and the profile.
#include <thread>

#include "core/fs.hpp"
#include "core/sha1.hpp"
#include "core/text.hpp"
#include "loader/download.hpp"
#include "loader/maven.hpp"
#include "loader/modded.hpp"
#include "loader/processor.hpp"
#include "loader/zip.hpp"
#include "platform/runtime.hpp"
#include "versions/rules.hpp"

namespace loader::modded {
namespace {

namespace fs = std::filesystem;

struct Documents {
  InstallerVersion version;
  InstallProfile profile;
};

LauncherError bad_path(std::string_view what) {
  return LauncherError::other("bad installer path: " + std::string(what));
}

// The installer's body, held in memory (at most `limit` bytes, also when more is announced). A
// failure to send, a status from 400 to 599 (its page is not read), a body cut off or too large:
// LauncherError::Http.
Result<std::string> fetch_installer_body(http::Client& client, const std::string& url,
                                         std::uint64_t limit) {
  std::string body;
  long status = 0;
  bool too_large = false;
  auto done = client.stream(
      {"GET", url, {}, {}},
      [&](long code, const http::Headers& headers) {
        status = code;
        if (code >= 400 && code <= 599) return false;
        too_large = http::announced_length(headers).value_or(0) > limit;
        return !too_large;
      },
      [&](std::string_view chunk) {
        if (body.size() + chunk.size() > limit) {
          too_large = true;
          return false;
        }
        body.append(chunk);
        return true;
      });
  if (too_large) return LauncherError::http("installer too large: " + url);
  http::Response resp;
  resp.url = url;
  resp.status = status;
  TRY_VOID(resp.error_for_status());
  resp.status = TRY(std::move(done));
  TRY_VOID(resp.error_for_status());
  return body;
}

// installer.jar, fetched unless the stored one matches the published checksum. Without a stored
// one, the checksum and the body are fetched at the same time. A checksum that cannot be fetched
// is an HTTP error; one that is no SHA-1 matches nothing, so the download fails as a mismatch.
Status fetch_installer(const InstallContext& ctx, const std::string& url, const fs::path& inst,
                       const std::string& stage) {
  std::error_code ec;
  const bool stored = fs::exists(inst, ec);
  std::optional<Result<std::string>> expected;
  std::thread checksum;
  if (stored) {
    expected.emplace(published_checksum(ctx.client, url));
    if (!*expected) return std::move(*expected).error();
    if (auto digest = sha1_file_hex(inst); digest && *digest == **expected) return {};
  } else {
    checksum = std::thread([&] { expected.emplace(published_checksum(ctx.client, url)); });
  }
  ctx.progress(stage, 0, 1);
  auto body = fetch_installer_body(ctx.client, url, ctx.installer_limit);
  if (checksum.joinable()) checksum.join();
  if (!*expected) return std::move(*expected).error();
  if (!body) return std::move(body).error();
  if (sha1_hex(*body) != **expected) return LauncherError::hash_mismatch(inst.string());
  TRY_VOID(fsx::write_atomic(inst, *body));
  ctx.progress(stage, 1, 1);
  return {};
}

// One document of the installer, read as its record T. A document that is no object (an array
// too) has none of the keys read.
template <class T>
Result<T> read_zip_json(const zip::Archive& archive, const std::string& name) {
  auto text = TRY(archive.read(name));
  if (!text) return LauncherError::other("installer missing " + name);
  const json::Value doc = TRY(json::parse(*text));
  if (!doc.is_object()) return T{};
  return json::read<T>(doc);
}

Result<Documents> read_installer_manifests(const fs::path& inst) {
  auto archive = TRY(zip::Archive::open_file(inst));
  Documents d;
  d.version = TRY(read_zip_json<InstallerVersion>(archive, "version.json"));
  d.profile = TRY(read_zip_json<InstallProfile>(archive, "install_profile.json"));
  return d;
}

// The entries of one document's `libraries` that make a LibSpec.
std::vector<LibSpec> library_specs(const LibraryList& libraries) {
  std::vector<LibSpec> out;
  if (libraries)
    for (const auto& entry : *libraries)
      if (entry)
        if (auto spec = LibSpec::from_value(*entry)) out.push_back(std::move(*spec));
  return out;
}

// The libraries of both documents: the install profile's for the processors, then the version's,
// which alone make the game's class path.
struct Libraries {
  std::vector<LibSpec> all;
  std::vector<LibSpec> game;
};

Libraries installer_libraries(const Documents& docs) {
  Libraries libs{library_specs(docs.profile.libraries), library_specs(docs.version.libraries)};
  libs.all.insert(libs.all.end(), libs.game.begin(), libs.game.end());
  return libs;
}

// Every library with an address at once; the others come from the payload. ("<kind>-libs",
// done, all) after every 4th finished library and the last, those without an address first.
Status download_installer_libraries(const InstallContext& ctx, const std::vector<LibSpec>& specs,
                                    const std::string& stage) {
  std::vector<LibraryDownload> downloads;
  for (const auto& s : specs)
    if (s.url) downloads.push_back({s.name, *s.url, ctx.paths.libraries() / s.path, s.sha1});
  const std::size_t n = specs.size();
  std::size_t done = 0;
  auto report = [&] {
    ++done;
    if (done % 4 == 0 || done == n) ctx.progress(stage, done, n);
  };
  for (std::size_t i = downloads.size(); i < n; ++i) report();
  return download_libraries(ctx.client, downloads, [&](std::size_t) { report(); });
}

// The maven/ entries into <root>/libraries; files already there stay, and an entry whose path is
// not plain relative is skipped.
Status extract_installer_payload(const fs::path& inst, const fs::path& libraries,
                                 std::uint64_t max_entry) {
  auto archive = TRY(zip::Archive::open_file(inst));
  return archive.for_each(
      [&](const std::string& name, const zip::Archive::WriteTo& write_to) {
        if (name.rfind("maven/", 0) != 0 || name.size() <= 6) return Status{};
        auto rest = safe::RelPath::parse(name.substr(6));
        if (!rest) return Status{};
        std::error_code ec;
        fs::path target = libraries / *rest;
        if (fs::exists(target, ec)) return Status{};
        return write_to(target);
      },
      max_entry);
}

// The game jar, copied for the processors, when it is there.
Status copy_game_jar(const InstallContext& ctx, const fs::path& dir) {
  const fs::path game_jar = ctx.paths.version_dir(ctx.mc) / (ctx.mc.str() + ".jar");
  std::error_code ec;
  if (!fs::exists(game_jar, ec)) return {};
  fs::copy_file(game_jar, dir / "client.jar", fs::copy_options::overwrite_existing, ec);
  if (ec) return fsx::io_error(ec);
  return {};
}

// The client values of the profile's data in byte order of their names, then the built-in ones.
Result<DataMap> data_map(const InstallContext& ctx, const InstallProfile& profile,
                         const fs::path& inst, const fs::path& dir) {
  const fs::path& root = ctx.paths.root();
  DataMap data;
  if (profile.data)
    for (const auto& [key, entry] : *profile.data) {
      const std::string raw = entry && entry->client ? *entry->client : "";
      data[key] = TRY(resolve_data_value(raw, inst, dir, root, ctx.unpack_limit));
    }
  // The game jar itself, not its copy in client.jar.
  data["MINECRAFT_JAR"] = ctx.paths.version_dir(ctx.mc) / (ctx.mc.str() + ".jar");
  data["SIDE"] = "client";
  data["MINECRAFT_VERSION"] = ctx.mc.str();
  data["ROOT"] = root.string();
  data["INSTALLER"] = inst.string();
  data["LIBRARY_DIR"] = (root / "libraries").string();
  return data;
}

// The processors that run on the client, one after another; ("<kind>-processors", position,
// count) after each one that ran, its position counting the skipped ones too.
Status run_client_processors(const InstallContext& ctx, const InstallProfile& profile,
                             const DataMap& data, const std::string& stage) {
  if (!profile.processors) return {};
  const Processor none;  // an entry that does not read: it runs, and fails for its missing jar
  const std::size_t count = profile.processors->size();
  for (std::size_t p = 1; p <= count; ++p) {
    const json::Loose<Processor>& entry = (*profile.processors)[p - 1];
    const Processor& processor = entry ? *entry : none;
    if (!runs_on_client(processor)) continue;
    TRY_VOID(run_processor(ctx.java, ctx.paths.root(), processor, data, ctx.processor_limit));
    ctx.progress(stage, p, count);
  }
  return {};
}

// The profile, from the version document and its libraries.
LoaderProfile build_profile(const InstallContext& ctx, const std::string& loader_version,
                            const InstallerVersion& version, const std::vector<LibSpec>& game,
                            const fs::path& dir) {
  LoaderProfile profile;
  profile.loader_version = loader_version;
  profile.main_class = version.main_class.value_or("net.minecraft.client.main.Main");
  for (const auto& s : game)
    profile.library_entries.emplace_back(versions::install::maven_ga(s.name),
                                         ctx.paths.libraries() / s.path);
  if (version.arguments) {
    // The game's arguments stay as they are; only the JVM's have their tokens replaced.
    profile.extra_game_args = texts(version.arguments->game);
    for (const auto& a : texts(version.arguments->jvm))
      profile.extra_jvm_args.push_back(substitute_jvm_arg(a, ctx.paths.root(), ctx.mc.str(), game));
  } else if (version.minecraft_arguments) {
    profile.extra_game_args = text::split_white_space(*version.minecraft_arguments);
  }
  std::error_code ec;
  if (fs::exists(dir / "client-patched.jar", ec))
    profile.client_jar_override = dir / "client-patched.jar";
  return profile;
}

}  // namespace

Result<std::string> resolve_data_value(const std::string& raw, const fs::path& inst,
                                       const fs::path& dir, const fs::path& root,
                                       std::uint64_t max_entry) {
  if (raw.empty()) return std::string();
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
    return raw.substr(1, raw.size() - 2);
  if (raw.front() == '/') {
    const auto rest = TRY(safe::RelPath::parse(
        raw.substr(raw.find_first_not_of('/') == std::string::npos ? raw.size()
                                                                   : raw.find_first_not_of('/')),
        [&](std::string) { return bad_path(raw); }));
    std::string flat = rest.str();
    for (char& c : flat)
      if (c == '/') c = '_';
    fs::path file = dir / flat;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      auto found = TRY(installer_step("data extract", [&]() -> Result<bool> {
        auto archive = TRY(zip::Archive::open_file(inst));
        return archive.extract(rest.str(), file, max_entry);
      }));
      if (!found) return LauncherError::other("installer file " + rest.str() + " missing");
    }
    return file.string();
  }
  if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']')
    return TRY(library_file(root / "libraries", raw.substr(1, raw.size() - 2))).string();
  return raw;
}

Result<LoaderProfile> install_via_installer(const InstallContext& ctx,
                                            const std::string& loader_version,
                                            const std::string& installer_url, const fs::path& dir,
                                            std::string_view kind) {
  const std::string k(kind);
  {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fsx::io_error(ec);
  }
  // The installer is verified before anything of it is used.
  const fs::path inst = dir / "installer.jar";
  TRY_VOID(fetch_installer(ctx, installer_url, inst, k + "-installer"));
  const Documents docs =
      TRY(installer_step("installer extract", [&] { return read_installer_manifests(inst); }));
  const Libraries libs = installer_libraries(docs);
  TRY_VOID(download_installer_libraries(ctx, libs.all, k + "-libs"));
  TRY_VOID(installer_step("installer payload", [&] {
    return extract_installer_payload(inst, ctx.paths.libraries(), ctx.unpack_limit);
  }));
  TRY_VOID(copy_game_jar(ctx, dir));
  const DataMap data = TRY(data_map(ctx, docs.profile, inst, dir));
  TRY_VOID(run_client_processors(ctx, docs.profile, data, k + "-processors"));
  LoaderProfile profile = build_profile(ctx, loader_version, docs.version, libs.game, dir);
  // The cache, last: a failed installation never leaves one.
  (void)write_profile(dir / "loader-profile.json", profile);
  return profile;
}

}  // namespace loader::modded
