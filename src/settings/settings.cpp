#include "settings/settings.hpp"

#include "paths/store_file.hpp"

namespace {
// Positions follow GcKind: "zgc" is at 1, which the cast in read() turns into GcKind::Zgc.
const std::vector<std::string_view> kGcNames = {"g1", "zgc", "parallel"};
}

const char* gc_kind_name(GcKind g) {
  return kGcNames[static_cast<size_t>(g)].data();
}

namespace json {

Result<GcKind> Reader<GcKind>::read(const Value& v) {
  return static_cast<GcKind>(TRY(read_variant(v, kGcNames)));
}

std::string Describe<GcKind>::type(Schema&) {
  return Schema::choice(kGcNames);
}

}  // namespace json

Result<AppSettings> AppSettings::load(const Paths& paths) {
  return store_file::load<AppSettings>(paths.root() / "settings.json", AppSettings{});
}

Status AppSettings::save(const Paths& paths) const {
  return store_file::save(paths.root() / "settings.json", to_json());
}

Status set_setting(platform::FairMutex<AppSettings>& settings, const Paths& paths,
                   bool AppSettings::*flag, bool value) {
  auto guard = settings.lock();
  (*guard).*flag = value;
  return guard->save(paths);
}
