#pragma once
// Records that arrive as command arguments.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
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
};

}  // namespace commands

namespace json {
template <>
struct Reader<commands::InstallModArgs> {
  static Result<commands::InstallModArgs> read(const Value& v);
};
template <>
struct Reader<commands::InstallModpackArgs> {
  static Result<commands::InstallModpackArgs> read(const Value& v);
};
}  // namespace json
