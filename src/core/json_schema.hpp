#pragma once
// The JSON shape of a C++ type, written out from the same field lists that read and write it
// (core/json_fields.hpp), so that the page's side of a contract can be held against it.
//
//   json::Schema s;
//   s.type<std::vector<Instance>>();  // "Instance[]"; Instance and ModpackRef are now in
//   s.records()
//
// A type is text: "string", "boolean", "u32" (and the other number types), "any" (a json::Value),
// a record's name (its field list's name without "struct "), "T[]", "T | null",
// "Record<string, T>", "[A, B]", or a choice of texts such as "\"g1\" | \"zgc\"".
// A record is an object of its fields in list order: key -> {"type", "presence"}, the presence
// being "required", "optional", "default", "optional_positional" or "object_only".
//
// A type with a Reader and Writer of its own (an enum, a record written by hand) names its shape
// with a Describe<T> specialisation beside them; a record written by hand sets its fields with
// Schema::set_record.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"

namespace json {

class Schema;

template <class T, class Enable = void>
struct Describe;

class Schema {
 public:
  // The type's text; every record it reaches is added to records().
  template <class T>
  std::string type() {
    return Describe<T>::type(*this);
  }

  // Whether a record of this name is known (or being described).
  bool has_record(std::string_view name) const { return records_.contains(std::string(name)); }
  // Sets a record's fields: key -> field(type, presence), in order. A record is first set empty
  // while its fields are described, so that one that reaches itself ends there.
  void set_record(std::string_view name, Out fields) {
    records_[std::string(name)] = std::move(fields);
  }

  // One field's entry.
  static Out field(std::string type, std::string_view presence) {
    Out f = Out::object();
    f["type"] = std::move(type);
    f["presence"] = std::string(presence);
    return f;
  }
  // Every record reached so far, by name.
  const Out& records() const { return records_; }

  // "struct Instance" -> "Instance".
  static std::string record_name(std::string_view list_name) {
    constexpr std::string_view prefix = "struct ";
    if (list_name.starts_with(prefix)) list_name.remove_prefix(prefix.size());
    return std::string(list_name);
  }
  // A type as the element of an array: a choice is put in parentheses.
  static std::string element(const std::string& t) {
    return t.find(" | ") == std::string::npos ? t : "(" + t + ")";
  }
  // The texts of a choice: "\"a\" | \"b\"".
  static std::string choice(const std::vector<std::string_view>& texts) {
    std::string out;
    for (auto t : texts) {
      if (!out.empty()) out += " | ";
      out += dump_compact(Out(std::string(t)));
    }
    return out;
  }

 private:
  Out records_ = Out::object();
};

inline std::string_view presence_name(Presence p) {
  switch (p) {
    case Presence::Required:
      return "required";
    case Presence::Optional:
      return "optional";
    case Presence::OptionalPositional:
      return "optional_positional";
    case Presence::Default:
      return "default";
    case Presence::ObjectOnly:
      return "object_only";
  }
  return "required";
}

template <>
struct Describe<bool> {
  static std::string type(Schema&) { return "boolean"; }
};
template <>
struct Describe<std::string> {
  static std::string type(Schema&) { return "string"; }
};
template <>
struct Describe<std::filesystem::path> {
  static std::string type(Schema&) { return "string"; }
};
template <>
struct Describe<Value> {
  static std::string type(Schema&) { return "any"; }
};
template <>
struct Describe<uint16_t> {
  static std::string type(Schema&) { return "u16"; }
};
template <>
struct Describe<uint32_t> {
  static std::string type(Schema&) { return "u32"; }
};
template <>
struct Describe<uint64_t> {
  static std::string type(Schema&) { return "u64"; }
};
template <>
struct Describe<int32_t> {
  static std::string type(Schema&) { return "i32"; }
};
template <>
struct Describe<int64_t> {
  static std::string type(Schema&) { return "i64"; }
};
template <>
struct Describe<double> {
  static std::string type(Schema&) { return "f64"; }
};

template <class T>
struct Describe<std::optional<T>> {
  static std::string type(Schema& s) { return s.type<T>() + " | null"; }
};
template <class T>
struct Describe<std::vector<T>> {
  static std::string type(Schema& s) { return Schema::element(s.type<T>()) + "[]"; }
};
template <class T>
struct Describe<std::map<std::string, T>> {
  static std::string type(Schema& s) { return "Record<string, " + s.type<T>() + ">"; }
};
template <class A, class B>
struct Describe<std::pair<A, B>> {
  static std::string type(Schema& s) { return "[" + s.type<A>() + ", " + s.type<B>() + "]"; }
};

// A record with a field list: its name, and its fields once per schema.
template <Listed T>
struct Describe<T> {
  static std::string type(Schema& s) {
    const auto fs = T::json_fields();
    std::string name = Schema::record_name(fs.name);
    if (s.has_record(name)) return name;
    s.set_record(name, Out::object());
    Out fields = Out::object();
    std::apply([&](const auto&... f) { ((fields[f.key] = field(s, f)), ...); }, fs.list);
    s.set_record(name, std::move(fields));
    return name;
  }

 private:
  template <class R, class M>
  static Out field(Schema& s, const Field<R, M>& f) {
    return Schema::field(s.type<M>(), presence_name(f.presence));
  }
};

}  // namespace json
