// The rules of the crash analysis: one table, one row per rule, and the scanner of each row.
#include <algorithm>

#include "core/text.hpp"
#include "crash/analysis.hpp"

namespace crash {

namespace {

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
  // A final "\n" adds no empty line, while empty lines in between are kept: "a\r\n\nb" gives "a",
  // "" and "b". The views point into `text`, which must outlive them.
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
  // Without a second marker, find gives npos and substr keeps the whole rest.
  return rest.substr(0, rest.find(marker));
}

// True for an empty text as well, so callers test for emptiness themselves.
bool all_id_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), is_id_char);
}

// What the rules share while they scan one text.
struct Scan {
  const std::vector<std::string>& installed;  // the instance's mod file names
  std::vector<CrashIssue> issues;             // found so far, in order
};

// Where a rule looks for its triggers, and what its scanner is given.
enum class Scope {
  Text,      // the whole text, once, when it contains a trigger
  EachLine,  // each line that contains a trigger, in order
  // The text from the first trigger on, at most kModsSectionChars characters (a line cut by the
  // limit is scanned as cut).
  Section,
  // The first line that contains a trigger, only when the other rules found nothing (after the
  // de-duplication).
  Fallback,
};

struct Rule {
  std::string_view name;
  Scope scope;
  std::vector<std::string_view> triggers;  // any one of them, case-sensitive
  void (*scan)(const Rule& rule, std::string_view piece, Scan& scan);
  // The reason of the issues it finds, "{}" standing for the mod's name; empty when they have none.
  std::string_view reason;
};

std::string reason_for(const Rule& rule, std::string_view name) {
  std::string out(rule.reason);
  if (size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, name);
  return out;
}

// The last group "(id)" whose "(" stands at character position 0 to 200 of the piece and whose
// text is a non-empty run of id characters; a group whose ")" stands beyond position 199 ends
// the scan. So the limit holds for the "(" only, and a group that opens in time may close
// further on: that is how the rule is meant, not an off-by-one.
std::optional<std::string> mod_id_of(std::string_view piece) {
  // The scan keeps two positions because the limits count characters while the views are indexed
  // by bytes; `pos` and `i` must advance together, or text outside ASCII would shift the limits.
  std::optional<std::string> found;
  size_t pos = 0;  // character position
  size_t i = 0;    // byte offset of that character
  while (i < piece.size()) {
    if (piece[i] == '(') {
      size_t close = piece.find(')', i + 1);
      if (close == std::string_view::npos) break;
      std::string_view group = piece.substr(i + 1, close - i - 1);
      // A later match replaces an earlier one, and a group that does not qualify leaves the
      // earlier one in place. In "'Foo' (old) (foo)" the result is "foo".
      if (!group.empty() && all_id_chars(group)) found = std::string(group);
      // The ")" stands `group`'s length in characters after the "(".
      size_t chars = 0;
      // Counts the bytes that are not UTF-8 continuation bytes, which is the number of characters.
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

// The text after the first "(" before "requires", up to the next "(" or ")", trimmed. It may be
// empty ("Foo ( ) requires ..." names the empty mod); that is kept, not turned into none.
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

// The first word after "requires version", stripped of other characters at both ends; a word
// that strips to nothing gives the empty version, not none.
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

// The first installed name whose lower-case form contains the lower-case name, in the order
// that mods lists them (by title): "sodium" points to "Sodium-Extra-0.5.jar" when that is
// listed before "sodium-0.5.8.jar". The match is a plain substring on purpose.
std::optional<std::string> installed_file_for(std::string_view name,
                                              const std::vector<std::string>& installed) {
  std::string needle = text::to_lower(name);
  for (const auto& file : installed)
    if (contains(text::to_lower(file), needle)) return file;
  return std::nullopt;
}

void out_of_memory(const Rule&, std::string_view, Scan& s) {
  s.issues.push_back(OutOfMemory{});
}

// A loader's dependency line: a missing mod, or one in a version it does not accept. When a
// line has both phrases, "which is missing" wins.
void dependency(const Rule&, std::string_view line, Scan& s) {
  auto piece = piece_after(line, "of mod ");
  if (!piece) return;
  auto mod_id = mod_id_of(*piece);
  if (!mod_id) return;
  auto wanted_by = wanted_by_of(line);
  auto required = required_version_of(line);
  if (contains(line, "which is missing")) {
    s.issues.push_back(MissingMod{*mod_id, required, wanted_by});
  } else if (contains(line, ", got ")) {
    s.issues.push_back(OutdatedMod{*mod_id, required, current_version_of(line), wanted_by});
  }
}

// The mod is the name before ".mixins.json", or else a line's leading "[name]". A time stamp
// like "[12:00:01]" is no name, since ":" is no id character.
void mixin(const Rule& rule, std::string_view line, Scan& s) {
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
  s.issues.push_back(CrashingMod{std::string(name), installed_file_for(name, s.installed),
                                 reason_for(rule, name)});
}

// The crash report's mod table marks the suspects with "(*)". Its header words "Mod" and "ID"
// are no mods, and a mod that an earlier rule already names as crashing is not added again.
void marked_mods(const Rule& rule, std::string_view section, Scan& s) {
  for (std::string_view line : lines_of(section)) {
    if (!contains(line, "(*)")) continue;
    std::string_view t = text::trim(line);
    while (!t.empty() && t.front() == '|') t.remove_prefix(1);
    t = text::trim(t);
    while (t.starts_with("(*)")) t.remove_prefix(3);
    t = text::trim(t);
    size_t n = 0;
    while (n < t.size() && is_id_char(t[n])) ++n;
    std::string_view token = t.substr(0, n);
    if (token.empty() || token == "Mod" || token == "ID") continue;
    bool known = std::any_of(s.issues.begin(), s.issues.end(), [&](const CrashIssue& i) {
      const auto* c = std::get_if<CrashingMod>(&i);
      return c && c->mod_id == token;
    });
    if (known) continue;
    s.issues.push_back(CrashingMod{std::string(token), installed_file_for(token, s.installed),
                                   reason_for(rule, token)});
  }
}

// The reason is the line as it stands: not trimmed.
void first_exception(const Rule&, std::string_view line, Scan& s) {
  s.issues.push_back(Unknown{std::string(line)});
}

// The issues are listed in the order of this table, each rule's in the order of its lines.
const Rule kRules[] = {
    {"out of memory", Scope::Text, {"OutOfMemoryError"}, out_of_memory, ""},
    {"dependency", Scope::EachLine, {"requires version"}, dependency, ""},
    {"mixin",
     Scope::EachLine,
     {"Mixin apply failed", "Mixin prepare failed"},
     mixin,
     "Mixin von '{}' konnte nicht angewendet werden"},
    {"marked in the crash report",
     Scope::Section,
     {"-- Mods --"},
     marked_mods,
     "Im Crash-Report als Verursacher markiert"},
    {"exception", Scope::Fallback, {"Exception", "Caused by:"}, first_exception, ""},
};

bool triggers(const Rule& rule, std::string_view s) {
  return std::any_of(rule.triggers.begin(), rule.triggers.end(),
                     [&](std::string_view t) { return contains(s, t); });
}

void apply(const Rule& rule, std::string_view text, const std::vector<std::string_view>& lines,
           Scan& s) {
  switch (rule.scope) {
    case Scope::Text:
      if (triggers(rule, text)) rule.scan(rule, text, s);
      return;
    case Scope::EachLine:
      for (std::string_view line : lines)
        if (triggers(rule, line)) rule.scan(rule, line, s);
      return;
    case Scope::Section: {
      size_t at = std::string_view::npos;
      for (std::string_view t : rule.triggers) at = std::min(at, text.find(t));
      if (at != std::string_view::npos)
        rule.scan(rule, text::head_chars(text.substr(at), kModsSectionChars), s);
      return;
    }
    case Scope::Fallback:
      for (std::string_view line : lines) {
        if (triggers(rule, line)) {
          rule.scan(rule, line, s);
          return;
        }
      }
      return;
  }
}

}  // namespace

std::vector<CrashIssue> detect_issues(std::string_view text,
                                      const std::vector<std::string>& installed) {
  Scan s{installed, {}};
  const auto lines = lines_of(text);
  for (const Rule& rule : kRules)
    if (rule.scope != Scope::Fallback) apply(rule, text, lines, s);
  s.issues = dedup_issues(std::move(s.issues));
  for (const Rule& rule : kRules)
    if (rule.scope == Scope::Fallback && s.issues.empty()) apply(rule, text, lines, s);
  return std::move(s.issues);
}

}  // namespace crash
