#pragma once
// The user settings, kept in settings.json.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "paths/paths.hpp"

enum class GcKind { G1, Zgc, Parallel };

struct AppSettings {
  uint32_t default_min_ram_mb = 1024;
  uint32_t default_max_ram_mb = 4096;
  std::optional<std::string> java_path;
  GcKind gc = GcKind::G1;
  bool aikar_flags = false;
  bool fast_start = false;

  bool operator==(const AppSettings&) const = default;

  // settings.json: default record when missing or unparsable; LauncherError::Io when unreadable.
  static Result<AppSettings> load(const Paths& paths);
  Status save(const Paths& paths) const;
  json::Out to_json() const;
};

const char* gc_kind_name(GcKind g);

namespace json {
template <>
struct Reader<GcKind> {
  static Result<GcKind> read(const Value& v);
};
template <>
struct Reader<AppSettings> {
  static Result<AppSettings> read(const Value& v);
};
}  // namespace json
