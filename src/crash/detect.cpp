// The four rules of the crash analysis, written as plain scanners.
#include <algorithm>

#include "core/text.hpp"
#include "crash/analysis.hpp"

namespace crash {

namespace {

constexpr std::string_view kMixinReason1 = "Mixin von '";
constexpr std::string_view kMixinReason2 = "' konnte nicht angewendet werden";
constexpr std::string_view kReportReason = "Im Crash-Report als Verursacher markiert";
// A "(" after this character position of the mod piece starts no group.
constexpr size_t kLastGroupStart = 200;

// An ASCII letter, an ASCII digit, "_" or "-".
bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool contains(std::string_view s, std::string_view what) {
  return s.find(what) != std::string_view::npos;
}

// The lines split at "\n", each without a "\r" directly before its "\n".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      out.push_back(text);
      break;
    }
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    text.remove_prefix(nl + 1);
  }
  return out;
}

// The part after the first `marker`, up to the next `marker` if there is one.
std::optional<std::string_view> piece_after(std::string_view line, std::string_view marker) {
  size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + marker.size());
  return rest.substr(0, rest.find(marker));
}

bool all_id_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), is_id_char);
}

// The last group "(id)" whose "(" stands at character position 0 to 200 of the piece and whose
// text is a non-empty run of id characters; a group whose ")" stands beyond position 199 ends
// the scan.
std::optional<std::string> mod_id_of(std::string_view piece) {
  std::optional<std::string> found;
  size_t pos = 0;  // character position
  size_t i = 0;    // byte offset of that character
  while (i < piece.size()) {
    if (piece[i] == '(') {
      size_t close = piece.find(')', i + 1);
      if (close == std::string_view::npos) break;
      std::string_view group = piece.substr(i + 1, close - i - 1);
      if (!group.empty() && all_id_chars(group)) found = std::string(group);
      // The ")" stands `group`'s length in characters after the "(".
      size_t chars = 0;
      for (unsigned char c : group) chars += (c & 0xC0) != 0x80;
      size_t close_pos = pos + 1 + chars;
      if (close_pos > kLastGroupStart - 1) break;
      pos = close_pos + 1;
      i = close + 1;
      continue;
    }
    if (pos > kLastGroupStart - 1) break;
    ++pos;
    ++i;
    while (i < piece.size() && (static_cast<unsigned char>(piece[i]) & 0xC0) == 0x80) ++i;
  }
  return found;
}

std::optional<std::string> wanted_by_of(std::string_view line) {
  std::string_view before = line.substr(0, line.find("requires"));
  size_t open = before.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view part = before.substr(open + 1);
  part = part.substr(0, part.find('('));
  part = part.substr(0, part.find(')'));
  return std::string(text::trim(part));
}

bool is_version_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '+';
}

std::optional<std::string> required_version_of(std::string_view line) {
  auto piece = piece_after(line, "requires version");
  auto word = piece ? text::first_word(*piece) : std::nullopt;
  if (!word) return std::nullopt;
  // Every byte of a character outside ASCII is no version character, so the ends strip by byte.
  std::string_view w = *word;
  while (!w.empty() && !is_version_char(w.front())) w.remove_prefix(1);
  while (!w.empty() && !is_version_char(w.back())) w.remove_suffix(1);
  return std::string(w);
}

std::optional<std::string> current_version_of(std::string_view line) {
  auto piece = piece_after(line, ", got ");
  auto word = piece ? text::first_word(*piece) : std::nullopt;
  if (!word) return std::nullopt;
  std::string_view w = *word;
  while (!w.empty() && (w.back() == '.' || w.back() == '!')) w.remove_suffix(1);
  return std::string(w);
}

void dependency_rule(std::string_view line, std::vector<CrashIssue>& out) {
  auto piece = piece_after(line, "of mod ");
  if (!piece) return;
  auto mod_id = mod_id_of(*piece);
  auto wanted_by = wanted_by_of(line);
  auto required = required_version_of(line);
  if (contains(line, "which is missing")) {
    if (mod_id) out.push_back(CrashIssue::missing(*mod_id, required, wanted_by));
  } else if (contains(line, ", got ")) {
    auto current = current_version_of(line);
    if (mod_id) out.push_back(CrashIssue::outdated(*mod_id, required, current, wanted_by));
  }
}

std::optional<std::string> installed_file_for(std::string_view name,
                                              const std::vector<std::string>& installed) {
  std::string needle = text::to_lower(name);
  for (const auto& file : installed)
    if (contains(text::to_lower(file), needle)) return file;
  return std::nullopt;
}

void mixin_rule(std::string_view line, const std::vector<std::string>& installed,
                std::vector<CrashIssue>& out) {
  std::string_view name;
  size_t at = line.find(".mixins.json");
  if (at != std::string_view::npos) {
    size_t b = at;
    while (b > 0 && is_id_char(line[b - 1])) --b;
    name = line.substr(b, at - b);
  }
  if (name.empty()) {
    size_t close = line.find(']');
    if (line.empty() || line.front() != '[' || close == std::string_view::npos) return;
    std::string_view inner = line.substr(1, close - 1);
    if (inner.empty() || !all_id_chars(inner)) return;
    name = inner;
  }
  std::string reason = std::string(kMixinReason1) + std::string(name) + std::string(kMixinReason2);
  out.push_back(CrashIssue::crashing(std::string(name), installed_file_for(name, installed),
                                     std::move(reason)));
}

void mods_section_rule(std::string_view text, const std::vector<std::string>& installed,
                       std::vector<CrashIssue>& out) {
  size_t at = text.find("-- Mods --");
  if (at == std::string_view::npos) return;
  std::string_view section = text::head_chars(text.substr(at), kModsSectionChars);
  for (std::string_view line : lines_of(section)) {
    if (!contains(line, "(*)")) continue;
    std::string_view s = text::trim(line);
    while (!s.empty() && s.front() == '|') s.remove_prefix(1);
    s = text::trim(s);
    while (s.starts_with("(*)")) s.remove_prefix(3);
    s = text::trim(s);
    size_t n = 0;
    while (n < s.size() && is_id_char(s[n])) ++n;
    std::string_view token = s.substr(0, n);
    if (token.empty() || token == "Mod" || token == "ID") continue;
    bool known = std::any_of(out.begin(), out.end(), [&](const CrashIssue& i) {
      return i.kind == CrashIssue::Kind::CrashingMod && i.mod_id == token;
    });
    if (known) continue;
    out.push_back(CrashIssue::crashing(std::string(token), installed_file_for(token, installed),
                                       std::string(kReportReason)));
  }
}

}  // namespace

std::vector<CrashIssue> detect_issues(std::string_view text,
                                      const std::vector<std::string>& installed) {
  std::vector<CrashIssue> out;
  if (contains(text, "OutOfMemoryError")) out.push_back(CrashIssue::out_of_memory());
  const auto lines = lines_of(text);
  for (std::string_view line : lines)
    if (contains(line, "requires version")) dependency_rule(line, out);
  for (std::string_view line : lines)
    if (contains(line, "Mixin apply failed") || contains(line, "Mixin prepare failed"))
      mixin_rule(line, installed, out);
  mods_section_rule(text, installed, out);
  out = dedup_issues(std::move(out));
  if (out.empty()) {
    for (std::string_view line : lines) {
      if (contains(line, "Exception") || contains(line, "Caused by:")) {
        out.push_back(CrashIssue::unknown(std::string(line)));
        break;
      }
    }
  }
  return out;
}

}  // namespace crash
