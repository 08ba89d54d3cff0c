#include "config/endpoints.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/fs.hpp"
#include "core/json.hpp"

Status Endpoints::apply_overrides(std::string_view json_text) {
  auto v = TRY(json::parse(json_text));
  if (!v.is_object()) return json::invalid_type(v, "a map of service addresses");
  const auto list = json_fields().list;
  for (const auto& [key, val] : v.obj) {
    std::string* target = nullptr;
    std::apply(
        [&](const auto&... f) {
          ((key == f.key ? (void)(target = &(this->*f.member)) : (void)0), ...);
        },
        list);
    if (!target) return LauncherError::json("unknown service key `" + key + "`");
    *target = TRY(json::read<std::string>(val));
  }
  return {};
}

std::string Endpoints::to_json() const {
  return json::dump_compact(json::write(*this));
}

const Endpoints& Endpoints::get() {
  static const Endpoints e = [] {
    Endpoints out;
    const char* file = std::getenv("ZARVI_SERVICES");
    if (file && *file) {
      auto text = fsx::read_file(file);
      Status st = text ? out.apply_overrides(*text) : Status(text.error());
      if (!st) {
        std::fprintf(stderr, "ZARVI_SERVICES %s: %s\n", file, st.error().text().c_str());
        std::exit(101);
      }
    }
    return out;
  }();
  return e;
}
