/*
 * Turns JSON text into a tree of Value nodes, reads such trees as C++ types with uniform error
 * messages, and writes them out again. nlohmann's SAX parser drives Builder, which assembles the
 * tree on a stack; in parse_document, CountingIter, LineCounter and Builder work together over one
 * byte count to give values their end positions. The scalar readers, read_variant and Record then
 * work on the finished tree and report a mismatch as a LauncherError. A line of 0 means "no
 * position", and position_suffix then adds nothing to the message.
 */
#include "core/json.hpp"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <sstream>

namespace json {
namespace {

// Builds a Value tree from nlohmann's SAX events, keeping duplicate keys.
// An input iterator over the text that publishes how many bytes the parser has taken, so the
// builder can tell where each value ends.
struct CountingIter {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  const char* base = nullptr;
  // Points to a count outside the iterator: the parser works on its own copies, and through this
  // pointer they still update the number that Builder reads.
  size_t* taken = nullptr;

  reference operator*() const { return *p; }
  CountingIter& operator++() {
    ++p;
    *taken = static_cast<size_t>(p - base);
    return *this;
  }
  CountingIter operator++(int) {
    CountingIter old = *this;
    // Goes through the prefix form so that the published count moves here too.
    ++*this;
    return old;
  }
  bool operator==(const CountingIter& o) const { return p == o.p; }
  bool operator!=(const CountingIter& o) const { return p != o.p; }
};

// Turns increasing byte offsets into (line, column), scanning each byte once.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}
  std::pair<uint32_t, uint32_t> at(size_t offset) {
    if (offset > text_.size()) offset = text_.size();
    for (; scanned_ < offset; ++scanned_) {
      if (text_[scanned_] == '\n') {
        ++line_;
        line_start_ = scanned_ + 1;
      }
    }
    return {line_, static_cast<uint32_t>(offset - line_start_)};
  }

 private:
  std::string_view text_;
  size_t scanned_ = 0;
  uint32_t line_ = 1;
  size_t line_start_ = 0;
};

// Receives the parser's events in document order. Open containers wait on stack_, and member names
// whose value is not complete wait on keys_. An event that returns false stops the parse.
class Builder {
 public:
  using nj = nlohmann::json;

  Builder() = default;
  Builder(const size_t* taken, LineCounter* lines) : taken_(taken), lines_(lines) {}

  bool null() { return put(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.type = Type::Bool;
    v.b = b;
    return put(std::move(v));
  }
  // Zero and above becomes UInt even when it comes as a signed number (the text "-0" does), so an
  // Int in a parsed tree is negative. read_unsigned relies on this when it refuses Int outright.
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
  // The name is held until its value is complete. In {"a":{"b":1}} both names wait at once: 1
  // takes "b", then the closed inner object takes "a".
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
    // With 128 containers open, the start of the 129th is refused. The message is set here because
    // the parser does not call parse_error when an event returns false.
    constexpr size_t kMaxDepth = 128;
    if (stack_.size() < kMaxDepth) return false;
    error_ = "recursion limit exceeded";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag.
    auto pos = what.find("] ");
    // parse_document looks for "parse error at line " at the very start of this text, so the tag
    // has to go first.
    error_ = pos == std::string::npos ? what : what.substr(pos + 2);
    return false;
  }

  Value root;
  std::string error_;

 private:
  void mark(Value& v) {
    // Without a LineCounter, line and column keep their 0, the sign of a value without a position.
    if (!lines_) return;
    // A number is only known to end when the byte after it was read.
    size_t end = *taken_;
    // In "[12, true]" the parser has taken 4 bytes when it reports 12, the comma included, so the
    // number ends at 3. Without the step back, a number followed by a line break would be placed
    // on the next line.
    if ((v.type == Type::Int || v.type == Type::UInt || v.type == Type::Float) && end > 0) --end;
    auto [line, column] = lines_->at(end);
    v.line = line;
    v.column = column;
  }
  // Scalars come here directly and containers through close(), so a value gets its position when
  // it is complete, just before it moves into its parent.
  bool put(Value v) {
    mark(v);
    if (stack_.empty()) {
      root = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.type == Type::Array) {
      top.arr.push_back(std::move(v));
    } else {
      // The name pushed last belongs to the innermost open object, which is the one on top of the
      // stack.
      top.obj.emplace_back(std::move(keys_.back()), std::move(v));
      keys_.pop_back();
    }
    return true;
  }
  bool close() {
    // The container leaves the stack before put() runs, so that put() finds its parent on top, or
    // an empty stack for the outermost container, which then becomes root.
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return put(std::move(v));
  }

  std::vector<Value> stack_;
  std::vector<std::string> keys_;
  const size_t* taken_ = nullptr;
  LineCounter* lines_ = nullptr;
};

// The shortest text that reads back as the same number, e.g. "1.5", "0.1", "1.0".
std::string format_float(double f) {
  return nlohmann::json(f).dump();
}

}  // namespace

// A linear search in document order; when a key is repeated, count() is what reveals it.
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
  // The final true makes the parser strict: anything but white space after the value is an error.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b,
                                      nlohmann::json::input_format_t::json, true);
  if (!ok) return LauncherError::json(b.error_.empty() ? "invalid JSON" : b.error_);
  return std::move(b.root);
}

Result<Value> parse_document(std::string_view text) {
  // The count and the LineCounter must outlive the parse, since the builder and the iterators only
  // hold pointers to them.
  size_t taken = 0;
  LineCounter lines(text);
  Builder b(&taken, &lines);
  CountingIter first{text.data(), text.data(), &taken};
  CountingIter last{text.data() + text.size(), text.data(), &taken};
  bool ok = nlohmann::json::sax_parse(first, last, &b, nlohmann::json::input_format_t::json, true);
  if (ok) return std::move(b.root);
  // nlohmann writes "parse error at line L, column C: <what>"; this reader puts the position last.
  std::string msg = b.error_.empty() ? "invalid JSON" : b.error_;
  std::string where;
  const std::string head = "parse error at line ";
  if (msg.rfind(head, 0) == 0) {
    size_t comma = msg.find(", column ", head.size());
    size_t colon = msg.find(": ", head.size());
    if (comma != std::string::npos && colon != std::string::npos && comma < colon) {
      where = " at line " + msg.substr(head.size(), comma - head.size()) + " column " +
              msg.substr(comma + 9, colon - comma - 9);
      msg = msg.substr(colon + 2);
    }
  }
  // This is how the strict parser words its complaint about text after the value. Only the message
  // is swapped, so the position in where stays.
  if (msg.find("; expected end of input") != std::string::npos) msg = "trailing characters";
  return LauncherError::json(msg + where);
}

void clear_positions(Value& v) {
  v.line = 0;
  v.column = 0;
  for (auto& e : v.arr) clear_positions(e);
  for (auto& [k, e] : v.obj) clear_positions(e);
}

std::string position_suffix(const Value& v) {
  if (v.line == 0) return {};
  return " at line " + std::to_string(v.line) + " column " + std::to_string(v.column);
}

std::string describe(const Value& v) {
  switch (v.type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return std::string("boolean `") + (v.b ? "true" : "false") + "`";
    case Type::Int:
      return "integer `" + std::to_string(v.i) + "`";
    case Type::UInt:
      return "integer `" + std::to_string(v.u) + "`";
    case Type::Float:
      return "floating point `" + format_float(v.f) + "`";
    case Type::String:
      // Dumping adds the quotes and escapes. With the replace handler, invalid UTF-8 becomes
      // U+FFFD, where the default handler would throw while an error message is being built.
      return "string " +
             nlohmann::json(v.s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::Array:
      return "sequence";
    case Type::Object:
      return "map";
  }
  return "value";
}

LauncherError invalid_type(const Value& v, std::string_view expected) {
  return LauncherError::json("invalid type: " + describe(v) + ", expected " +
                             std::string(expected) + position_suffix(v));
}

LauncherError invalid_value(const Value& v, std::string_view expected) {
  return LauncherError::json("invalid value: " + describe(v) + ", expected " +
                             std::string(expected) + position_suffix(v));
}

LauncherError custom(std::string message) {
  return LauncherError::json(std::move(message));
}

std::string dump(const Out& v, bool pretty) {
  // An indent of -1 puts everything on one line. Invalid UTF-8 is replaced here too, so such text
  // does not make the dump throw.
  return v.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Out to_out(const Value& v) {
  switch (v.type) {
    case Type::Null:
      return nullptr;
    case Type::Bool:
      return v.b;
    case Type::Int:
      return v.i;
    case Type::UInt:
      return v.u;
    case Type::Float:
      return v.f;
    case Type::String:
      return v.s;
    case Type::Array: {
      Out a = Out::array();
      for (const auto& e : v.arr) a.push_back(to_out(e));
      return a;
    }
    case Type::Object: {
      Out o = Out::object();
      // Assigning by key folds duplicates: {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}, the last
      // value in the first one's place.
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

// Integers are accepted as well, so 1 reads like 1.0; beyond 2^53 the conversion may round.
Result<double> Reader<double>::read(const Value& v) {
  switch (v.type) {
    case Type::Float:
      return v.f;
    case Type::UInt:
      return static_cast<double>(v.u);
    case Type::Int:
      return static_cast<double>(v.i);
    default:
      return invalid_type(v, "f64");
  }
}

// A whole number out of range is an invalid value, while any other type, 1.0 included, is an
// invalid type. With a max of 65535 and the name "u16", 70000 gives "invalid value: integer
// `70000`, expected u16".
Result<uint64_t> read_unsigned(const Value& v, uint64_t max, std::string_view name) {
  switch (v.type) {
    case Type::UInt:
      if (v.u > max) return invalid_value(v, name);
      return v.u;
    case Type::Int:
      return invalid_value(v, name);
    default:
      return invalid_type(v, name);
  }
}

// max must not be negative, since it is cast to unsigned for the comparison, and min must not be
// above 0, since a UInt is not checked against it.
Result<int64_t> read_signed(const Value& v, int64_t min, int64_t max, std::string_view name) {
  switch (v.type) {
    case Type::UInt:
      if (v.u > static_cast<uint64_t>(max)) return invalid_value(v, name);
      return static_cast<int64_t>(v.u);
    case Type::Int:
      if (v.i < min || v.i > max) return invalid_value(v, name);
      return v.i;
    default:
      return invalid_type(v, name);
  }
}

Result<size_t> read_variant(const Value& v, const std::vector<std::string_view>& names) {
  auto unknown = [&](const std::string& got) {
    std::string msg = "unknown variant `" + got + "`, expected one of ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) msg += ", ";
      msg += "`" + std::string(names[i]) + "`";
    }
    return LauncherError::json(msg + position_suffix(v));
  };
  const std::string* tag = nullptr;
  if (v.type == Type::String) {
    tag = &v.s;
  } else if (v.type == Type::Object) {
    if (v.obj.size() != 1) return invalid_value(v, "map with a single key");
    tag = &v.obj[0].first;
    const Value& inner = v.obj[0].second;
    // The name is looked up before the inner value is judged, so an unknown name is reported as
    // such whatever it holds.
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

// Keeps a reference to v, so the value must outlive the Record. A value of the wrong kind is
// stored as the first error, after which next() returns nullptr for each field and done() reports
// it.
Record::Record(const Value& v, std::string_view name, size_t field_count)
    : v_(v), name_(name), field_count_(field_count) {
  if (!v.is_object() && !v.is_array()) err_ = invalid_type(v, name_);
}

const Value* Record::next(std::string_view key, bool required) {
  if (err_) return nullptr;
  if (v_.is_object()) {
    // Counting comes first so that a repeated key fails even for an optional field, instead of
    // find() quietly taking the first one.
    size_t n = v_.count(key);
    if (n > 1) {
      err_ =
          LauncherError::json("duplicate field `" + std::string(key) + "`" + position_suffix(v_));
      return nullptr;
    }
    if (n == 0) {
      if (required)
        err_ =
            LauncherError::json("missing field `" + std::string(key) + "`" + position_suffix(v_));
      return nullptr;
    }
    return v_.find(key);
  }
  // The index moves on at each call, even past the end of the array, so fields must be asked for
  // in declaration order, once each.
  size_t i = index_++;
  if (i < v_.arr.size()) return &v_.arr[i];
  if (required)
    err_ =
        LauncherError::json("invalid length " + std::to_string(v_.arr.size()) + ", expected " +
                            name_ + " with " + std::to_string(field_count_) +
                            (field_count_ == 1 ? " element" : " elements") + position_suffix(v_));
  return nullptr;
}

Status Record::done() {
  if (err_) return *err_;
  // Only the array form is checked for extras. With 3 fields and 5 elements, the position reported
  // is that of the element at index 3.
  if (v_.is_array() && v_.arr.size() > field_count_) {
    // In a document the reader stops at the first extra element.
    if (v_.line != 0)
      return LauncherError::json("trailing characters" + position_suffix(v_.arr[field_count_]));
    return LauncherError::json("invalid length " + std::to_string(v_.arr.size()) +
                               ", expected fewer elements in array");
  }
  return {};
}

}  // namespace json
