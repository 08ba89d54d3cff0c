#pragma once
// What a crash analysis finds: the issues (each matching one repair command) and the analysis
// answered to the page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_schema.hpp"

namespace crash {

struct CrashIssue {
  enum class Kind { MissingMod, OutdatedMod, CrashingMod, OutOfMemory, Unknown };
  Kind kind = Kind::Unknown;
  std::string mod_id;                           // missing, outdated, crashing
  std::optional<std::string> required_version;  // missing, outdated
  std::optional<std::string> current_version;   // outdated
  std::optional<std::string> wanted_by;         // missing, outdated
  std::optional<std::string> filename;          // crashing: the installed file it points to
  std::string reason;                           // crashing (German), unknown (a line)
  std::optional<uint32_t> current_max_mb;       // out of memory: always none here

  static CrashIssue missing(std::string mod_id, std::optional<std::string> required,
                            std::optional<std::string> wanted_by);
  static CrashIssue outdated(std::string mod_id, std::optional<std::string> required,
                             std::optional<std::string> current,
                             std::optional<std::string> wanted_by);
  static CrashIssue crashing(std::string mod_id, std::optional<std::string> filename,
                             std::string reason);
  static CrashIssue out_of_memory();
  static CrashIssue unknown(std::string reason);

  bool operator==(const CrashIssue&) const = default;
  // {"kind": ..., then the kind's own fields in order; an absent optional is null}.
  json::Out to_json() const;
};

struct CrashAnalysis {
  std::optional<std::string> log_path;
  std::optional<std::string> crash_path;
  std::string raw_excerpt;
  std::vector<CrashIssue> issues;

  json::Out to_json() const;

  static auto json_fields() {
    return json::fields("struct CrashAnalysis", json::opt("log_path", &CrashAnalysis::log_path),
                        json::opt("crash_path", &CrashAnalysis::crash_path),
                        json::req("raw_excerpt", &CrashAnalysis::raw_excerpt),
                        json::req("issues", &CrashAnalysis::issues));
  }
};

// The de-duplication key: "missing:{id}", "outdated:{id}", "crashing:{id}", "oom",
// "unknown:{reason}".
std::string key(const CrashIssue& issue);
// The list without every issue whose key an earlier one already has; the order stays.
std::vector<CrashIssue> dedup_issues(std::vector<CrashIssue> issues);

}  // namespace crash

namespace json {
// An issue's fields depend on its kind, so it is written by hand.
template <>
struct Writer<crash::CrashIssue> {
  static Out write(const crash::CrashIssue& issue) { return issue.to_json(); }
};
// One record per kind, "CrashIssue:<kind>", with the keys that to_json writes for it.
template <>
struct Describe<crash::CrashIssue> {
  static std::string type(Schema& s);
};
}  // namespace json
