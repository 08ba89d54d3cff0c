/*
 * Converts garbage collector kinds and settings between memory and JSON, and keeps the settings in
 * one file under the root that Paths gives. Loading and saving both go through store_file with the
 * same path, so one reads what the other wrote. Kinds are read by their position in a name table
 * and written by a switch, and the two must agree.
 */
#include "settings/settings.hpp"

#include "paths/store_file.hpp"

namespace {
// Positions follow GcKind: "zgc" is at 1, which the cast in read() turns into GcKind::Zgc.
const std::vector<std::string_view> kGcNames = {"g1", "zgc", "parallel"};
}

const char* gc_kind_name(GcKind g) {
  switch (g) {
    case GcKind::G1:
      return "g1";
    case GcKind::Zgc:
      return "zgc";
    case GcKind::Parallel:
      return "parallel";
  }
  return "g1";
}

namespace json {

Result<GcKind> Reader<GcKind>::read(const Value& v) {
  return static_cast<GcKind>(TRY(read_variant(v, kGcNames)));
}

Result<AppSettings> Reader<AppSettings>::read(const Value& v) {
  AppSettings s;
  Record r(v, "struct AppSettings", 6);
  r.req("default_min_ram_mb", s.default_min_ram_mb)
      .req("default_max_ram_mb", s.default_max_ram_mb)
      .opt("java_path", s.java_path)
      .def("gc", s.gc, GcKind::G1)
      .def("aikar_flags", s.aikar_flags, false)
      .def("fast_start", s.fast_start, false);
  TRY_VOID(r.done());
  return s;
}

}  // namespace json

json::Out AppSettings::to_json() const {
  json::Out o = json::Out::object();
  o["default_min_ram_mb"] = default_min_ram_mb;
  o["default_max_ram_mb"] = default_max_ram_mb;
  o["java_path"] = java_path ? json::Out(*java_path) : json::Out(nullptr);
  o["gc"] = gc_kind_name(gc);
  o["aikar_flags"] = aikar_flags;
  o["fast_start"] = fast_start;
  return o;
}

Result<AppSettings> AppSettings::load(const Paths& paths) {
  return store_file::load<AppSettings>(paths.root() / "settings.json", AppSettings{});
}

Status AppSettings::save(const Paths& paths) const {
  return store_file::save(paths.root() / "settings.json", to_json());
}
