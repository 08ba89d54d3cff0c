#pragma once
// Stand-ins for the four loader services on a FixtureServer, shared by the loopback tests and the
// services program: the Fabric and Quilt metadata services with their Maven repositories (some
// libraries with a SHA-1 in the profile, some only with a published .sha1), the Forge promotions
// and the NeoForge version list, and generated installer jars in the published layout
// (version.json, install_profile.json with data, processors and libraries, a maven/ payload and
// data files), each beside its .sha1. Every document carries the real SHA-1 of what is served.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_server.hpp"
#include "support/zip_builder.hpp"

namespace testing_support {

// A jar whose manifest names `main_class` (none: a manifest without Main-Class).
std::string manifest_jar(const std::string& main_class);

// What a Forge or NeoForge installer holds.
struct InstallerParts {
  nlohmann::json version;  // version.json
  nlohmann::json profile;  // install_profile.json
  // The payload and data files, written as given after the two documents (which are deflated).
  std::vector<ZipEntry> entries;
  std::string jar() const;
};

struct LoaderFixtureOptions {
  std::string mc = "1.20.1";
  // The bytes of the loaders' own library (the stand-in game, with its LoaderMain).
  std::string loader_jar;
  // The stand-in processor jar.
  std::string processor_jar;
  std::string main_class = "zarvi.testgame.LoaderMain";
};

struct LoaderFixture {
  // Endpoints keys to loopback addresses.
  std::map<std::string, std::string> bases;
  std::string fabric_version = "0.15.7";
  std::string quilt_version = "0.26.3";
  std::string forge_version;  // <mc>-<build>
  std::string neoforge_version;
  // Library coordinates of each loader's profile, in profile order.
  std::map<std::string, std::vector<std::string>> libraries;
  // The server path and the bytes of each installer jar.
  std::map<std::string, std::string> installer_path;
  std::map<std::string, std::string> installer_jar;
  LoaderFixtureOptions options;
};

// The installer of `kind` ("forge" or "neoforge") as served by add_loader_services; tests change
// it and serve it again with serve_installer.
InstallerParts installer_parts(FixtureServer& srv, const LoaderFixture& fx,
                               const std::string& kind);
// Serves the installer at its path with its .sha1.
void serve_installer(FixtureServer& srv, const std::string& path, const std::string& jar);

// Registers every loader service on `srv` under the prefixes /fabric, /fabric-maven, /quilt,
// /quilt-maven, /forge-files, /forge-maven and /neoforge.
LoaderFixture add_loader_services(FixtureServer& srv, const LoaderFixtureOptions& options);

}  // namespace testing_support
