// The metadata file zarvi-meta.json: paths, the name rules, reading, writing, one writer at a time.
#include "mods/meta.hpp"

#include <sys/stat.h>
#include <time.h>

#include <mutex>
#include <set>
#include <vector>

#include "core/fs.hpp"
#include "platform/keyed_lock.hpp"

namespace fs = std::filesystem;

namespace mods {

json::Out InstalledMod::to_json() const {
  auto text = [](const std::optional<std::string>& s) {
    return s ? json::Out(*s) : json::Out(nullptr);
  };
  json::Out o = json::Out::object();
  o["filename"] = filename;
  o["size"] = size;
  o["enabled"] = enabled;
  o["project_id"] = meta ? json::Out(meta->project_id) : json::Out(nullptr);
  o["version_id"] = meta ? json::Out(meta->version_id) : json::Out(nullptr);
  o["version_number"] = meta ? json::Out(meta->version_number) : json::Out(nullptr);
  o["project_title"] = meta ? text(meta->project_title) : json::Out(nullptr);
  o["icon_url"] = meta ? text(meta->icon_url) : json::Out(nullptr);
  return o;
}

}  // namespace mods

std::string json::Describe<mods::InstalledMod>::type(Schema& s) {
  Out fields = Out::object();
  fields["filename"] = Schema::field(s.type<std::string>(), "required");
  fields["size"] = Schema::field(s.type<uint64_t>(), "required");
  fields["enabled"] = Schema::field(s.type<bool>(), "required");
  for (const char* key :
       {"project_id", "version_id", "version_number", "project_title", "icon_url"})
    fields[key] = Schema::field("string | null", "required");
  s.set_record("InstalledMod", std::move(fields));
  return "InstalledMod";
}

namespace mods {

fs::path mods_dir(const Paths& paths, const safe::PlainName& instance_id) {
  return paths.instance_dir(instance_id) / "mods";
}

fs::path meta_path(const Paths& paths, const safe::PlainName& instance_id) {
  return paths.instance_dir(instance_id) / "zarvi-meta.json";
}

Result<safe::FileName> safe_name(const safe::Parsed<safe::FileName>& name) {
  return name.require([](std::string) { return LauncherError::other("invalid filename"); });
}

Result<safe::PlainName> check_instance_id(const safe::Parsed<safe::PlainName>& instance_id) {
  return instance_id.require(LauncherError::instance_not_found);
}

namespace {

// A key given twice in any object of the document makes it invalid.
bool has_repeated_key(const json::Value& v) {
  if (v.is_object()) {
    std::set<std::string_view> seen;
    for (const auto& [k, e] : v.obj)
      if (!seen.insert(k).second || has_repeated_key(e)) return true;
  } else if (v.is_array()) {
    for (const auto& e : v.arr)
      if (has_repeated_key(e)) return true;
  }
  return false;
}

}  // namespace

Result<InstanceMeta> parse_meta(std::string_view text) {
  auto doc = TRY(json::parse(text));
  if (!doc.is_object()) return json::invalid_type(doc, "struct InstanceMeta");
  if (has_repeated_key(doc)) return json::custom("duplicate key");
  return json::read<InstanceMeta>(doc);
}

std::string render_meta(const InstanceMeta& meta) {
  return json::dump_pretty(meta.to_json());
}

namespace {

// The last files parsed, by path, with the identity of the file they came from. A change by us
// is an atomic rename (a new inode); an edit in place changes the time or the size. The page lists
// an instance's mods after every change, so this saves parsing the same file again and again.
struct ParsedMeta {
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime;
  InstanceMeta meta;
};

class MetaCache {
 public:
  std::optional<InstanceMeta> get(const std::string& path, const struct stat& st) {
    std::lock_guard lk(mu_);
    for (const auto& [p, m] : entries_)
      if (p == path && same(m, st)) return m.meta;
    return std::nullopt;
  }
  void put(const std::string& path, const struct stat& st, const InstanceMeta& meta) {
    std::lock_guard lk(mu_);
    std::erase_if(entries_, [&](const auto& e) { return e.first == path; });
    if (entries_.size() >= kMax) entries_.erase(entries_.begin());
    entries_.push_back({path, ParsedMeta{st.st_dev, st.st_ino, st.st_size, st.st_mtim, meta}});
  }

 private:
  static constexpr size_t kMax = 8;
  static bool same(const ParsedMeta& m, const struct stat& st) {
    return m.dev == st.st_dev && m.ino == st.st_ino && m.size == st.st_size &&
           m.mtime.tv_sec == st.st_mtim.tv_sec && m.mtime.tv_nsec == st.st_mtim.tv_nsec;
  }
  std::mutex mu_;
  std::vector<std::pair<std::string, ParsedMeta>> entries_;
};

bool settled(const struct stat& st) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  long long age_ms =
      (now.tv_sec - st.st_mtim.tv_sec) * 1000LL + (now.tv_nsec - st.st_mtim.tv_nsec) / 1'000'000;
  return age_ms > 50;
}

MetaCache& meta_cache() {
  static MetaCache c;
  return c;
}

}  // namespace

InstanceMeta read_meta(const Paths& paths, const safe::PlainName& instance_id) {
  fs::path path = meta_path(paths, instance_id);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  if (auto hit = meta_cache().get(path.string(), st)) return std::move(*hit);
  auto text = fsx::read_store_file(path, false, fsx::kMaxInstanceFileBytes);
  if (!text || !*text) return {};
  auto parsed = parse_meta(**text);
  if (!parsed) {
    fsx::keep_corrupt_copy(path);
    return {};
  }
  // Kept only when the file did not change while it was read, and only once its time is older than
  // the file system's clock step: a later write in place then shows as a later time.
  struct stat after;
  if (settled(st) && ::stat(path.c_str(), &after) == 0 && after.st_ino == st.st_ino &&
      after.st_size == st.st_size && after.st_mtim.tv_sec == st.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == st.st_mtim.tv_nsec)
    meta_cache().put(path.string(), st, *parsed);
  return std::move(parsed).value();
}

Status write_meta(const Paths& paths, const safe::PlainName& instance_id,
                  const InstanceMeta& meta) {
  fs::path path = meta_path(paths, instance_id);
  TRY_VOID(paths::ensure_parent(path));
  std::string text;
  try {
    text = render_meta(meta);
  } catch (const std::exception& e) {
    return LauncherError::json(e.what());
  }
  return fsx::write_atomic(path, text);
}

namespace {

// One writer per metadata file at a time, process-wide; waiters are served in order.
platform::KeyedLock& writer_locks() {
  static platform::KeyedLock locks;
  return locks;
}

}  // namespace

Status update_meta(const Paths& paths, const safe::PlainName& instance_id,
                   const std::function<Status(InstanceMeta&)>& change) {
  auto held = writer_locks().lock(meta_path(paths, instance_id).lexically_normal().string());
  InstanceMeta meta = read_meta(paths, instance_id);
  TRY_VOID(change(meta));
  return write_meta(paths, instance_id, meta);
}

}  // namespace mods
