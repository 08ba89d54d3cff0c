#include "crash/issue.hpp"

#include <set>

namespace crash {

json::Out CrashAnalysis::to_json() const {
  return json::write(*this);
}

std::string key(const CrashIssue& issue) {
  return std::visit([](const auto& kind) { return kind.key(); }, issue);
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

}  // namespace json
