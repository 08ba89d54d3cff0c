/*
 * Checks path texts against a set of naming rules, and joins relative paths and link targets to a
 * root directory, giving nothing when the result would leave it. The rule checks look at text
 * alone; the two resolve_under functions also ask the file system, so that symbolic links in the
 * directories are followed before the comparison with the root. Both expect a root that is already
 * canonical.
 */
#include "core/safe_path.hpp"

#include <system_error>

namespace safe {
namespace fs = std::filesystem;
namespace {

// The explicit length keeps the NUL in the set; built from the literal alone, the view would end
// before it.
constexpr std::string_view kNoNameChars("/\\\0", 3);

bool plain_name(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of(kNoNameChars) == s.npos;
}

bool file_name(std::string_view s) {
  return !s.empty() && s != ".." && s.find_first_of(kNoNameChars) == s.npos;
}

bool rel_path(std::string_view s) {
  if (s.empty() || s.front() == '/') return false;
  size_t start = 0;
  while (true) {
    size_t slash = s.find('/', start);
    // Every part must be a plain name, so "a//b", "a/" and "a/./b" are all refused.
    if (!plain_name(s.substr(start, slash == s.npos ? s.npos : slash - start))) return false;
    if (slash == s.npos) return true;
    start = slash + 1;
  }
}

// Split at "/" as a path library does: a repeated "/" and a trailing one give no part, and a "."
// after the first part is dropped.
bool pack_path(std::string_view s) {
  if (s.empty() || s.front() == '/' || s.find_first_of(std::string_view("\\\0", 2)) != s.npos)
    return false;
  size_t start = 0;
  bool first = true, any = false;
  // The bound is inclusive, and start moves past the end after the last part. For "a/" the parts
  // are "a" and an empty one at 2, then start is 3 and the loop ends.
  while (start <= s.size()) {
    size_t slash = s.find('/', start);
    if (slash == s.npos) slash = s.size();
    std::string_view part = s.substr(start, slash - start);
    if (!part.empty()) {
      if (part == ".." || (part == "." && first)) return false;
      if (part != ".") any = true;
      first = false;
    }
    start = slash + 1;
  }
  return any;
}

// The parts as the file-system library gives them (a repeated "/" counts once, a trailing one
// leaves an empty last part).
bool link_target(std::string_view s) {
  if (s.empty() || s.front() == '/' || s.find('\0') != s.npos) return false;
  // ".." is accepted only before the first named part: "../../lib/x" passes, "a/../b" does not.
  bool climbing = true;
  for (const auto& part : fs::path(std::string(s))) {
    if (part == "..") {
      if (!climbing) return false;
    } else {
      climbing = false;
      if (!plain_name(part.native())) return false;
    }
  }
  return true;
}

// True when `p` is `root` or lies below it (both already without "." and ".." parts).
bool is_within(const fs::path& root, const fs::path& p) {
  // Comparing whole components keeps "/data/packs2" from counting as inside "/data/packs", as a
  // text prefix would. A trailing "/" on the root would add an empty component that matches no
  // name.
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return true;
}

}  // namespace

namespace detail {

bool meets(Rule rule, std::string_view text) {
  switch (rule) {
    case Rule::PlainName:
      return plain_name(text);
    case Rule::FileName:
      return file_name(text);
    case Rule::RelPath:
      return rel_path(text);
    case Rule::PackPath:
      return pack_path(text);
    case Rule::LinkTarget:
      return link_target(text);
  }
  return false;
}

}  // namespace detail

const char* describe(Rule rule) {
  switch (rule) {
    case Rule::PlainName:
      return "one plain path component";
    case Rule::FileName:
      return "a file name";
    case Rule::RelPath:
      return "a plain relative path";
    case Rule::PackPath:
      return "a relative path";
    case Rule::LinkTarget:
      return "a relative link target";
  }
  return "a path";
}

std::optional<fs::path> resolve_under(const fs::path& root, std::string_view rel) {
  auto parsed = RelPath::parse(rel);
  if (!parsed) return std::nullopt;
  const fs::path r(parsed->str());
  std::error_code ec;
  // Only the parent is resolved, and it need not exist yet. The last name is joined back
  // unresolved, so a link standing at that name is not followed here.
  fs::path parent = fs::weakly_canonical((root / r).parent_path(), ec);
  if (ec || !is_within(root, parent)) return std::nullopt;
  return parent / r.filename();
}

std::optional<fs::path> resolve_under(const fs::path& root, const fs::path& dir,
                                      const LinkTarget& target) {
  std::error_code ec;
  fs::path real_dir = fs::weakly_canonical(dir, ec);
  if (ec) return std::nullopt;
  // Since ".." parts can only lead the target and the directory is already resolved, they can be
  // removed as text. From "/r/a/b", "../c" gives "/r/a/c", while "../../../c" gives "/c" and is
  // refused for root "/r".
  fs::path place = (real_dir / target).lexically_normal();
  if (!is_within(root, place)) return std::nullopt;
  return place;
}

}  // namespace safe
