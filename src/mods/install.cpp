// Installing a mod or another resource file into an instance, through the download engine.
#include <sys/stat.h>

#include <cerrno>

#include "core/fs.hpp"
#include "core/logging.hpp"
#include "mods/mods.hpp"
#include "platform/download_engine.hpp"

namespace fs = std::filesystem;

namespace mods {
namespace {

Status create_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fsx::io_error(ec);
  return {};
}

// Always fetches (no reuse): the body replaces the target only when it arrived whole and, with a
// digest, matched it.
Status fetch(http::Client& client, const std::string& url, const fs::path& target,
             const fs::path& part, const std::optional<std::string>& sha1) {
  platform::DownloadJob job;
  job.url = url;
  job.target = target;
  job.part = part;
  job.sha1 = sha1;
  job.reuse = platform::Reuse::None;
  return platform::download(client, std::move(job));
}

// The other enabled files of the same project go off, so only the new one loads. The switch never
// replaces a disabled file of the same name. A file that cannot be switched off stays as it is
// and the log says why: the install itself has worked, and its answer says so.
void switch_off_same_project(const Paths& paths, const safe::PlainName& instance_id,
                             const InstanceMeta& meta, std::string_view filename,
                             const std::string& project_id) {
  const fs::path dir = mods_dir(paths, instance_id);
  for (const auto& [name, entry] : meta.mods) {
    if (name == filename || entry.project_id != project_id) continue;
    auto file = safe::FileName::parse(name);
    if (!file) continue;  // a key no install could have written
    fs::path on = dir / *file, off = dir / (name + ".disabled");
    struct stat st;
    if (::stat(on.c_str(), &st) != 0) continue;
    if (auto renamed = fsx::rename_no_replace(on, off); !renamed)
      logging::logger("zarvi_launcher_lib::mods")
          ->warn(
              "instance {}: {} stays enabled beside {} of the same project: switching it off "
              "to {}.disabled failed: {}",
              instance_id.str(), name, filename, name, renamed.error().text());
  }
}

}  // namespace

fs::path mod_part_path(const fs::path& target) {
  fs::path p = target;
  if (p.filename().has_extension())
    p.replace_extension("jar.part");
  else
    p += ".jar.part";
  return p;
}

Result<InstalledMod> install(http::Client& client, const Paths& paths,
                             const safe::Parsed<safe::PlainName>& instance_id,
                             const std::string& url, const safe::Parsed<safe::FileName>& filename,
                             const std::optional<std::string>& sha1,
                             const std::optional<ModEntryMeta>& meta) {
  const auto id = TRY(check_instance_id(instance_id));
  const auto name = TRY(safe_name(filename));
  fs::path dir = mods_dir(paths, id);
  TRY_VOID(create_dir(dir));
  fs::path target = dir / name;
  TRY_VOID(fetch(client, url, target, mod_part_path(target), sha1));

  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return fsx::io_error(errno);
  InstalledMod out;
  out.filename = name.str();
  out.size = static_cast<uint64_t>(st.st_size);
  out.enabled = true;
  if (meta) {
    InstanceMeta written;
    TRY_VOID(update_meta(paths, id, [&](InstanceMeta& m) -> Status {
      m.mods.insert_or_assign(out.filename, *meta);
      written = m;
      return {};
    }));
    switch_off_same_project(paths, id, written, out.filename, meta->project_id);
    out.meta = meta;
  }
  return out;
}

Result<std::string> install_resource(http::Client& client, const Paths& paths,
                                     const safe::Parsed<safe::PlainName>& instance_id,
                                     const safe::Parsed<safe::PlainName>& subdir,
                                     const std::string& url,
                                     const safe::Parsed<safe::FileName>& filename,
                                     const std::optional<std::string>& sha1) {
  const auto id = TRY(check_instance_id(instance_id));
  const auto name = TRY(safe_name(filename));
  const auto folder =
      TRY(subdir.require([](std::string) { return LauncherError::other("invalid subdir"); }));
  fs::path dir = paths.instance_dir(id) / folder;
  TRY_VOID(create_dir(dir));
  fs::path target = dir / name;
  TRY_VOID(fetch(client, url, target, platform::part_path(target), sha1));
  return name.str();
}

}  // namespace mods
