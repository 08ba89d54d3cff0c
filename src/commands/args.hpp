#pragma once
// Reading one command's arguments from the call's JSON object.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace commands {

// "invalid args `key` for command `name`: reason", as the rejection text.
LauncherError arg_error(std::string_view command, std::string_view key, std::string_view reason);

class Args {
 public:
  Args(std::string_view command, const json::Value& object) : command_(command), obj_(object) {}

  // A required argument: a missing key is "command {name} missing required key {key}".
  template <class T>
  Result<T> req(std::string_view key) const {
    const json::Value* v = lookup(key);
    if (!v)
      return arg_error(
          command_, key,
          "command " + std::string(command_) + " missing required key " + std::string(key));
    return convert<T>(key, *v);
  }

  // An optional argument: a missing key or null gives none.
  template <class T>
  Result<std::optional<T>> opt(std::string_view key) const {
    const json::Value* v = lookup(key);
    if (!v || v->is_null()) return std::optional<T>{};
    return std::optional<T>(TRY(convert<T>(key, *v)));
  }

 private:
  const json::Value* lookup(std::string_view key) const {
    return obj_.is_object() ? obj_.find(key) : nullptr;
  }
  template <class T>
  Result<T> convert(std::string_view key, const json::Value& v) const {
    auto r = json::read<T>(v);
    if (!r) return arg_error(command_, key, r.error().payload());
    return std::move(r).value();
  }

  std::string_view command_;
  const json::Value& obj_;
};

}  // namespace commands
