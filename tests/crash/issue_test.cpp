// The issue kinds as the page receives them: each kind's written form, in its order of keys, and
// its de-duplication key.
#include "crash/issue.hpp"

#include <gtest/gtest.h>

namespace {

// The written form is compared as text, so a changed key order fails even when the content is
// equal.
TEST(CrashIssue, WrittenFormAndKeyOfEachKind) {
  struct Case {
    crash::CrashIssue issue;
    const char* json;
    const char* key;
  };
  // A missing optional is written as null, while an empty reason stays an empty string. The keys
  // leave out the details: both rows for "bar" share one key despite different versions, and "oom"
  // is the same with or without a limit. An unknown issue has no id, so its whole reason goes into
  // the key and two different lines remain two issues.
  const Case cases[] = {
      {crash::MissingMod{"bar", "2.1+", "foo"},
       R"({"kind":"missing_mod","mod_id":"bar","required_version":"2.1+","wanted_by":"foo"})",
       "missing:bar"},
      {crash::MissingMod{"bar", std::nullopt, std::nullopt},
       R"({"kind":"missing_mod","mod_id":"bar","required_version":null,"wanted_by":null})",
       "missing:bar"},
      {crash::OutdatedMod{"s", "0.5.0", "0.4.2", "iris"},
       R"({"kind":"outdated_mod","mod_id":"s","required_version":"0.5.0",)"
       R"("current_version":"0.4.2","wanted_by":"iris"})",
       "outdated:s"},
      {crash::CrashingMod{"x", "x.jar", "Grund"},
       R"({"kind":"crashing_mod","mod_id":"x","filename":"x.jar","reason":"Grund"})", "crashing:x"},
      {crash::CrashingMod{"x", std::nullopt, ""},
       R"({"kind":"crashing_mod","mod_id":"x","filename":null,"reason":""})", "crashing:x"},
      {crash::OutOfMemory{}, R"({"kind":"out_of_memory","current_max_mb":null})", "oom"},
      {crash::OutOfMemory{4096}, R"({"kind":"out_of_memory","current_max_mb":4096})", "oom"},
      {crash::Unknown{"Caused by: x"}, R"({"kind":"unknown","reason":"Caused by: x"})",
       "unknown:Caused by: x"},
  };
  for (const auto& c : cases) {
    // In this file json is the project's own namespace, not the nlohmann type.
    EXPECT_EQ(json::write(c.issue).dump(), c.json);
    EXPECT_EQ(crash::key(c.issue), c.key) << c.json;
  }
}

}  // namespace
