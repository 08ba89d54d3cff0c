/*
 * Builds the process-wide record of service addresses and turns it to and from JSON. One table
 * ties each JSON key to its member, and both apply_overrides and to_json walk it, so the two
 * directions use the same names. The first call of get starts from the defaults, applies the file
 * named by ZARVI_SERVICES and keeps the result for the life of the process.
 */
#include "config/endpoints.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/fs.hpp"
#include "core/json.hpp"

namespace {

// A new member of Endpoints needs a row here. Without one, its key is refused as unknown in an
// override file and is missing from to_json.
std::vector<std::pair<const char*, std::string Endpoints::*>> fields() {
  return {
      {"mojang_meta", &Endpoints::mojang_meta},
      {"java_runtime_index", &Endpoints::java_runtime_index},
      {"mojang_libraries", &Endpoints::mojang_libraries},
      {"mojang_assets", &Endpoints::mojang_assets},
      {"mojang_session", &Endpoints::mojang_session},
      {"ms_login", &Endpoints::ms_login},
      {"ms_identity", &Endpoints::ms_identity},
      {"xbl_user", &Endpoints::xbl_user},
      {"xsts", &Endpoints::xsts},
      {"mc_services", &Endpoints::mc_services},
      {"fabric_meta", &Endpoints::fabric_meta},
      {"quilt_meta", &Endpoints::quilt_meta},
      {"fabric_maven", &Endpoints::fabric_maven},
      {"quilt_maven", &Endpoints::quilt_maven},
      {"forge_files", &Endpoints::forge_files},
      {"forge_maven", &Endpoints::forge_maven},
      {"neoforge_maven", &Endpoints::neoforge_maven},
      {"modrinth_api", &Endpoints::modrinth_api},
      {"modrinth_cdn", &Endpoints::modrinth_cdn},
      {"mcstatus", &Endpoints::mcstatus},
      {"mc_heads", &Endpoints::mc_heads},
      {"pack_host", &Endpoints::pack_host},
      {"ms_client_id", &Endpoints::ms_client_id},
      {"community_host", &Endpoints::community_host},
      {"website", &Endpoints::website},
      {"app_id", &Endpoints::app_id},
      {"pack_host_name", &Endpoints::pack_host_name},
  };
}

}  // namespace

// Values are written as they are read, so an error part way leaves the earlier keys already
// replaced. A caller must not go on using the record after a failure.
Status Endpoints::apply_overrides(std::string_view json_text) {
  auto v = TRY(json::parse(json_text));
  if (!v.is_object()) return json::invalid_type(v, "a map of service addresses");
  auto table = fields();
  for (const auto& [key, val] : v.obj) {
    bool known = false;
    for (const auto& [name, member] : table) {
      if (key == name) {
        this->*member = TRY(json::read<std::string>(val));
        known = true;
      }
    }
    // A misspelt key is an error because ignoring it would silently leave the default address in
    // use.
    if (!known) return LauncherError::json("unknown service key `" + key + "`");
  }
  return {};
}

std::string Endpoints::to_json() const {
  json::Out o = json::Out::object();
  for (const auto& [name, member] : fields()) o[name] = this->*member;
  return json::dump_compact(o);
}

const Endpoints& Endpoints::get() {
  // The static is initialised once, even when several threads call at the same time; later changes
  // to the environment variable have no effect.
  static const Endpoints e = [] {
    Endpoints out;
    const char* file = std::getenv("ZARVI_SERVICES");
    if (file && *file) {
      auto text = fsx::read_file(file);
      // An unreadable file and a bad override end in the same status, so both stop the process
      // below instead of falling back to the defaults.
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
