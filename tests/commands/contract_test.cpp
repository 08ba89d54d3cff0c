// The command table as the page must see it: ui/src/contract.json is the table written out (the
// page's tests hold contract.ts and types.ts against that file), and the records written by hand
// write the keys they describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "commands/dispatch.hpp"
#include "crash/issue.hpp"
#include "mods/meta.hpp"
#include "support/support.hpp"

namespace {

// Built from the source folder fixed at compile time, so the test finds the file from any working
// directory.
const std::filesystem::path kContractFile =
    std::filesystem::path(ZARVI_SOURCE_DIR) / "ui" / "src" / "contract.json";

// Keeps the order in which the object yields its keys. Callers compare the vectors directly, so a
// changed order fails as well as a missing key.
std::vector<std::string> keys_of(const json::Out& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// A final newline adds no empty last line: "a\n" and "a" both give one line. Texts that differ
// only there are unequal but yield no numbered difference.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The first lines where the texts differ, numbered: "12: - old" and "12: + new".
std::string first_differences(const std::string& committed, const std::string& table) {
  auto a = lines_of(committed), b = lines_of(table);
  std::string out;
  int shown = 0;
  // Lines are compared by number, not aligned, so one inserted line makes those after it differ as
  // well. The limit of six keeps the message short.
  for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
    std::string x = i < a.size() ? a[i] : "", y = i < b.size() ? b[i] : "";
    if (x == y) continue;
    out += std::to_string(i + 1) + ": - " + x + "\n" + std::to_string(i + 1) + ": + " + y + "\n";
    ++shown;
  }
  return out;
}

// ZARVI_WRITE_CONTRACT=1 writes the file instead of comparing.
TEST(Contract, TheCommittedFileIsTheTableWrittenOut) {
  const std::string text = json::dump_pretty(commands::command_contract()) + "\n";
  // Only the presence of the variable counts, whatever its value. The skip then ends the test, so
  // a run that writes the file is not reported as a passed comparison.
  if (std::getenv("ZARVI_WRITE_CONTRACT")) {
    std::ofstream(kContractFile, std::ios::binary) << text;
    GTEST_SKIP() << "wrote " << kContractFile;
  }
  const std::string committed = testing_support::read_text(kContractFile);
  // Comparing inside EXPECT_TRUE keeps both whole texts out of the failure message, leaving the
  // short list of differences.
  EXPECT_TRUE(committed == text)
      << kContractFile << " differs from the command table (- the file, + the table):\n"
      << first_differences(committed, text) << "When the change is meant, rewrite the file with "
      << "ZARVI_WRITE_CONTRACT=1 tests/commands_contract_test, and the page's tests (ui: npx "
      << "vitest run src/contract.test.ts) say what the page must follow.";
}

TEST(Contract, EveryCommandIsWrittenInTableOrder) {
  const json::Out contract = commands::command_contract();
  std::vector<std::string> names;
  for (const auto& row : contract["commands"]) names.push_back(row["name"]);
  const auto& table = commands::command_names();
  EXPECT_EQ(names, std::vector<std::string>(table.begin(), table.end()));
}

TEST(Contract, RecordsWrittenByHandWriteTheKeysTheyDescribe) {
  const json::Out records = commands::command_contract()["records"];
  mods::InstalledMod bare{"a.jar", 1, true, std::nullopt};
  mods::InstalledMod origin{"b.jar", 2, false, mods::ModEntryMeta{"p", "v", "1", "T", "i"}};
  // A mod without an origin has to write the same keys, in the same order, as one with it.
  for (const auto& m : {bare, origin})
    EXPECT_EQ(keys_of(json::write(m)), keys_of(records["InstalledMod"])) << m.filename;

  const std::pair<const char*, crash::CrashIssue> issues[] = {
      {"CrashIssue:missing_mod", crash::MissingMod{"m", "1", "w"}},
      {"CrashIssue:outdated_mod", crash::OutdatedMod{"m", "2", "1", "w"}},
      {"CrashIssue:crashing_mod", crash::CrashingMod{"m", "m.jar", "r"}},
      {"CrashIssue:out_of_memory", crash::OutOfMemory{}},
      {"CrashIssue:unknown", crash::Unknown{"r"}},
  };
  for (const auto& [name, issue] : issues) {
    SCOPED_TRACE(name);
    json::Out written = json::write(issue);
    ASSERT_TRUE(records.contains(name));
    EXPECT_EQ(keys_of(written), keys_of(records[name]));
    // The compact dump of a string includes its quotes, so the contract's type for "kind" is the
    // quoted literal and not a general string type.
    EXPECT_EQ(json::dump_compact(written["kind"]), records[name]["kind"]["type"]);
  }
}

}  // namespace
