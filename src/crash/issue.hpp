#pragma once
// What a crash analysis finds: the issues and the analysis answered to the page.
//
// Each kind of issue is one record below: its name in the answer (`kName`), its de-duplication
// key (`key`) and its field list, which orders the fields written after "kind" (an absent
// optional is written as null). `CrashIssue` holds one of them. Every kind but `Unknown` matches
// one repair command of the crash dialog. A new kind is one record here and its place in
// `CrashIssue`; the rules that find it are rows of the rule table (detect.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_schema.hpp"

namespace crash {

// A mod that another one needs and that is not installed.
struct MissingMod {
  static constexpr std::string_view kName = "missing_mod";
  std::string mod_id;
  std::optional<std::string> required_version;
  std::optional<std::string> wanted_by;  // the mod that declared the dependency

  std::string key() const { return "missing:" + mod_id; }
  bool operator==(const MissingMod&) const = default;
  static auto json_fields() {
    return json::fields("struct MissingMod", json::req("mod_id", &MissingMod::mod_id),
                        json::opt("required_version", &MissingMod::required_version),
                        json::opt("wanted_by", &MissingMod::wanted_by));
  }
};

// A mod that is installed in a version another one does not accept.
struct OutdatedMod {
  static constexpr std::string_view kName = "outdated_mod";
  std::string mod_id;
  std::optional<std::string> required_version;
  std::optional<std::string> current_version;
  std::optional<std::string> wanted_by;

  std::string key() const { return "outdated:" + mod_id; }
  bool operator==(const OutdatedMod&) const = default;
  static auto json_fields() {
    return json::fields("struct OutdatedMod", json::req("mod_id", &OutdatedMod::mod_id),
                        json::opt("required_version", &OutdatedMod::required_version),
                        json::opt("current_version", &OutdatedMod::current_version),
                        json::opt("wanted_by", &OutdatedMod::wanted_by));
  }
};

// A mod that made the game crash.
struct CrashingMod {
  static constexpr std::string_view kName = "crashing_mod";
  std::string mod_id;
  std::optional<std::string> filename;  // the installed file the id points to, as mods lists it
  std::string reason;                   // a German sentence for the player

  std::string key() const { return "crashing:" + mod_id; }
  bool operator==(const CrashingMod&) const = default;
  static auto json_fields() {
    return json::fields("struct CrashingMod", json::req("mod_id", &CrashingMod::mod_id),
                        json::opt("filename", &CrashingMod::filename),
                        json::req("reason", &CrashingMod::reason));
  }
};

// The Java heap ran out.
struct OutOfMemory {
  static constexpr std::string_view kName = "out_of_memory";
  // Part of the answer, but the analysis does not know the limit: it always stays none.
  std::optional<uint32_t> current_max_mb;

  std::string key() const { return "oom"; }
  bool operator==(const OutOfMemory&) const = default;
  static auto json_fields() {
    return json::fields("struct OutOfMemory",
                        json::opt("current_max_mb", &OutOfMemory::current_max_mb));
  }
};

// No known cause: a line of the text that names an exception.
struct Unknown {
  static constexpr std::string_view kName = "unknown";
  std::string reason;

  std::string key() const { return "unknown:" + reason; }
  bool operator==(const Unknown&) const = default;
  static auto json_fields() {
    return json::fields("struct Unknown", json::req("reason", &Unknown::reason));
  }
};

using CrashIssue = std::variant<MissingMod, OutdatedMod, CrashingMod, OutOfMemory, Unknown>;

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

// The de-duplication key: the `key` of the issue's kind.
std::string key(const CrashIssue& issue);
// The list without every issue whose key an earlier one already has; the order stays.
std::vector<CrashIssue> dedup_issues(std::vector<CrashIssue> issues);

}  // namespace crash

namespace json {
// {"kind": the kind's name, then the kind's own fields in the order of its field list}.
template <>
struct Writer<crash::CrashIssue> {
  static Out write(const crash::CrashIssue& issue);
};
// One record per kind, "CrashIssue:<kind>", with the keys that to_json writes for it.
template <>
struct Describe<crash::CrashIssue> {
  static std::string type(Schema& s);
};
}  // namespace json
