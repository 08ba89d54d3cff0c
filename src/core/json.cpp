#include "core/json.hpp"

#include <cmath>
#include <sstream>

namespace json {
namespace {

// Builds a Value tree from nlohmann's SAX events, keeping duplicate keys.
class Builder {
 public:
  using nj = nlohmann::json;

  bool null() { return put(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.type = Type::Bool;
    v.b = b;
    return put(std::move(v));
  }
  bool number_integer(nj::number_integer_t n) {
    Value v;
    if (n >= 0) {
      v.type = Type::UInt;
      v.u = static_cast<uint64_t>(n);
    } else {
      v.type = Type::Int;
      v.i = n;
    }
    return put(std::move(v));
  }
  bool number_unsigned(nj::number_unsigned_t n) {
    Value v;
    v.type = Type::UInt;
    v.u = n;
    return put(std::move(v));
  }
  bool number_float(nj::number_float_t f, const std::string&) {
    Value v;
    v.type = Type::Float;
    v.f = f;
    return put(std::move(v));
  }
  bool string(std::string& s) {
    Value v;
    v.type = Type::String;
    v.s = std::move(s);
    return put(std::move(v));
  }
  bool binary(nj::binary_t&) { return false; }
  bool start_object(std::size_t) {
    if (too_deep()) return false;
    Value v;
    v.type = Type::Object;
    stack_.push_back(std::move(v));
    return true;
  }
  bool key(std::string& k) {
    keys_.push_back(std::move(k));
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    if (too_deep()) return false;
    Value v;
    v.type = Type::Array;
    stack_.push_back(std::move(v));
    return true;
  }
  bool end_array() { return close(); }
  // Values are built, read and freed recursively, so nesting is bounded; no document of the
  // launcher comes close.
  bool too_deep() {
    constexpr size_t kMaxDepth = 128;
    if (stack_.size() < kMaxDepth) return false;
    error_ = "recursion limit exceeded";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag.
    auto pos = what.find("] ");
    error_ = pos == std::string::npos ? what : what.substr(pos + 2);
    return false;
  }

  Value root;
  std::string error_;

 private:
  bool put(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.type == Type::Array) {
      top.arr.push_back(std::move(v));
    } else {
      top.obj.emplace_back(std::move(keys_.back()), std::move(v));
      keys_.pop_back();
    }
    return true;
  }
  bool close() {
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return put(std::move(v));
  }

  std::vector<Value> stack_;
  std::vector<std::string> keys_;
};

// The shortest text that reads back as the same number, e.g. "1.5", "0.1", "1.0".
std::string format_float(double f) { return nlohmann::json(f).dump(); }

}  // namespace

const Value* Value::find(std::string_view key) const {
  for (const auto& [k, v] : obj)
    if (k == key) return &v;
  return nullptr;
}

size_t Value::count(std::string_view key) const {
  size_t n = 0;
  for (const auto& [k, v] : obj)
    if (k == key) ++n;
  return n;
}

Result<Value> parse(std::string_view text) {
  Builder b;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b,
                                      nlohmann::json::input_format_t::json, true);
  if (!ok) return LauncherError::json(b.error_.empty() ? "invalid JSON" : b.error_);
  return std::move(b.root);
}

std::string describe(const Value& v) {
  switch (v.type) {
    case Type::Null: return "null";
    case Type::Bool: return std::string("boolean `") + (v.b ? "true" : "false") + "`";
    case Type::Int: return "integer `" + std::to_string(v.i) + "`";
    case Type::UInt: return "integer `" + std::to_string(v.u) + "`";
    case Type::Float: return "floating point `" + format_float(v.f) + "`";
    case Type::String: return "string " + nlohmann::json(v.s).dump(-1, ' ', false,
                                                               nlohmann::json::error_handler_t::replace);
    case Type::Array: return "sequence";
    case Type::Object: return "map";
  }
  return "value";
}

LauncherError invalid_type(const Value& v, std::string_view expected) {
  return LauncherError::json("invalid type: " + describe(v) + ", expected " + std::string(expected));
}

LauncherError invalid_value(const Value& v, std::string_view expected) {
  return LauncherError::json("invalid value: " + describe(v) + ", expected " +
                             std::string(expected));
}

LauncherError custom(std::string message) { return LauncherError::json(std::move(message)); }

std::string dump(const Out& v, bool pretty) {
  return v.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Out to_out(const Value& v) {
  switch (v.type) {
    case Type::Null: return nullptr;
    case Type::Bool: return v.b;
    case Type::Int: return v.i;
    case Type::UInt: return v.u;
    case Type::Float: return v.f;
    case Type::String: return v.s;
    case Type::Array: {
      Out a = Out::array();
      for (const auto& e : v.arr) a.push_back(to_out(e));
      return a;
    }
    case Type::Object: {
      Out o = Out::object();
      for (const auto& [k, e] : v.obj) o[k] = to_out(e);
      return o;
    }
  }
  return nullptr;
}

Result<bool> Reader<bool>::read(const Value& v) {
  if (v.type != Type::Bool) return invalid_type(v, "a boolean");
  return v.b;
}

Result<std::string> Reader<std::string>::read(const Value& v) {
  if (v.type != Type::String) return invalid_type(v, "a string");
  return v.s;
}

Result<double> Reader<double>::read(const Value& v) {
  switch (v.type) {
    case Type::Float: return v.f;
    case Type::UInt: return static_cast<double>(v.u);
    case Type::Int: return static_cast<double>(v.i);
    default: return invalid_type(v, "f64");
  }
}

Result<uint64_t> read_unsigned(const Value& v, uint64_t max, std::string_view name) {
  switch (v.type) {
    case Type::UInt:
      if (v.u > max) return invalid_value(v, name);
      return v.u;
    case Type::Int: return invalid_value(v, name);
    default: return invalid_type(v, name);
  }
}

Result<int64_t> read_signed(const Value& v, int64_t min, int64_t max, std::string_view name) {
  switch (v.type) {
    case Type::UInt:
      if (v.u > static_cast<uint64_t>(max)) return invalid_value(v, name);
      return static_cast<int64_t>(v.u);
    case Type::Int:
      if (v.i < min || v.i > max) return invalid_value(v, name);
      return v.i;
    default: return invalid_type(v, name);
  }
}

Result<size_t> read_variant(const Value& v, const std::vector<std::string_view>& names) {
  auto unknown = [&](const std::string& got) {
    std::string msg = "unknown variant `" + got + "`, expected one of ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) msg += ", ";
      msg += "`" + std::string(names[i]) + "`";
    }
    return LauncherError::json(msg);
  };
  const std::string* tag = nullptr;
  if (v.type == Type::String) {
    tag = &v.s;
  } else if (v.type == Type::Object) {
    if (v.obj.size() != 1) return invalid_value(v, "map with a single key");
    tag = &v.obj[0].first;
    const Value& inner = v.obj[0].second;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == *tag) {
        if (!inner.is_null()) return invalid_type(inner, "unit variant");
        return i;
      }
    }
    return unknown(*tag);
  } else {
    return invalid_type(v, "string or map");
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == *tag) return i;
  return unknown(*tag);
}

Record::Record(const Value& v, std::string_view name, size_t field_count)
    : v_(v), name_(name), field_count_(field_count) {
  if (!v.is_object() && !v.is_array()) err_ = invalid_type(v, name_);
}

const Value* Record::next(std::string_view key, bool required) {
  if (err_) return nullptr;
  if (v_.is_object()) {
    size_t n = v_.count(key);
    if (n > 1) {
      err_ = LauncherError::json("duplicate field `" + std::string(key) + "`");
      return nullptr;
    }
    if (n == 0) {
      if (required) err_ = LauncherError::json("missing field `" + std::string(key) + "`");
      return nullptr;
    }
    return v_.find(key);
  }
  size_t i = index_++;
  if (i < v_.arr.size()) return &v_.arr[i];
  if (required)
    err_ = LauncherError::json("invalid length " + std::to_string(v_.arr.size()) + ", expected " +
                               name_ + " with " + std::to_string(field_count_) +
                               (field_count_ == 1 ? " element" : " elements"));
  return nullptr;
}

Status Record::done() {
  if (err_) return *err_;
  if (v_.is_array() && v_.arr.size() > field_count_)
    return LauncherError::json("invalid length " + std::to_string(v_.arr.size()) +
                               ", expected fewer elements in array");
  return {};
}

}  // namespace json
