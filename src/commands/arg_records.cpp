/*
 * Builds the rejection text for bad command arguments and reads the two install records from JSON.
 * Each reader names its keys on a Record and returns the filled struct only after done() reports
 * no error.
 */
#include "commands/arg_records.hpp"

#include "commands/args.hpp"

namespace commands {
// For key "url", command "x" and reason "r" the text is "invalid args `url` for command `x`: r".
LauncherError arg_error(std::string_view command, std::string_view key, std::string_view reason) {
  return LauncherError::other("invalid args `" + std::string(key) + "` for command `" +
                              std::string(command) + "`: " + std::string(reason));
}
}  // namespace commands

namespace json {

Result<commands::InstallModArgs> Reader<commands::InstallModArgs>::read(const Value& v) {
  commands::InstallModArgs a;
  Record r(v, "struct InstallModArgs", 9);
  r.req("instance_id", a.instance_id)
      .req("url", a.url)
      .req("filename", a.filename)
      .opt("sha1", a.sha1)
      .opt("project_id", a.project_id)
      .opt("version_id", a.version_id)
      .opt("version_number", a.version_number)
      .opt("project_title", a.project_title)
      .opt("icon_url", a.icon_url);
  TRY_VOID(r.done());
  return a;
}

Result<commands::InstallModpackArgs> Reader<commands::InstallModpackArgs>::read(const Value& v) {
  commands::InstallModpackArgs a;
  Record r(v, "struct InstallModpackArgs", 6);
  r.req("mrpack_url", a.mrpack_url)
      .req("project_id", a.project_id)
      .req("version_id", a.version_id)
      .req("version_number", a.version_number)
      .opt("name", a.name)
      .opt("icon_url", a.icon_url);
  TRY_VOID(r.done());
  // The sha1 key is not among the six Record fields, so it is read by hand and only from the
  // object form. Repeats are refused before find picks a value.
  if (v.is_object()) {
    if (v.count("sha1") > 1) return LauncherError::json("duplicate field `sha1`");
    if (const Value* sha1 = v.find("sha1"))
      a.sha1 = TRY(json::read<std::optional<std::string>>(*sha1));
  }
  return a;
}

}  // namespace json
