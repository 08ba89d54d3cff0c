#pragma once
// The Modrinth stand-in's catalogue: a few projects of every type with their versions, whose files
// are served on the CDN base with real SHA-1s. Other areas (crash repairs, boosts) add their own
// projects with add_project() before serve() runs, or register routes of their own on the API
// base the same way modrinth.cpp does.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/services.hpp"

namespace fixture_services {

struct StandInFile {
  std::string filename;
  std::string body;
  bool primary = true;
};

struct StandInVersion {
  std::string id;
  std::string number;
  std::vector<std::string> loaders;
  std::vector<std::string> game_versions;
  std::vector<StandInFile> files;
  json dependencies = json::array();  // Modrinth's dependency records, as they are
  std::string type = "release";
};

struct StandInProject {
  std::string id;
  std::string slug;
  std::string type;  // mod, modpack, shader, resourcepack
  std::string title;
  std::string description;
  std::string author = "Stand-in Author";
  std::vector<std::string> categories;  // the loaders travel as categories, as on Modrinth
  json icon_url = nullptr;
  long long downloads = 0;
  long long follows = 0;
  std::vector<StandInVersion> versions;  // newest first
};

struct Catalogue {
  std::mutex mu;
  std::vector<StandInProject> projects;
  // What /v2/search answers instead of the catalogue: "" (the catalogue), "not-json", "nulls".
  std::string broken_search;

  StandInProject* find(const std::string& id_or_slug) {
    for (auto& p : projects)
      if (p.id == id_or_slug || p.slug == id_or_slug) return &p;
    return nullptr;
  }
};

// The one catalogue of the services program.
Catalogue& catalogue();

}  // namespace fixture_services
