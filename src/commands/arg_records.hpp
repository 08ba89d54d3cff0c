#pragma once
// Records that arrive as command arguments.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/safe_path.hpp"
#include "launch/join_server.hpp"
#include "modpack/install.hpp"

namespace commands {

// Arguments that become a folder's or a file's name: any text, held with its rule's verdict
// (core/safe_path.hpp). Each command refuses a bad one where its rule says, with its own error.
using PlainArg = safe::Parsed<safe::PlainName>;  // an instance id, a sub-folder
using FileArg = safe::Parsed<safe::FileName>;    // a mod's or a resource pack's file name

struct InstallModArgs {
  PlainArg instance_id;
  std::string url;
  FileArg filename;
  std::optional<std::string> sha1;
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  std::optional<std::string> version_number;
  std::optional<std::string> project_title;
  std::optional<std::string> icon_url;
  // Ties each JSON key to its member. The keys, their order and the split into required and
  // optional match the Reader in arg_records.cpp, so change them together.
  static auto json_fields() {
    return json::fields(
        "struct InstallModArgs", json::req("instance_id", &InstallModArgs::instance_id),
        json::req("url", &InstallModArgs::url), json::req("filename", &InstallModArgs::filename),
        json::opt("sha1", &InstallModArgs::sha1),
        json::opt("project_id", &InstallModArgs::project_id),
        json::opt("version_id", &InstallModArgs::version_id),
        json::opt("version_number", &InstallModArgs::version_number),
        json::opt("project_title", &InstallModArgs::project_title),
        json::opt("icon_url", &InstallModArgs::icon_url));
  }
};

// The modpack install reads its arguments straight into the domain request.
using InstallModpackArgs = modpack::ModpackInstallRequest;

}  // namespace commands
