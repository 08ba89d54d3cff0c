#pragma once
// The analysis of a crashed game: the tail of the instance's logs/latest.log and of its newest
// crash report, scanned for a few known causes.
//
//   CrashAnalysis a = crash::analyze(paths, instance_id);
//
// It never fails and never writes: a missing, unreadable or non-UTF-8 file, or one that is no
// regular file, only makes it poorer. Each file is streamed (checked as UTF-8 on the way, only its
// tail kept), so a log of any size costs the same memory; of a log larger than 64 MiB only its
// last 64 MiB are read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/safe_path.hpp"
#include "crash/issue.hpp"
#include "paths/paths.hpp"

namespace crash {

// How much of each file, of the examined text and of the excerpt counts, in characters.
inline constexpr size_t kFileTailChars = 32000;
inline constexpr size_t kExcerptChars = 4000;
inline constexpr size_t kModsSectionChars = 8000;

// The analysis of the instance instances/<id>. An id that is not one plain path component names
// no directory: the empty analysis, nothing read.
CrashAnalysis analyze(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id);

// Its parts, in the order analyze uses them:
// the entry of the directory with the latest modification time (its own, links not followed; the
// first listed wins a tie), or none;
std::optional<std::filesystem::path> newest_file(const std::filesystem::path& dir);
// the last n characters of a regular file that is valid UTF-8 throughout, or none; of a file
// larger than 64 MiB only the last 64 MiB count (a character cut at their front left out);
std::optional<std::string> read_tail(const std::filesystem::path& file, size_t n);
// the issues that the rules find in the text (their table is in detect.cpp), de-duplicated, or
// the one fallback issue.
// `installed` are the instance's mod file names, matched to the mod ids of crashing mods.
std::vector<CrashIssue> detect_issues(std::string_view text,
                                      const std::vector<std::string>& installed);

}  // namespace crash
