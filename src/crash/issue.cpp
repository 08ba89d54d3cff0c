/*
 * Gives crash issues their keys, their JSON form and their schema text by dispatching over the
 * variant's alternatives. This relies on kName, key() and json_fields() from each kind. Answer and
 * schema both start from "kind" and then add the kind's own fields.
 */
#include "crash/issue.hpp"

#include <set>
#include <tuple>
#include <type_traits>

namespace crash {

json::Out CrashAnalysis::to_json() const {
  return json::write(*this);
}

std::string key(const CrashIssue& issue) {
  return std::visit([](const auto& kind) { return kind.key(); }, issue);
}

// The first issue with a key wins even when other fields differ: two missing_mod issues for
// "sodium", wanted by different mods, share "missing:sodium", and only the first one's wanted_by
// survives.
std::vector<CrashIssue> dedup_issues(std::vector<CrashIssue> issues) {
  std::set<std::string> seen;
  std::vector<CrashIssue> out;
  for (auto& i : issues)
    if (seen.insert(key(i)).second) out.push_back(std::move(i));
  return out;
}

}  // namespace crash

namespace json {

Out Writer<crash::CrashIssue>::write(const crash::CrashIssue& issue) {
  return std::visit(
      [](const auto& kind) {
        Out o = Out::object();
        o["kind"] = std::string(kind.kName);
        Out fields = json::write(kind);
        for (auto& field : fields.items()) o[field.key()] = std::move(field.value());
        return o;
      },
      issue);
}

namespace {

template <class R, class M>
std::string field_type(Schema& s, const Field<R, M>&) {
  return s.type<M>();
}

// One kind's record: "kind" first, then its fields in list order. The writer writes every key (an
// absent optional as null), so each one is always there.
template <class Kind>
std::string describe_kind(Schema& s) {
  std::string name = "CrashIssue:" + std::string(Kind::kName);
  Out fields = Out::object();
  // The type is the quoted JSON literal, such as "missing_mod" with its quotes, which tells the
  // records apart.
  fields["kind"] = Schema::field(dump_compact(Out(std::string(Kind::kName))), "required");
  std::apply(
      [&](const auto&... f) {
        ((fields[f.key] = Schema::field(field_type(s, f), "required")), ...);
      },
      Kind::json_fields().list);
  s.set_record(name, std::move(fields));
  return name;
}

// The type_identity argument only lets the kinds be deduced, so a new alternative joins the union
// unchanged.
template <class... Kind>
std::string describe_kinds(Schema& s, std::type_identity<std::variant<Kind...>>) {
  std::string out;
  ((out += (out.empty() ? "" : " | ") + describe_kind<Kind>(s)), ...);
  return out;
}

}  // namespace

std::string Describe<crash::CrashIssue>::type(Schema& s) {
  return describe_kinds(s, std::type_identity<crash::CrashIssue>{});
}

}  // namespace json
