#pragma once
// One field list per record: it drives the record's reading (through json::Record), its writing
// and the order of its keys, so a field cannot be added on one side only.
//
//   struct ModpackRef {
//     std::string project_id;
//     std::optional<std::string> icon_url;
//     uint32_t downloads = 0;
//
//     static auto json_fields() {
//       return json::fields("struct ModpackRef",
//                           json::req("project_id", &ModpackRef::project_id),
//                           json::opt("icon_url", &ModpackRef::icon_url),         // null: none
//                           json::def("downloads", &ModpackRef::downloads, 0u));  // absent: 0
//     }
//   };
//
//   auto ref = json::from_str<ModpackRef>(text);  // Reader<ModpackRef> comes from the list
//   json::Out out = json::write(*ref);            // {"project_id": ..., "icon_url": null, ...}
//
// The name ("struct ModpackRef") is the one the reader's messages use. Every field is written,
// in the list's order; an empty optional is written as null. A field's type needs a Reader and a
// Writer: the built-in ones (bool, numbers, text, optional, vector, map, json::Value, UtcTime),
// a name or path from outside (safe::Parsed, core/safe_path.hpp), a unit-variant enum's (see
// json::read_variant), or another record with a field list. Records of outside documents that
// are only read may hold json::loose and json::given fields, which have no Writer.
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/json.hpp"

namespace json {

enum class Presence {
  Required,  // absent: "missing field `key`"
  Optional,  // absent or null: none
  // Optional in the object form, but its element must be there in the array form.
  OptionalPositional,
  Default,  // absent: the default value
  // Optional, read from the object form only: not one of the array form's elements.
  ObjectOnly,
};

template <class R, class T>
struct Field {
  const char* key;
  T R::*member;
  Presence presence;
  T fallback{};
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class R, class T>
constexpr Field<R, T> req(const char* key, T R::*member) {
  return {key, member, Presence::Required};
}
template <class R, class T>
constexpr Field<R, std::optional<T>> opt(const char* key, std::optional<T> R::*member) {
  return {key, member, Presence::Optional};
}
template <class R, class T>
constexpr Field<R, std::optional<T>> opt_positional(const char* key, std::optional<T> R::*member) {
  return {key, member, Presence::OptionalPositional};
}
template <class R, class T>
constexpr Field<R, std::optional<T>> object_only(const char* key, std::optional<T> R::*member) {
  return {key, member, Presence::ObjectOnly};
}
template <class R, class T, class D>
Field<R, T> def(const char* key, T R::*member, D fallback) {
  return {key, member, Presence::Default, T(std::move(fallback))};
}

// A value of an outside document that counts only when it has its type: the rule of "when it
// is a string", "when it is an object" and "the string items of the array, others skipped". A
// value of another type (null too, unless T is json::Value; for a record, anything but an object,
// its array form included), or a record that does not read (a key given twice, say), is as if
// absent; reading it never fails. A record's field of this type is declared with json::loose.
template <class T>
struct Loose : std::optional<T> {
  using std::optional<T>::optional;
};

// A record of an outside document that is there whenever its key is, whatever its type: the
// rule of "when `arguments` is present", and of "take `downloads`, then its `raw`". Its fields
// are read as from an object; a value that is no object, or does not read, has none of them. T's
// fields are all json::loose or json::given. Declared with json::given.
template <class T>
struct Given : std::optional<T> {
  using std::optional<T>::optional;
};

// A field of an outside document that counts only when it has its type: absent, or of another
// type, it is empty.
template <class R, class T>
Field<R, Loose<T>> loose(const char* key, Loose<T> R::*member) {
  return {key, member, Presence::Default};
}
// A field that is there whenever its key is (json::Given): absent, it is empty.
template <class R, class T>
Field<R, Given<T>> given(const char* key, Given<T> R::*member) {
  return {key, member, Presence::Default};
}

template <class... F>
struct Fields {
  const char* name;
  std::tuple<F...> list;
};

template <class... F>
Fields<F...> fields(const char* name, F... f) {
  return {name, std::tuple<F...>(std::move(f)...)};
}

// A type whose fields are listed.
template <class T>
concept Listed = requires {
  T::json_fields();
};

namespace detail {

template <class R, class T>
void read_field(Record& r, const Value& v, R& out, const Field<R, T>& f) {
  T& m = out.*f.member;
  switch (f.presence) {
    case Presence::Required:
      r.req(f.key, m);
      break;
    case Presence::Default:
      r.def(f.key, m, f.fallback);
      break;
    case Presence::Optional:
    case Presence::OptionalPositional:
    case Presence::ObjectOnly:
      if constexpr (is_optional<T>::value) {
        if (f.presence == Presence::ObjectOnly && !v.is_object()) break;
        if (f.presence == Presence::OptionalPositional && v.is_array())
          r.req(f.key, m);
        else
          r.opt(f.key, m);
      }
      break;
  }
}

}  // namespace detail

template <Listed T>
struct Reader<T> {
  static Result<T> read(const Value& v) {
    const auto fs = T::json_fields();
    T out{};
    size_t positional = 0;  // the elements of the array form
    std::apply([&](const auto&... f) { ((positional += f.presence != Presence::ObjectOnly), ...); },
               fs.list);
    Record r(v, fs.name, positional);
    std::apply([&](const auto&... f) { (detail::read_field(r, v, out, f), ...); }, fs.list);
    TRY_VOID(r.done());
    return out;
  }
};

template <class T>
Loose<T> read_loose(const Value& v) {
  if constexpr (Listed<T>)
    if (!v.is_object()) return Loose<T>{};
  auto r = json::read<T>(v);
  if (!r) return Loose<T>{};
  return Loose<T>(std::move(r).value());
}

template <class T>
struct Reader<Loose<T>> {
  static Result<Loose<T>> read(const Value& v) { return read_loose<T>(v); }
};

template <class T>
struct Reader<Given<T>> {
  static Result<Given<T>> read(const Value& v) { return Given<T>(read_loose<T>(v).value_or(T{})); }
};

template <Listed T>
struct Writer<T> {
  static Out write(const T& rec) {
    const auto fs = T::json_fields();
    Out o = Out::object();
    std::apply([&](const auto&... f) { ((o[f.key] = json::write(rec.*f.member)), ...); }, fs.list);
    return o;
  }
};

}  // namespace json
