#include "crash/issue.hpp"

#include <set>

namespace crash {

namespace {

json::Out opt(const std::optional<std::string>& v) {
  return v ? json::Out(*v) : json::Out(nullptr);
}

}  // namespace

CrashIssue CrashIssue::missing(std::string mod_id, std::optional<std::string> required,
                               std::optional<std::string> wanted_by) {
  CrashIssue i;
  i.kind = Kind::MissingMod;
  i.mod_id = std::move(mod_id);
  i.required_version = std::move(required);
  i.wanted_by = std::move(wanted_by);
  return i;
}

CrashIssue CrashIssue::outdated(std::string mod_id, std::optional<std::string> required,
                                std::optional<std::string> current,
                                std::optional<std::string> wanted_by) {
  CrashIssue i = missing(std::move(mod_id), std::move(required), std::move(wanted_by));
  i.kind = Kind::OutdatedMod;
  i.current_version = std::move(current);
  return i;
}

CrashIssue CrashIssue::crashing(std::string mod_id, std::optional<std::string> filename,
                                std::string reason) {
  CrashIssue i;
  i.kind = Kind::CrashingMod;
  i.mod_id = std::move(mod_id);
  i.filename = std::move(filename);
  i.reason = std::move(reason);
  return i;
}

CrashIssue CrashIssue::out_of_memory() {
  CrashIssue i;
  i.kind = Kind::OutOfMemory;
  return i;
}

CrashIssue CrashIssue::unknown(std::string reason) {
  CrashIssue i;
  i.kind = Kind::Unknown;
  i.reason = std::move(reason);
  return i;
}

json::Out CrashIssue::to_json() const {
  json::Out o = json::Out::object();
  switch (kind) {
    case Kind::MissingMod:
      o["kind"] = "missing_mod";
      o["mod_id"] = mod_id;
      o["required_version"] = opt(required_version);
      o["wanted_by"] = opt(wanted_by);
      break;
    case Kind::OutdatedMod:
      o["kind"] = "outdated_mod";
      o["mod_id"] = mod_id;
      o["required_version"] = opt(required_version);
      o["current_version"] = opt(current_version);
      o["wanted_by"] = opt(wanted_by);
      break;
    case Kind::CrashingMod:
      o["kind"] = "crashing_mod";
      o["mod_id"] = mod_id;
      o["filename"] = opt(filename);
      o["reason"] = reason;
      break;
    case Kind::OutOfMemory:
      o["kind"] = "out_of_memory";
      o["current_max_mb"] = current_max_mb ? json::Out(*current_max_mb) : json::Out(nullptr);
      break;
    case Kind::Unknown:
      o["kind"] = "unknown";
      o["reason"] = reason;
      break;
  }
  return o;
}

json::Out CrashAnalysis::to_json() const {
  return json::write(*this);
}

std::string key(const CrashIssue& i) {
  switch (i.kind) {
    case CrashIssue::Kind::MissingMod:
      return "missing:" + i.mod_id;
    case CrashIssue::Kind::OutdatedMod:
      return "outdated:" + i.mod_id;
    case CrashIssue::Kind::CrashingMod:
      return "crashing:" + i.mod_id;
    case CrashIssue::Kind::OutOfMemory:
      return "oom";
    case CrashIssue::Kind::Unknown:
      break;
  }
  return "unknown:" + i.reason;
}

std::vector<CrashIssue> dedup_issues(std::vector<CrashIssue> issues) {
  std::set<std::string> seen;
  std::vector<CrashIssue> out;
  for (auto& i : issues)
    if (seen.insert(key(i)).second) out.push_back(std::move(i));
  return out;
}

}  // namespace crash

namespace json {

std::string Describe<crash::CrashIssue>::type(Schema& s) {
  const std::string text = "string", opt_text = "string | null";
  const std::pair<const char*, std::vector<std::pair<const char*, std::string>>> kinds[] = {
      {"missing_mod", {{"mod_id", text}, {"required_version", opt_text}, {"wanted_by", opt_text}}},
      {"outdated_mod",
       {{"mod_id", text},
        {"required_version", opt_text},
        {"current_version", opt_text},
        {"wanted_by", opt_text}}},
      {"crashing_mod", {{"mod_id", text}, {"filename", opt_text}, {"reason", text}}},
      {"out_of_memory", {{"current_max_mb", s.type<std::optional<uint32_t>>()}}},
      {"unknown", {{"reason", text}}},
  };
  std::string out;
  for (const auto& [kind, keys] : kinds) {
    std::string name = std::string("CrashIssue:") + kind;
    Out fields = Out::object();
    fields["kind"] = Schema::field(dump_compact(Out(kind)), "required");
    for (const auto& [key, type] : keys) fields[key] = Schema::field(type, "required");
    s.set_record(name, std::move(fields));
    out += (out.empty() ? "" : " | ") + name;
  }
  return out;
}

}  // namespace json
