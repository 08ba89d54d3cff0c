#pragma once
// The FPS boost: a fixed set of performance mods per mod loader, installed one after another from
// Modrinth with the one mod install (mods::install), each reported as installed or skipped.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/endpoints.hpp"
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/safe_path.hpp"
#include "instance/instance.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/http/client.hpp"

namespace tuning {

struct FpsBoostSkip {
  std::string mod_id;  // always the slug
  std::string reason;

  static auto json_fields() {
    return json::fields("struct FpsBoostSkip", json::req("mod_id", &FpsBoostSkip::mod_id),
                        json::req("reason", &FpsBoostSkip::reason));
  }
};

struct FpsBoostResult {
  std::vector<std::string> installed;  // display names (the project's title, else the slug)
  std::vector<FpsBoostSkip> skipped;
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct FpsBoostResult", json::req("installed", &FpsBoostResult::installed),
                        json::req("skipped", &FpsBoostResult::skipped));
  }
};

// The Modrinth loader name and the slugs, in install order; none for vanilla.
std::optional<std::pair<std::string, std::vector<std::string>>> fps_boost_slugs(Loader loader);

// Handles the slugs strictly one after another: progress "fps:<slug>" i of n before each, then
// the version lookup, the project lookup (its failure only loses the title and icon), the first
// primary file and its install with its SHA-1 and origin (which switches off older files of the
// same project). Every failure concerning one mod is a skip with its reason; the run itself never
// fails. Ends with "fps:done" n of n.
FpsBoostResult run_fps_boost_install(const events::ProgressFn& progress, http::Client& client,
                                     const Endpoints& endpoints, const Paths& paths,
                                     const safe::Parsed<safe::PlainName>& instance_id,
                                     const std::string& game_version,
                                     const std::string& loader_name,
                                     const std::vector<std::string>& slugs);

}  // namespace tuning
