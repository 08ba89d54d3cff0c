// Reading .mrpack archives from memory, and the pack path rule.
#include "modpack/mrpack.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>
#include <set>

namespace modpack {
namespace {

constexpr std::string_view kIndex = "modrinth.index.json";
// The slash is part of the prefix, so "overrides-old/x" does not match and cutting the prefix off
// leaves a relative path.
constexpr std::string_view kOverrides = "overrides/";

LauncherError unsafe(std::string_view path) {
  return LauncherError::other("unsafe path: " + std::string(path));
}

uint32_t le32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift, because shifting it as an int could
  // reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The archive's own directory, read before libarchive sees the bytes.
//
// A ZIP archive ends with its end-of-central-directory record. Without it the archive is not whole
// (a download cut short, say): a Zip error, before any entry is read, however much of the front
// would still stream.
//
// libarchive hands names out as C strings, so a NUL byte would silently cut an override's name
// short, and it may turn backslashes into slashes. The stored names are checked here first, from
// the central directory. A directory that cannot be walked (ZIP64, for one) is left to libarchive.
Status check_directory(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t eocd = std::string_view::npos;
  if (n >= 22) {
    size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
    for (size_t i = n - 22 + 1; i-- > lowest;)
      if (le32(data + i) == 0x06054b50) {
        eocd = i;
        break;
      }
  }
  if (eocd == std::string_view::npos)
    return LauncherError::zip("invalid Zip archive: Could not find central directory end");
  uint32_t entries = le16(data + eocd + 10);
  uint64_t pos = le32(data + eocd + 16);
  for (uint32_t e = 0; e < entries; ++e) {
    if (pos + 46 > n || le32(data + pos) != 0x02014b50) return {};
    uint16_t name_len = le16(data + pos + 28);
    uint16_t extra_len = le16(data + pos + 30);
    uint16_t comment_len = le16(data + pos + 32);
    if (pos + 46 + name_len > n) return {};
    std::string_view name(bytes.data() + pos + 46, name_len);
    if (name.starts_with(kOverrides) &&
        name.find_first_of(std::string_view("\\\0", 2)) != name.npos)
      return unsafe(name.substr(kOverrides.size()));
    pos += 46ull + name_len + extra_len + comment_len;
  }
  return {};
}

// Deleter for unique_ptr, so the early returns in read_mrpack free the handle too.
struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// libarchive's message without its trailing line break.
std::string message(archive* a, const char* fallback) {
  // libarchive may have no message set, in which case the fallback is used.
  const char* msg = archive_error_string(a);
  std::string s = msg ? msg : fallback;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

LauncherError zip_error(archive* a) {
  return LauncherError::zip(message(a, "invalid Zip archive"));
}

// Reads the current entry whole, refusing to go past `cap` bytes in all (`used` counts them).
Result<std::string> read_entry(archive* a, uint64_t cap, uint64_t& used, const char* too_large) {
  std::string out;
  char buf[65536];
  while (true) {
    la_ssize_t got = archive_read_data(a, buf, sizeof buf);
    if (got < 0) return LauncherError::io_other(message(a, "cannot read archive entry"));
    if (got == 0) return out;
    // `used` belongs to the caller and may span several entries. With cap 100 and 90 already used,
    // a chunk of 20 makes 110 and is refused before it is appended.
    used += static_cast<uint64_t>(got);
    if (used > cap) return LauncherError::other(too_large);
    out.append(buf, static_cast<size_t>(got));
  }
}

}  // namespace

Result<safe::PackPath> sanitize_relative_path(const safe::Parsed<safe::PackPath>& path) {
  return path.require(unsafe);
}

Result<Mrpack> read_mrpack(std::string_view bytes, const ModpackLimits& limits) {
  TRY_VOID(check_directory(bytes));
  std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
  archive_read_support_format_zip(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return zip_error(a.get());

  std::optional<std::string> index_text;
  Mrpack out;
  uint64_t override_bytes = 0, declared_override_bytes = 0;
  while (true) {
    archive_entry* e = nullptr;
    int rc = archive_read_next_header(a.get(), &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) return zip_error(a.get());
    const char* raw = archive_entry_pathname(e);
    std::string name = raw ? raw : "";

    if (name == kIndex) {
      uint64_t used = 0;
      index_text = TRY(read_entry(a.get(), limits.index, used, "mrpack: index too large"));
      continue;
    }
    if (!name.starts_with(kOverrides) || name.size() <= kOverrides.size() || name.back() == '/')
      continue;
    mode_t type = archive_entry_filetype(e);
    if (type == AE_IFDIR) continue;
    // Only regular files: a link (symbolic or hard) or a device is refused, never recreated.
    if (type != AE_IFREG || archive_entry_hardlink(e) != nullptr)
      return unsafe(name.substr(kOverrides.size()));
    if (archive_entry_size_is_set(e)) {
      declared_override_bytes +=
          static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(e)));
      if (declared_override_bytes > limits.overrides)
        return LauncherError::other("mrpack: overrides too large");
    }
    std::string contents =
        TRY(read_entry(a.get(), limits.overrides, override_bytes, "mrpack: overrides too large"));
    out.overrides.push_back({name.substr(kOverrides.size()), std::move(contents)});
  }
  if (!index_text) return LauncherError::other("mrpack: missing modrinth.index.json");
  out.index = TRY(json::from_str<ModpackIndex>(*index_text));
  return out;
}

}  // namespace modpack

namespace json {

namespace {
// The dependencies: text to text, and a key given twice is an error (which one would count?).
struct Dependencies {
  std::map<std::string, std::string> map;
};
}  // namespace

template <>
struct Reader<Dependencies> {
  static Result<Dependencies> read(const Value& v) {
    if (!v.is_object()) return invalid_type(v, "a map");
    Dependencies d;
    for (const auto& [k, e] : v.obj) {
      std::string value = TRY(json::read<std::string>(e));
      // emplace leaves an existing key alone and returns false in `second`, which is how a repeat
      // is noticed.
      if (!d.map.emplace(k, std::move(value)).second) return custom("duplicate field `" + k + "`");
    }
    return d;
  }
};

Result<modpack::ModpackIndex> Reader<modpack::ModpackIndex>::read(const Value& v) {
  modpack::ModpackIndex i;
  // Read through the local wrapper type so that the Reader with the duplicate check is chosen; the
  // plain map is moved out once the record has passed.
  Dependencies deps;
  Record r(v, "struct ModpackIndex", 6);
  r.req("formatVersion", i.format_version)
      .req("versionId", i.version_id)
      .req("name", i.name)
      .opt("summary", i.summary)
      .req("files", i.files)
      .req("dependencies", deps);
  TRY_VOID(r.done());
  i.dependencies = std::move(deps.map);
  return i;
}

}  // namespace json
