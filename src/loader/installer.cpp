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
  json::Value version;
  json::Value profile;
};

const json::Value* member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}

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

Result<json::Value> read_zip_json(const zip::Archive& archive, const std::string& name) {
  auto text = TRY(archive.read(name));
  if (!text) return LauncherError::other("installer missing " + name);
  return json::parse(*text);
}

Result<Documents> read_installer_manifests(const fs::path& inst) {
  auto archive = TRY(zip::Archive::open_file(inst));
  Documents d;
  d.version = TRY(read_zip_json(archive, "version.json"));
  d.profile = TRY(read_zip_json(archive, "install_profile.json"));
  return d;
}

// The libraries of one document's `libraries`, those that make a LibSpec.
std::vector<LibSpec> library_specs(const json::Value& doc) {
  std::vector<LibSpec> out;
  if (const json::Value* libs = member(doc, "libraries"); libs && libs->is_array())
    for (const auto& e : libs->arr)
      if (auto spec = LibSpec::from_value(e)) out.push_back(std::move(*spec));
  return out;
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

Result<DataMap> data_map(const InstallContext& ctx, const json::Value& profile,
                         const fs::path& inst, const fs::path& dir) {
  const fs::path& root = ctx.paths.root();
  DataMap data;
  std::map<std::string, std::string> raw;  // byte order of the names
  if (const json::Value* d = member(profile, "data"); d && d->is_object())
    for (const auto& [key, v] : d->obj) {
      const json::Value* client = member(v, "client");
      raw.emplace(key, client && client->is_string() ? client->s : "");
    }
  for (const auto& [key, value] : raw)
    data[key] = TRY(resolve_data_value(value, inst, dir, root, ctx.unpack_limit));
  data["MINECRAFT_JAR"] = ctx.paths.version_dir(ctx.mc) / (ctx.mc.str() + ".jar");
  data["SIDE"] = "client";
  data["MINECRAFT_VERSION"] = ctx.mc.str();
  data["ROOT"] = root.string();
  data["INSTALLER"] = inst.string();
  data["LIBRARY_DIR"] = (root / "libraries").string();
  return data;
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
  const fs::path& root = ctx.paths.root();
  const fs::path libraries = ctx.paths.libraries();
  // 1. The loader directory.
  {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fsx::io_error(ec);
  }
  // 2. The installer, verified before anything of it is used.
  const fs::path inst = dir / "installer.jar";
  TRY_VOID(fetch_installer(ctx, installer_url, inst, k + "-installer"));
  // 3. Its two documents.
  auto docs =
      TRY(installer_step("installer extract", [&] { return read_installer_manifests(inst); }));
  // 4. The libraries of both documents: the install profile's for the processors, then the
  // version's, which alone make the game's class path.
  const std::vector<LibSpec> game_specs = library_specs(docs.version);
  std::vector<LibSpec> specs = library_specs(docs.profile);
  specs.insert(specs.end(), game_specs.begin(), game_specs.end());
  // 5. Every library with an address at once; the others come from the payload.
  std::vector<LibraryDownload> downloads;
  for (const auto& s : specs)
    if (s.url) downloads.push_back({s.name, *s.url, libraries / s.path, s.sha1});
  const std::size_t n = specs.size();
  std::size_t done = 0;
  auto report = [&] {
    ++done;
    if (done % 4 == 0 || done == n) ctx.progress(k + "-libs", done, n);
  };
  for (std::size_t i = downloads.size(); i < n; ++i) report();
  TRY_VOID(download_libraries(ctx.client, downloads, [&](std::size_t) { report(); }));
  // 6. The payload.
  TRY_VOID(installer_step("installer payload", [&] {
    return extract_installer_payload(inst, libraries, ctx.unpack_limit);
  }));
  // 7. The game jar, copied for the processors.
  {
    const fs::path game_jar = ctx.paths.version_dir(ctx.mc) / (ctx.mc.str() + ".jar");
    std::error_code ec;
    if (fs::exists(game_jar, ec)) {
      fs::copy_file(game_jar, dir / "client.jar", fs::copy_options::overwrite_existing, ec);
      if (ec) return fsx::io_error(ec);
    }
  }
  // 8. The data values.
  const DataMap data = TRY(data_map(ctx, docs.profile, inst, dir));
  // 9. The client processors, one after another.
  if (const json::Value* list = member(docs.profile, "processors"); list && list->is_array()) {
    const std::size_t count = list->arr.size();
    for (std::size_t p = 1; p <= count; ++p) {
      const json::Value& entry = list->arr[p - 1];
      if (!runs_on_client(entry)) continue;
      TRY_VOID(run_processor(ctx.java, root, entry, data, ctx.processor_limit));
      ctx.progress(k + "-processors", p, count);
    }
  }
  // 10. The profile, from the version document.
  LoaderProfile profile;
  profile.loader_version = loader_version;
  const json::Value* main_class = member(docs.version, "mainClass");
  profile.main_class =
      main_class && main_class->is_string() ? main_class->s : "net.minecraft.client.main.Main";
  for (const auto& s : game_specs)
    profile.library_entries.emplace_back(versions::install::maven_ga(s.name), libraries / s.path);
  if (const json::Value* args = member(docs.version, "arguments")) {
    for (const auto& a :
         flatten_string_args(member(*args, "game") && member(*args, "game")->is_array()
                                 ? member(*args, "game")->arr
                                 : std::vector<json::Value>{}))
      profile.extra_game_args.push_back(a);
    const json::Value* jvm = member(*args, "jvm");
    if (jvm && jvm->is_array())
      for (const auto& a : flatten_string_args(jvm->arr))
        profile.extra_jvm_args.push_back(substitute_jvm_arg(a, root, ctx.mc.str(), game_specs));
  } else if (const json::Value* legacy = member(docs.version, "minecraftArguments");
             legacy && legacy->is_string()) {
    profile.extra_game_args = text::split_white_space(legacy->s);
  }
  std::error_code ec;
  if (fs::exists(dir / "client-patched.jar", ec))
    profile.client_jar_override = dir / "client-patched.jar";
  // 11. The cache, last: a failed installation never leaves one.
  (void)write_profile(dir / "loader-profile.json", profile);
  return profile;
}

}  // namespace loader::modded
