#pragma once
// Names and relative paths that come from outside (the page, a downloaded document, an archive)
// and become part of a file-system path. Each rule is a type that only its parser builds, so a
// value of the type has met its rule, and joining it onto a folder stays inside that folder:
//
//   PlainName   one path component: not empty, not "." or "..", no "/", "\" or NUL byte
//   FileName    a file's name in a given folder: PlainName's rule, except that a lone "." passes
//               (it names the folder itself, where no file can be made)
//   RelPath     plain names joined by "/": not empty, not absolute, no empty, "." or ".." part
//   PackPath    a relative path as modpacks write it: not empty, not absolute, no "\" or NUL byte,
//               no ".." part and no leading "." part; a repeated "/" and a later "." part count
//               as nothing, and something other than "." must remain; the text is kept as given
//   LinkTarget  the target of a relative link: ".." parts only at its start, every other part a
//               plain name
//
//   auto name = TRY(safe::PlainName::parse(id, LauncherError::instance_not_found));
//   std::filesystem::path dir = root / "instances" / name;  // one folder below "instances"
//
// Parsing gives the value or none; with an error function, the value or that function's error
// for the text. The caller chooses the error, since its own rule says what a bad text leads to
// (an instance id is "instance not found: <id>", a mod's file name "invalid filename").
//
// A text read from a document or from a command's arguments is held as Parsed<T>: the text as it
// came, and the T parsed from it once, when it meets the rule. Its user asks for the T at the
// point where a bad text has its outcome (it is skipped, or it fails with a given error), so the
// order of the checks and the outcome stay those of the rule that uses it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.hpp"
#include "core/json_schema.hpp"
#include "core/result.hpp"

namespace safe {

enum class Rule { PlainName, FileName, RelPath, PackPath, LinkTarget };

namespace detail {
// Whether the text meets the rule: for the parsers below only.
bool meets(Rule rule, std::string_view text);
}  // namespace detail

// What the rule asks for, in words ("one plain path component", ...).
const char* describe(Rule rule);

template <Rule R>
class Valid {
 public:
  static std::optional<Valid> parse(std::string_view text) {
    if (!detail::meets(R, text)) return std::nullopt;
    return Valid(std::string(text));
  }
  // The value, or `error(text)`: a LauncherError made from the text as a std::string.
  template <class E>
  static Result<Valid> parse(std::string_view text, E&& error) {
    if (auto v = parse(text)) return std::move(*v);
    return std::forward<E>(error)(std::string(text));
  }

  const std::string& str() const { return text_; }

  bool operator==(const Valid&) const = default;
  friend bool operator==(const Valid& v, std::string_view text) { return v.text_ == text; }
  friend std::filesystem::path operator/(const std::filesystem::path& dir, const Valid& v) {
    return dir / v.text_;
  }

 private:
  explicit Valid(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

using PlainName = Valid<Rule::PlainName>;
using FileName = Valid<Rule::FileName>;
using RelPath = Valid<Rule::RelPath>;
using PackPath = Valid<Rule::PackPath>;
using LinkTarget = Valid<Rule::LinkTarget>;

// A text as it came, with the T parsed from it when it meets T's rule. Made from any text; the
// default is the empty text, which meets no rule.
template <class T>
class Parsed {
 public:
  Parsed() : Parsed(std::string()) {}
  // Implicit by design: any text converts, and its verdict comes with it.
  Parsed(std::string text) : text_(std::move(text)), value_(T::parse(text_)) {}  // NOLINT
  Parsed(std::string_view text) : Parsed(std::string(text)) {}                   // NOLINT
  Parsed(const char* text) : Parsed(std::string(text)) {}                        // NOLINT

  // The text as it came: for messages, and for uses that are no path.
  const std::string& text() const { return text_; }
  // The value, or nullptr when the text breaks the rule.
  const T* get() const { return value_ ? &*value_ : nullptr; }
  // The value, or `error(text)`.
  template <class E>
  Result<T> require(E&& error) const {
    if (value_) return *value_;
    return std::forward<E>(error)(text_);
  }

  bool operator==(const Parsed& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  std::optional<T> value_;
};

// Where `rel` lies below `root` (a canonical directory) once the links already on disk are
// followed in its folders; its last part is not followed, being what is about to be made there.
// None when the text is no plain relative path, or that place is not inside `root`.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root,
                                                   std::string_view rel);
// Where a link made in `dir` (a real folder inside `root`) with `target` leads, when that place is
// inside `root`; none otherwise. Since every link is held to this, no later link can move it.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root,
                                                   const std::filesystem::path& dir,
                                                   const LinkTarget& target);

}  // namespace safe

namespace json {

// A field of a record or an argument of a command: any JSON string, held with its rule's verdict,
// and written back as the same string. Another JSON type fails like any text field.
template <class T>
struct Reader<safe::Parsed<T>> {
  static Result<safe::Parsed<T>> read(const Value& v) {
    return safe::Parsed<T>(TRY(json::read<std::string>(v)));
  }
};
template <class T>
struct Writer<safe::Parsed<T>> {
  static Out write(const safe::Parsed<T>& p) { return Out(p.text()); }
};
template <class T>
struct Describe<safe::Parsed<T>> {
  static std::string type(Schema&) { return "string"; }
};

}  // namespace json
