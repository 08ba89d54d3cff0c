#pragma once
// JSON for the whole back end.
//
// Reading: `json::parse` builds a `json::Value` that keeps every object member in document order,
// duplicates included, so records can refuse a key given twice. Records are read with
// `json::Record`, which applies the house rules:
//   - keys a record does not list are skipped;
//   - an optional field that is absent or null is none;
//   - a record is also accepted as an array of its fields in declaration order;
//   - "duplicate field `x`", "missing field `x`" and wrong types fail the whole document.
// Errors are LauncherError::Json whose payload is the reader's message. A document read with
// `from_document` also knows where each value ends, and its messages end with
// " at line L column C".
//
// Writing: build a `json::Out` (an insertion-ordered object) and `json::dump` it, pretty with two
// spaces for files, compact for answers and events.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace json {

using Out = nlohmann::ordered_json;

enum class Type { Null, Bool, Int, UInt, Float, String, Array, Object };

// A parsed JSON value. Integers that fit in 64 bits are kept exactly: UInt for 0 and above,
// Int for negative numbers.
struct Value {
  Type type = Type::Null;
  bool b = false;
  int64_t i = 0;
  uint64_t u = 0;
  double f = 0;
  std::string s;
  std::vector<Value> arr;
  std::vector<std::pair<std::string, Value>> obj;
  // Where the value ends in its document (1-based line, column of its last byte); 0 when the text
  // was parsed without positions.
  uint32_t line = 0;
  uint32_t column = 0;

  bool is_null() const { return type == Type::Null; }
  bool is_object() const { return type == Type::Object; }
  bool is_array() const { return type == Type::Array; }
  bool is_string() const { return type == Type::String; }
  // The first member with this key, or nullptr (objects only).
  const Value* find(std::string_view key) const;
  // How many members carry this key (objects only).
  size_t count(std::string_view key) const;
};

// Parses one JSON text; white space around it is allowed, anything else after it is an error.
Result<Value> parse(std::string_view text);
// The same, recording each value's position; syntax errors end with " at line L column C", and
// text after the value is "trailing characters at line L column C".
Result<Value> parse_document(std::string_view text);
// Forgets the positions of a value and everything inside it (its errors then carry none).
void clear_positions(Value& v);
// " at line L column C" for a value with a position, else empty.
std::string position_suffix(const Value& v);

// The "unexpected" part of a type error, e.g. "integer `5`", "string \"x\"", "map".
std::string describe(const Value& v);
// "invalid type: <describe(v)>, expected <expected>"
LauncherError invalid_type(const Value& v, std::string_view expected);
LauncherError invalid_value(const Value& v, std::string_view expected);
LauncherError custom(std::string message);

// Writing.
std::string dump(const Out& v, bool pretty);
inline std::string dump_pretty(const Out& v) {
  return dump(v, true);
}
inline std::string dump_compact(const Out& v) {
  return dump(v, false);
}
Out to_out(const Value& v);

// Reading a value as a C++ type. Specialise Reader<T> for records:
//   template <> struct json::Reader<Foo> { static Result<Foo> read(const json::Value&); };
template <class T, class Enable = void>
struct Reader;

template <class T>
Result<T> read(const Value& v) {
  return Reader<T>::read(v);
}

// Parses the text and reads it as T: the whole document fails on the first error.
template <class T>
Result<T> from_str(std::string_view text) {
  auto v = TRY(parse(text));
  return read<T>(v);
}

// A whole document (one value, then only white space) read as T with positions in the messages.
template <class T>
Result<T> from_document(std::string_view text) {
  auto v = TRY(parse_document(text));
  return read<T>(v);
}

template <>
struct Reader<Value> {
  static Result<Value> read(const Value& v) { return v; }
};
template <>
struct Reader<bool> {
  static Result<bool> read(const Value& v);
};
template <>
struct Reader<std::string> {
  static Result<std::string> read(const Value& v);
};
template <>
struct Reader<double> {
  static Result<double> read(const Value& v);
};

// Whole numbers within the type's range; a fraction or another type is an error.
Result<uint64_t> read_unsigned(const Value& v, uint64_t max, std::string_view name);
Result<int64_t> read_signed(const Value& v, int64_t min, int64_t max, std::string_view name);

template <>
struct Reader<uint16_t> {
  static Result<uint16_t> read(const Value& v) {
    return static_cast<uint16_t>(TRY(read_unsigned(v, UINT16_MAX, "u16")));
  }
};
template <>
struct Reader<uint32_t> {
  static Result<uint32_t> read(const Value& v) {
    return static_cast<uint32_t>(TRY(read_unsigned(v, UINT32_MAX, "u32")));
  }
};
template <>
struct Reader<uint64_t> {
  static Result<uint64_t> read(const Value& v) { return read_unsigned(v, UINT64_MAX, "u64"); }
};
template <>
struct Reader<int32_t> {
  static Result<int32_t> read(const Value& v) {
    return static_cast<int32_t>(TRY(read_signed(v, INT32_MIN, INT32_MAX, "i32")));
  }
};
template <>
struct Reader<int64_t> {
  static Result<int64_t> read(const Value& v) {
    return read_signed(v, INT64_MIN, INT64_MAX, "i64");
  }
};

template <class T>
struct Reader<std::optional<T>> {
  static Result<std::optional<T>> read(const Value& v) {
    if (v.is_null()) return std::optional<T>{};
    return std::optional<T>(TRY(json::read<T>(v)));
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static Result<std::vector<T>> read(const Value& v) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.arr.size());
    for (const auto& e : v.arr) out.push_back(TRY(json::read<T>(e)));
    return out;
  }
};

// A JSON object read as a map from key to T; of a key given twice, the last value counts.
template <class T>
struct Reader<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> read(const Value& v) {
    if (!v.is_object()) return invalid_type(v, "a map");
    std::map<std::string, T> out;
    for (const auto& [k, e] : v.obj) out.insert_or_assign(k, TRY(json::read<T>(e)));
    return out;
  }
};

// Writing a C++ value as JSON: Writer<T>::write. The built-in ones mirror the readers above;
// records get theirs from their field list (core/json_fields.hpp).
template <class T, class Enable = void>
struct Writer;

template <class T>
Out write(const T& v) {
  return Writer<T>::write(v);
}

template <class T>
struct Writer<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static Out write(T v) { return Out(v); }
};
template <>
struct Writer<std::string> {
  static Out write(const std::string& v) { return Out(v); }
};
template <>
struct Writer<Value> {
  static Out write(const Value& v) { return to_out(v); }
};
template <class T>
struct Writer<std::optional<T>> {
  static Out write(const std::optional<T>& v) { return v ? json::write(*v) : Out(nullptr); }
};
template <class T>
struct Writer<std::vector<T>> {
  static Out write(const std::vector<T>& v) {
    Out a = Out::array();
    for (const auto& e : v) a.push_back(json::write(e));
    return a;
  }
};
template <class T>
struct Writer<std::map<std::string, T>> {
  static Out write(const std::map<std::string, T>& v) {
    Out o = Out::object();
    for (const auto& [k, e] : v) o[k] = json::write(e);
    return o;
  }
};

// A path is its text.
template <>
struct Reader<std::filesystem::path> {
  static Result<std::filesystem::path> read(const Value& v) {
    return std::filesystem::path(TRY(json::read<std::string>(v)));
  }
};
template <>
struct Writer<std::filesystem::path> {
  static Out write(const std::filesystem::path& p) { return Out(p.string()); }
};

// A pair is an array of exactly two elements.
template <class A, class B>
struct Reader<std::pair<A, B>> {
  static Result<std::pair<A, B>> read(const Value& v) {
    if (!v.is_array()) return invalid_type(v, "a tuple of size 2");
    if (v.arr.size() != 2)
      return custom("invalid length " + std::to_string(v.arr.size()) +
                    ", expected a tuple of size 2");
    A a = TRY(json::read<A>(v.arr[0]));
    B b = TRY(json::read<B>(v.arr[1]));
    return std::pair<A, B>(std::move(a), std::move(b));
  }
};
template <class A, class B>
struct Writer<std::pair<A, B>> {
  static Out write(const std::pair<A, B>& p) {
    return Out::array({json::write(p.first), json::write(p.second)});
  }
};

// Unit-variant enums: a text out of a fixed list, or the one-key object form {"<text>": null}.
// `names` lists the accepted texts in declaration order; the result is the index.
Result<size_t> read_variant(const Value& v, const std::vector<std::string_view>& names);

// Reads one record. Call the field methods in declaration order; then `done()`.
//
//   Foo f;
//   json::Record r(v, "struct Foo", 3);
//   r.req("id", f.id).opt("note", f.note).def("count", f.count, 0u);
//   TRY_VOID(r.done());
class Record {
 public:
  Record(const Value& v, std::string_view name, size_t field_count);

  // Required: absent is "missing field `key`".
  template <class T>
  Record& req(std::string_view key, T& out) {
    const Value* v = next(key, /*required=*/true);
    if (v) assign(out, json::read<T>(*v));
    return *this;
  }
  // Optional: absent or null is none.
  template <class T>
  Record& opt(std::string_view key, std::optional<T>& out) {
    const Value* v = next(key, /*required=*/false);
    if (v) assign(out, json::read<std::optional<T>>(*v));
    return *this;
  }
  // Absent takes the default; a present value must read as T (null included).
  template <class T, class D>
  Record& def(std::string_view key, T& out, D dflt) {
    const Value* v = next(key, /*required=*/false);
    if (v) {
      assign(out, json::read<T>(*v));
    } else if (!err_) {
      out = T(std::move(dflt));
    }
    return *this;
  }

  // The first error, including extra array elements ("fewer elements in array"; in a document
  // with positions, the reader's "trailing characters").
  Status done();
  bool failed() const { return err_.has_value(); }

 private:
  const Value* next(std::string_view key, bool required);
  template <class T>
  void assign(T& out, Result<T>&& r) {
    if (err_) return;
    if (!r) {
      err_ = std::move(r).error();
      return;
    }
    out = std::move(r).value();
  }

  const Value& v_;
  std::string name_;
  size_t field_count_;
  size_t index_ = 0;
  std::optional<LauncherError> err_;
};

}  // namespace json
