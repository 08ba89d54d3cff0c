// crash::analyze over real files: the corpus of logs and crash reports (file in, issues out), and
// what missing, odd or broken files give.
#include "crash/analysis.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/support.hpp"

namespace fs = std::filesystem;
using J = nlohmann::json;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// Each entry in here is one case: a folder laid out like an instance, plus an expected.json with
// the issues it must give.
const fs::path kCorpus = fs::path(ZARVI_TESTDATA_DIR) / "crash";

// Goes through the written text and parses it with the nlohmann library, so tests compare what a
// reader of the answer would get. Key order plays no part in such a comparison.
J to_json(const crash::CrashAnalysis& a) {
  return J::parse(a.to_json().dump());
}

// The modification time of a path itself (links not followed), in whole seconds.
void set_mtime(const fs::path& p, time_t seconds) {
  // The first element is the access time, the second the modification time. lutimes changes a link
  // itself, which the link step in NewestCrashReport depends on.
  struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::lutimes(p.c_str(), tv), 0) << p;
}

// Lists each path below the folder with its size, or "-" for what is not a regular file. The list
// is sorted because directory iteration promises no order, and two snapshots are compared element
// by element.
std::vector<std::string> snapshot(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(e.path().string() + ":" +
                  (e.is_regular_file() ? std::to_string(fs::file_size(e.path())) : "-"));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CrashCorpus, FileInIssuesOut) {
  size_t cases = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    const std::string name = entry.path().filename().string();
    TempDir root;
    // The case is copied to instances/<name> under a fresh root, because analyze finds an instance
    // by its id below that root. Working on a copy also keeps the corpus itself out of reach.
    const fs::path inst = root.path() / "instances" / name;
    fs::create_directories(inst.parent_path());
    fs::copy(entry.path(), inst, fs::copy_options::recursive);
    // The expected answer is not part of the instance, so it goes before the first snapshot is
    // taken; otherwise its removal would look like a change made by the analysis.
    fs::remove(inst / "expected.json");
    const auto before = snapshot(root.path());

    J got = to_json(crash::analyze(Paths(root.path()), name));
    J want = J::parse(read_text(entry.path() / "expected.json"));
    EXPECT_EQ(got["issues"], want) << name;

    bool has_log = fs::exists(inst / "logs" / "latest.log");
    // A default-built J is null, which is what the answer must hold when the case has no log.
    EXPECT_EQ(got["log_path"], has_log ? J((inst / "logs" / "latest.log").string()) : J()) << name;
    if (fs::exists(inst / "crash-reports")) {
      // Takes the first entry listed as the expected report, so a corpus case should hold a single
      // file in crash-reports.
      auto report = fs::directory_iterator(inst / "crash-reports")->path();
      EXPECT_EQ(got["crash_path"], report.string()) << name;
    } else {
      EXPECT_TRUE(got["crash_path"].is_null()) << name;
    }
    EXPECT_EQ(snapshot(root.path()), before) << name << ": the analysis changed a file";
    ++cases;
  }
  // Without a lower bound, a corpus folder that had lost its cases would pass with nothing
  // checked.
  EXPECT_GE(cases, 8u);
}

TEST(CrashAnalyze, TextIsLogTailNewlineReportTail) {
  TempDir root;
  const fs::path inst = root.path() / "instances" / "i";
  // A log of 40000 characters: only its last 32000 are analysed, so the first "Caused by:" line
  // is cut off and the fallback names the second.
  std::string log = "Caused by: early\n";
  // Two bytes per character, so the log's 40000 characters take 63000 bytes. The last 32000
  // characters begin among these, 8000 characters into the file.
  for (int i = 0; i < 23000; ++i) log += "\xC3\xBC";
  // The filler brings the log to exactly 40000 characters: the two "Caused by:" pieces take 17
  // each and the two-byte characters 23000, which leaves 16966.
  log += "\nCaused by: late\n" + std::string(40000 - 17 - 23000 - 17, 'a');
  write_text(inst / "logs" / "latest.log", log);
  write_text(inst / "crash-reports" / "crash-1.txt", "report");
  auto a = crash::analyze(Paths(root.path()), "i");
  ASSERT_EQ(a.issues.size(), 1u);
  EXPECT_EQ(a.issues[0], crash::CrashIssue(crash::Unknown{"Caused by: late"}));
  // The excerpt is the last 4000 characters of the joined text: 3993 from the log, one newline and
  // the six of "report".
  EXPECT_EQ(a.raw_excerpt, std::string(3993, 'a') + "\nreport");
  // A text of 3999 characters is the excerpt unchanged.
  write_text(inst / "logs" / "latest.log", std::string(3998, 'z'));
  // With the report gone the text is the log and its newline, 3999 characters, just below the
  // excerpt's limit.
  fs::remove_all(inst / "crash-reports");
  EXPECT_EQ(crash::analyze(Paths(root.path()), "i").raw_excerpt, std::string(3998, 'z') + "\n");
}

TEST(CrashAnalyze, MissingOddAndBrokenFiles) {
  // log_path says whether the answer names the log, which is a separate matter from whether its
  // text could be read.
  struct Case {
    const char* what;
    std::function<void(const fs::path& inst)> make;
    bool log_path;
    std::string excerpt;
  };
  // Two outcomes are kept apart here. A log that is read adds its tail and a newline, even when it
  // is empty, while one that cannot be read or decoded adds nothing. In both cases its path is
  // still reported, so just the first two rows expect none.
  const std::vector<Case> cases = {
      {"nothing at all", [](const fs::path&) {}, false, ""},
      {"an empty instance directory", [](const fs::path& i) { fs::create_directories(i); }, false,
       ""},
      {"an empty log", [](const fs::path& i) { write_text(i / "logs" / "latest.log", ""); }, true,
       "\n"},
      {"a log that is not UTF-8 adds nothing, not even the newline",
       [](const fs::path& i) {
         write_text(i / "logs" / "latest.log", "java.lang.OutOfMemoryError \xFF\xFE");
         write_text(i / "crash-reports" / "c.txt", "tail");
       },
       true, "tail"},
      {"a log cut inside a character",
       [](const fs::path& i) { write_text(i / "logs" / "latest.log", "abc\xE2\x82"); }, true, ""},
      {"a folder in the log's place",
       [](const fs::path& i) { fs::create_directories(i / "logs" / "latest.log"); }, true, ""},
      {"a pipe in the log's place is not waited for",
       [](const fs::path& i) {
         fs::create_directories(i / "logs");
         // Nothing ever writes to this pipe, so an analysis that waited for a writer or for data
         // would hang the test.
         ASSERT_EQ(::mkfifo((i / "logs" / "latest.log").c_str(), 0644), 0);
       },
       true, ""},
      {"an unreadable log",
       [](const fs::path& i) {
         write_text(i / "logs" / "latest.log", "secret");
         // Removing the permissions does not keep root from reading, so the expected excerpt
         // depends on the effective user.
         fs::permissions(i / "logs" / "latest.log", fs::perms::none);
       },
       true, ::geteuid() == 0 ? "secret\n" : ""},
      {"a link to a log is read",
       [](const fs::path& i) {
         write_text(i / "elsewhere.txt", "linked");
         fs::create_directories(i / "logs");
         fs::create_symlink(i / "elsewhere.txt", i / "logs" / "latest.log");
       },
       true, "linked\n"},
      {"lines of 1 MB",
       [](const fs::path& i) {
         // Both lines are longer than the tail, so what remains comes from the second alone: 3999
         // times 'b' and the added newline make the 4000 characters of the excerpt.
         write_text(i / "logs" / "latest.log",
                    std::string(1 << 20, 'a') + "\n" + std::string(1 << 20, 'b'));
       },
       true, std::string(3999, 'b') + "\n"},
  };
  for (const auto& c : cases) {
    // A new root for each row keeps the files of one case from reaching the next.
    TempDir root;
    const fs::path inst = root.path() / "instances" / "inst";
    c.make(inst);
    auto a = crash::analyze(Paths(root.path()), "inst");
    EXPECT_EQ(a.log_path.has_value(), c.log_path) << c.what;
    EXPECT_EQ(a.raw_excerpt, c.excerpt) << c.what;
  }
}

TEST(CrashAnalyze, ReadTailChecksUtf8AcrossPieces) {
  // The file is read in pieces of 1 MiB; characters that straddle a piece's end still count, and
  // a bad byte anywhere (also far before the tail) spoils the whole file.
  const size_t mib = 1 << 20;
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> tail;
  };
  // The lengths decide where a character is split. After mib - 1 bytes, the first byte of the next
  // character ends piece one and the rest opens piece two; after 2 * mib - 2 bytes, a three-byte
  // character has two bytes in piece two and one in piece three. The surrogate row is split the
  // same way: ED is a valid first byte, and only together with A0 from the next piece is it wrong.
  // nullopt means the file was refused, which differs from the empty tail of an empty file.
  const Case cases[] = {
      {"a character over the first boundary", std::string(mib - 1, 'a') + "\xF0\x9F\x98\x80z",
       "a\xF0\x9F\x98\x80z"},
      {"a character over the second boundary",
       std::string(2 * mib - 2, 'a') + "\xE2\x82\xAC" + std::string(10, 'b'),
       "\xE2\x82\xAC" + std::string(10, 'b')},
      {"a bad byte early", "\xC0" + std::string(3 * mib, 'a'), std::nullopt},
      {"a surrogate at the boundary", std::string(mib - 1, 'a') + "\xED\xA0\x80", std::nullopt},
      {"an overlong form",
       "\xC0\xAF"
       "abc",
       std::nullopt},
      {"the file ends inside a character", std::string(mib, 'a') + "\xF0\x9F", std::nullopt},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_text(dir.path() / "f", c.bytes);
    // Ask for as many characters as the expected tail has.
    size_t chars = 12;
    if (c.tail) {
      chars = 0;
      // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters.
      // The first row's tail has six bytes but three characters.
      for (unsigned char b : *c.tail) chars += (b & 0xC0) != 0x80;
    }
    auto got = crash::read_tail(dir.path() / "f", chars);
    EXPECT_EQ(got, c.tail) << c.what;
  }
}

TEST(CrashAnalyze, NewestCrashReport) {
  TempDir root;
  const fs::path reports = root.path() / "instances" / "i" / "crash-reports";
  write_text(reports / "b-old.txt", "Caused by: old");
  write_text(reports / "a-new.txt", "Caused by: new");
  // The times are set after writing, since a write would move them to the present. They run
  // against the names: the newer file sorts first, so choosing the last name would pick the wrong
  // one.
  set_mtime(reports / "b-old.txt", 1'700'000'000);
  set_mtime(reports / "a-new.txt", 1'700'000'001);
  auto a = crash::analyze(Paths(root.path()), "i");
  EXPECT_EQ(a.crash_path, (reports / "a-new.txt").string());
  EXPECT_TRUE(a.log_path == std::nullopt);
  EXPECT_EQ(a.raw_excerpt, "Caused by: new");  // no newline before a report without a log

  // Folders and links count with their own time; the newest entry may be a folder (read fails).
  fs::create_directories(reports / "folder");
  // The folder becomes the newest entry and is chosen although it has no text. There is no step
  // back to the older, readable reports, hence the empty excerpt.
  set_mtime(reports / "folder", 1'700'000'005);
  a = crash::analyze(Paths(root.path()), "i");
  EXPECT_EQ(a.crash_path, (reports / "folder").string());
  EXPECT_EQ(a.raw_excerpt, "");
  fs::create_symlink(reports / "b-old.txt", reports / "link");
  // The link's own time makes it the newest. Judged by its target, which has the oldest time here,
  // it would lose to the folder. Its text still comes from the target.
  set_mtime(reports / "link", 1'700'000'009);
  a = crash::analyze(Paths(root.path()), "i");
  EXPECT_EQ(a.crash_path, (reports / "link").string());
  EXPECT_EQ(a.raw_excerpt, "Caused by: old");
}

// With equal times a later entry must not replace an earlier one, so the search may switch only to
// a strictly newer file.
TEST(CrashAnalyze, EqualTimesTheFirstListedWins) {
  TempDir root;
  const fs::path reports = root.path() / "reports";
  for (const char* n : {"x1", "x2", "x3", "x4"}) {
    write_text(reports / n, n);
    set_mtime(reports / n, 1'600'000'000);
  }
  auto first = fs::directory_iterator(reports)->path();  // the same listing order as readdir
  EXPECT_EQ(crash::newest_file(reports), first);
  // A folder that does not exist and, below, a path that is a plain file both give no result
  // instead of an exception.
  EXPECT_EQ(crash::newest_file(root.path() / "none"), std::nullopt);
  write_text(root.path() / "file", "x");
  EXPECT_EQ(crash::newest_file(root.path() / "file"), std::nullopt);
}

TEST(CrashAnalyze, IdsThatAreNoPlainComponentReadNothing) {
  TempDir root;
  // Files an id like ".." would reach if it were joined.
  write_text(root.path() / "logs" / "latest.log", "java.lang.OutOfMemoryError");
  write_text(root.path() / "instances" / "logs" / "latest.log", "java.lang.OutOfMemoryError");
  // The explicit length keeps the NUL byte and the x after it; built from the literal alone, the
  // string would end at "..".
  for (const std::string& id :
       std::vector<std::string>{"", ".", "..", "a/b", "..\\x", std::string("..\0x", 4), "/"}) {
    J got = to_json(crash::analyze(Paths(root.path() / "instances" / "x"), id));
    EXPECT_EQ(got, J::parse(R"({"log_path":null,"crash_path":null,"raw_excerpt":"",
                                   "issues":[]})"))
        << id;
    // From this root the planted logs are within reach: ".." would lead to logs/latest.log at the
    // root, and "" or "." to the one under instances. A joined id would therefore show up as an
    // out-of-memory issue.
    got = to_json(crash::analyze(Paths(root.path()), id));
    EXPECT_TRUE(got["issues"].empty()) << id;
  }
}

TEST(CrashAnalyze, ModFilesAreMatchedInTheListingsOrder) {
  // The mods are listed by title, so the file with the title sorting first is matched, not the
  // one whose name does.
  TempDir root;
  const fs::path inst = root.path() / "instances" / "i";
  write_text(inst / "logs" / "latest.log", "Mixin apply failed sodium.mixins.json:A\n");
  write_text(inst / "mods" / "a-sodium.jar", "x");
  // The metadata below and the expected filename both name this file without its .disabled ending.
  write_text(inst / "mods" / "z-sodium-extra.jar.disabled", "x");
  // Both file names contain the mod id from the log. The title given here starts with "0" and puts
  // the z file ahead of the a file, so it is the one matched.
  write_text(inst / "zarvi-meta.json",
             R"({"mods":{"z-sodium-extra.jar":{"project_id":"p","version_id":"v",)"
             R"("version_number":"1","project_title":"0 Sodium Extra"}}})");
  auto a = crash::analyze(Paths(root.path()), "i");
  EXPECT_EQ(to_json(a)["issues"], J::parse(R"([{"kind":"crashing_mod","mod_id":"sodium",
      "filename":"z-sodium-extra.jar",
      "reason":"Mixin von 'sodium' konnte nicht angewendet werden"}])"));
}

TEST(CrashAnalyze, AnswerShape) {
  crash::CrashAnalysis a;
  a.log_path = "/l";
  a.issues = {crash::OutOfMemory{}, crash::Unknown{"r"}};
  // This compares text, so it also fixes the order of the keys and that absent values are written
  // as null, not left out.
  EXPECT_EQ(a.to_json().dump(),
            R"({"log_path":"/l","crash_path":null,"raw_excerpt":"","issues":[)"
            R"({"kind":"out_of_memory","current_max_mb":null},{"kind":"unknown","reason":"r"}]})");
}

}  // namespace
