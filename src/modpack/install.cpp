// The modpack install: the pack, the instance, the listed files and the overrides.
#include "modpack/install.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "core/fd.hpp"
#include "core/fs.hpp"
#include "core/sha1.hpp"
#include "core/text.hpp"
#include "core/uuid.hpp"
#include "launch/reservation.hpp"
#include "platform/download_engine.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;

namespace modpack {
namespace {

// Installing runs in one fixed order: fetch the pack body, check its digest, parse it, reserve and
// save the instance, download the listed files, then write the overrides. Each step returns its
// error through TRY, so a failure stops the rest and leaves on disk what earlier steps wrote. Pack
// paths go through sanitize_relative_path before they are joined to the instance folder, and
// ParentDirs then makes their folders. The store's lock covers only creating and saving the
// instance, while the reservation spans the file work as well.
bool is_http_url(std::string_view url) {
  std::string head = text::ascii_lower(url.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

// The whole pack body, at most `limit` bytes.
Result<std::string> fetch_pack(http::Client& client, const std::string& url, uint64_t limit) {
  // The callbacks can only stop the stream by returning false, so they leave the reason in
  // `refused` or `too_large` for the code after it.
  std::string body;
  long refused = 0;
  bool too_large = false;
  http::Request req;
  req.url = url;
  auto st = client.stream(
      req,
      [&](long status, const http::Headers&) {
        if (status >= 400 && status <= 599) {
          refused = status;
          return false;
        }
        return true;
      },
      [&](std::string_view chunk) {
        // Tested before appending, so the body never grows past the limit: with a limit of 10 and
        // 8 bytes held, a chunk of 3 is refused and a chunk of 2 still fits.
        if (body.size() + chunk.size() > limit) {
          too_large = true;
          return false;
        }
        body.append(chunk);
        return true;
      });
  // The flags come before `st`, so a stop made by a callback is reported by its own reason and not
  // by whatever the stream returned for it.
  if (too_large) return LauncherError::other("mrpack: archive too large");
  if (refused) {
    // A bare response carrying just the status and url is built to get the usual error for that
    // status.
    http::Response r;
    r.status = refused;
    r.url = url;
    return r.error_for_status().error();
  }
  if (!st) return std::move(st).error();
  return body;
}

Status create_dirs(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fsx::io_error(ec);
  return {};
}

Status write_file(const fs::path& path, std::string_view data) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, instead of writing
  // through it. O_TRUNC keeps the tail of a longer old file from surviving.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fsx::io_error(errno);
  if (auto st = fsx::write_all(fd, data); !st) {
    ::close(fd);
    return st;
  }
  // A file system may report a delayed write error only at close, so its result counts as part of
  // the write.
  if (::close(fd) != 0) return fsx::io_error(errno);
  return {};
}

// Creates parent folders once each.
class ParentDirs {
 public:
  // The root counts as made from the start and must already exist; files directly under it cause
  // no folder creation.
  explicit ParentDirs(const fs::path& root) : made_{root} {}
  Status make(const fs::path& target) {
    fs::path parent = target.parent_path();
    if (made_.count(parent)) return {};
    TRY_VOID(create_dirs(parent));
    // Recorded only after success. Just the parent itself is noted: after "config/a/x.txt", a file
    // "config/y.txt" calls create_dirs once more, which accepts an existing folder.
    made_.insert(parent);
    return {};
  }

 private:
  std::set<fs::path> made_;
};

}  // namespace

Status write_overrides(const fs::path& dir, const std::vector<OverrideEntry>& overrides,
                       const events::ProgressFn& progress) {
  ParentDirs parents(dir);
  const uint64_t n = overrides.size();
  for (uint64_t j = 0; j < n; ++j) {
    // Paths are checked one at a time, so an unsafe fifth path is found after the first four files
    // were written.
    const auto rel = TRY(sanitize_relative_path(overrides[j].path));
    fs::path target = dir / rel;
    TRY_VOID(parents.make(target));
    TRY_VOID(write_file(target, overrides[j].contents));
    if (override_progress_due(j, n)) progress("modpack-overrides", j + 1, n);
  }
  return {};
}

Loader loader_from_dependencies(const std::map<std::string, std::string>& deps) {
  // The table's order decides, not the map's: with both "forge" and "quilt-loader" present the map
  // lists forge first, yet the result is Quilt.
  static const std::pair<const char*, Loader> kOrder[] = {{"fabric-loader", Loader::Fabric},
                                                          {"quilt-loader", Loader::Quilt},
                                                          {"forge", Loader::Forge},
                                                          {"neoforge", Loader::NeoForge}};
  for (const auto& [key, loader] : kOrder)
    if (deps.count(key)) return loader;
  return Loader::Vanilla;
}

// With n = 20, j = 0, 16 and 19 are due, reported as 1, 17 and 20. Adding to j instead of
// subtracting from n avoids wrapping when n is 0.
bool override_progress_due(uint64_t j, uint64_t n) {
  return j % 16 == 0 || j + 1 == n;
}

Result<std::string> install_modpack(const events::ProgressFn& progress,
                                    const ModpackInstallRequest& req, http::Client& client,
                                    const Paths& paths, platform::FairMutex<InstanceStore>& store,
                                    platform::Shared<launch::RunningGames> games,
                                    const ModpackLimits& limits) {
  progress("modpack-download", 0, 1);
  std::string body = TRY(fetch_pack(client, req.mrpack_url, limits.archive));
  if (req.sha1 && sha1_hex(body) != *req.sha1) return LauncherError::hash_mismatch(req.mrpack_url);
  progress("modpack-download", 1, 1);

  // The lambda borrows `body` and `limits`, so both must outlive the task; TRY needs its result
  // before going on. Exceptions are turned into an error inside the task.
  auto pack = TRY(platform::blocking([&]() -> Result<Mrpack> {
    try {
      return read_mrpack(body, limits);
    } catch (const std::exception& e) {
      return LauncherError::other(std::string("zip task: ") + e.what());
    }
  }));
  std::string().swap(body);  // the archive is no longer needed; the overrides are in `pack`

  const auto& deps = pack.index.dependencies;
  auto mc = deps.find("minecraft");
  if (mc == deps.end()) return LauncherError::other("mrpack: no minecraft version in dependencies");
  // The game version becomes the instance's version folder: one plain component.
  const auto game_version = TRY(safe::PlainName::parse(mc->second, [](std::string v) {
    return LauncherError::other("mrpack: invalid minecraft version: " + v);
  }));

  // The instance's place is held before the instance appears, and until its files are in: a
  // launch or a delete of it is refused meanwhile. The store is locked only to create and save it.
  const std::string id = uuid::v4();
  launch::Reservation reservation(games, id, launch::Reservation::For::ModpackFiles);
  TRY_VOID(reservation.take());
  {
    auto locked = store.lock();
    std::string name = req.name ? *req.name : pack.index.name;
    // A pack's instance always gets 1024 and 4096 MB, on purpose: the settings'
    // default_min_ram_mb and default_max_ram_mb are for the instances the user creates.
    Instance& inst = locked->create(std::move(name), game_version.str(), 1024, 4096);
    // Replaces the id with the one reserved above; the reservation, the saved instance and its
    // folder must all share it.
    inst.id = id;
    inst.loader = loader_from_dependencies(deps);
    inst.modpack = ModpackRef{req.project_id, req.version_id, req.version_number, pack.index.name,
                              req.icon_url};
    // Saved only once id, loader and modpack are set, and still under the lock, where `inst` may
    // be used.
    TRY_VOID(locked->save(paths));
  }

  const fs::path dir =
      paths.instance_dir(TRY(safe::PlainName::parse(id, LauncherError::instance_not_found)));
  TRY_VOID(create_dirs(dir));

  const auto& files = pack.index.files;
  ParentDirs parents(dir);
  for (size_t i = 0; i < files.size(); ++i) {
    const ModpackFile& f = files[i];
    // Only an explicit "unsupported" skips a file; one without env or client, or with "optional",
    // is installed.
    if (f.env && f.env->client && *f.env->client == "unsupported") continue;
    // Must precede the front() calls below, which need a non-empty list.
    if (f.downloads.empty())
      return LauncherError::other("mrpack: no downloads for " + f.path.text());
    const auto rel = TRY(sanitize_relative_path(f.path));
    if (!is_http_url(f.downloads.front()))
      return LauncherError::other("mrpack: unsupported download address: " + f.downloads.front());
    fs::path target = dir / rel;
    TRY_VOID(parents.make(target));
    TRY_VOID(platform::download_with_sha1(client, f.downloads.front(), target, f.hashes.sha1));
    // Counts positions in the full list: with three files and the second skipped, the reports are
    // 1 and 3 of 3.
    progress("modpack-files", i + 1, files.size());
  }
  // Runs after the downloads so that an override with the same path as a listed file wins.
  TRY_VOID(write_overrides(dir, pack.overrides, progress));
  return id;
}

}  // namespace modpack
