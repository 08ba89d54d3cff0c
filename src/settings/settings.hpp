#pragma once
// The user settings, kept in settings.json.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_schema.hpp"
#include "paths/paths.hpp"
#include "platform/fair_mutex.hpp"

// The order matters: reading casts a position in the name table to this type, so a new kind needs
// the same place in both.
enum class GcKind { G1, Zgc, Parallel };
const char* gc_kind_name(GcKind g);

namespace json {
template <>
struct Reader<GcKind> {
  static Result<GcKind> read(const Value& v);
};
template <>
struct Writer<GcKind> {
  static Out write(GcKind g) { return Out(gc_kind_name(g)); }
};
template <>
struct Describe<GcKind> {
  static std::string type(Schema&);
};
}  // namespace json

struct AppSettings {
  uint32_t default_min_ram_mb = 1024;
  uint32_t default_max_ram_mb = 4096;
  std::optional<std::string> java_path;
  GcKind gc = GcKind::G1;
  bool aikar_flags = false;
  bool fast_start = false;

  bool operator==(const AppSettings&) const = default;
  // The fallbacks here repeat the member initialisers above; keep the two in step.
  static auto json_fields() {
    return json::fields("struct AppSettings",
                        json::req("default_min_ram_mb", &AppSettings::default_min_ram_mb),
                        json::req("default_max_ram_mb", &AppSettings::default_max_ram_mb),
                        json::opt("java_path", &AppSettings::java_path),
                        json::def("gc", &AppSettings::gc, GcKind::G1),
                        json::def("aikar_flags", &AppSettings::aikar_flags, false),
                        json::def("fast_start", &AppSettings::fast_start, false));
  }

  // settings.json: default record when missing or unparsable; LauncherError::Io when unreadable.
  static Result<AppSettings> load(const Paths& paths);
  Status save(const Paths& paths) const;
  json::Out to_json() const { return json::write(*this); }
};

// Sets one switch of the settings and writes settings.json under the settings lock; the switch
// stays changed in memory when the write fails.
Status set_setting(platform::FairMutex<AppSettings>& settings, const Paths& paths,
                   bool AppSettings::*flag, bool value);
