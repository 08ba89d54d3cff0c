#pragma once
// The two documents of a Forge or NeoForge installer, version.json and install_profile.json, as
// far as the installation reads them. Each document is read as its record: a key given twice
// fails it with LauncherError::Json, and a document that is no object has none of the keys.
// Below that, every value counts only when it has the type named here (json::Loose): a value of
// another type is as if absent.
#include <map>
#include <string>
#include <vector>

#include "core/json_fields.hpp"
#include "core/safe_path.hpp"

namespace loader::modded {

// A list of which only the text items count.
using TextItems = json::Loose<std::vector<json::Loose<std::string>>>;
// Its text items in order; other items are skipped, and a list that is not there has none.
std::vector<std::string> texts(const TextItems& items);

struct LibraryArtifact {
  json::Loose<safe::Parsed<safe::RelPath>> path;
  json::Loose<std::string> url;
  json::Loose<std::string> sha1;

  static auto json_fields() {
    return json::fields("struct LibraryArtifact", json::loose("path", &LibraryArtifact::path),
                        json::loose("url", &LibraryArtifact::url),
                        json::loose("sha1", &LibraryArtifact::sha1));
  }
};

struct LibraryDownloads {
  json::Loose<LibraryArtifact> artifact;

  static auto json_fields() {
    return json::fields("struct LibraryDownloads",
                        json::loose("artifact", &LibraryDownloads::artifact));
  }
};

// One entry of either document's `libraries` (LibSpec::from_value).
struct LibraryEntry {
  json::Loose<std::string> name;
  json::Loose<LibraryDownloads> downloads;
  json::Loose<std::string> url;  // a repository, when there is no artifact

  static auto json_fields() {
    return json::fields("struct LibraryEntry", json::loose("name", &LibraryEntry::name),
                        json::loose("downloads", &LibraryEntry::downloads),
                        json::loose("url", &LibraryEntry::url));
  }
};

using LibraryList = json::Loose<std::vector<json::Loose<LibraryEntry>>>;

struct VersionArguments {
  TextItems game;
  TextItems jvm;

  static auto json_fields() {
    return json::fields("struct VersionArguments", json::loose("game", &VersionArguments::game),
                        json::loose("jvm", &VersionArguments::jvm));
  }
};

// version.json: the game's libraries, main class and arguments with the loader's.
struct InstallerVersion {
  LibraryList libraries;
  json::Loose<std::string> main_class;
  // There whatever its type, it takes the place of minecraftArguments, also when it holds
  // nothing usable.
  json::Given<VersionArguments> arguments;
  json::Loose<std::string> minecraft_arguments;

  static auto json_fields() {
    return json::fields("struct InstallerVersion",
                        json::loose("libraries", &InstallerVersion::libraries),
                        json::loose("mainClass", &InstallerVersion::main_class),
                        json::given("arguments", &InstallerVersion::arguments),
                        json::loose("minecraftArguments", &InstallerVersion::minecraft_arguments));
  }
};

// A member of the install profile's `data`: its client-side value.
struct DataEntry {
  json::Loose<std::string> client;

  static auto json_fields() {
    return json::fields("struct DataEntry", json::loose("client", &DataEntry::client));
  }
};

// One entry of the install profile's `processors` (run_processor).
struct Processor {
  json::Loose<std::string> jar;  // the coordinates of the processor's own jar
  TextItems classpath;           // coordinates of further jars
  TextItems args;
  // The sides it runs on; a non-empty list that names no "client" keeps it off the client.
  json::Loose<std::vector<json::Loose<std::string>>> sides;

  static auto json_fields() {
    return json::fields("struct Processor", json::loose("jar", &Processor::jar),
                        json::loose("classpath", &Processor::classpath),
                        json::loose("args", &Processor::args),
                        json::loose("sides", &Processor::sides));
  }
};

// install_profile.json: the processors' libraries, the data values and the processors.
struct InstallProfile {
  LibraryList libraries;
  // By member name in byte order; a name given twice keeps its later value.
  json::Loose<std::map<std::string, json::Loose<DataEntry>>> data;
  json::Loose<std::vector<json::Loose<Processor>>> processors;

  static auto json_fields() {
    return json::fields("struct InstallProfile",
                        json::loose("libraries", &InstallProfile::libraries),
                        json::loose("data", &InstallProfile::data),
                        json::loose("processors", &InstallProfile::processors));
  }
};

}  // namespace loader::modded
