#pragma once
// Records that arrive as command arguments.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "launch/join_server.hpp"

namespace commands {

struct InstallModArgs {
  std::string instance_id;
  std::string url;
  std::string filename;
  std::optional<std::string> sha1;
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  std::optional<std::string> version_number;
  std::optional<std::string> project_title;
  std::optional<std::string> icon_url;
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

struct InstallModpackArgs {
  std::string mrpack_url;
  std::string project_id;
  std::string version_id;
  std::string version_number;
  std::optional<std::string> name;
  std::optional<std::string> icon_url;
  // The pack file's SHA-1, an extra key of the object form (not part of the array form).
  std::optional<std::string> sha1;
  static auto json_fields() {
    return json::fields("struct InstallModpackArgs",
                        json::req("mrpack_url", &InstallModpackArgs::mrpack_url),
                        json::req("project_id", &InstallModpackArgs::project_id),
                        json::req("version_id", &InstallModpackArgs::version_id),
                        json::req("version_number", &InstallModpackArgs::version_number),
                        json::opt("name", &InstallModpackArgs::name),
                        json::opt("icon_url", &InstallModpackArgs::icon_url),
                        json::object_only("sha1", &InstallModpackArgs::sha1));
  }
};

}  // namespace commands
