#pragma once
// The rows of the command table. Each row names a command, the thread it runs on, the gate it
// passes, its handler and the keys of the handler's arguments in order:
//
//   command<&update_instance_ram>("update_instance_ram", kWorker, arg("id"), arg("minRamMb"),
//                                 arg("maxRamMb")),
//
// The argument types, and so their JSON types, are the handler's parameter types (after its
// Ctx&); a parameter std::optional<T> takes opt("key"). The answer is the handler's return value
// written as JSON: T, Result<T>, or null for void and Status. The bridge reads the arguments in
// this order and answers the first failure; then the gate is checked; then the handler runs.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/args.hpp"
#include "commands/commands.hpp"
#include "core/json_schema.hpp"

namespace commands {

enum class Thread {
  Worker,     // a task on the run time's workers; dispatch returns at once
  EventLoop,  // answered on the calling (event-loop) thread before dispatch returns
};
enum class Gate {
  None,
  Tuning,  // "tuning locked" until the access code was checked in this process
};
struct Rules {
  Thread thread = Thread::Worker;
  Gate gate = Gate::None;
  // On the event loop: the longest argument text read there. A longer one would hold that
  // thread while it is read, so a task answers it instead (with the same answer).
  size_t max_args = 0;
};
inline constexpr Rules kWorker{};
inline constexpr Rules kTuning{Thread::Worker, Gate::Tuning};
// Answered on the event loop while the argument text is at most max_args bytes.
constexpr Rules event_loop_up_to(size_t max_args) {
  return {Thread::EventLoop, Gate::None, max_args};
}

struct ArgKey {
  const char* key = nullptr;
  bool optional = false;  // missing or null gives none
};
struct Req {
  const char* key;
};
struct Opt {
  const char* key;
};
constexpr Req arg(const char* key) {
  return {key};
}
constexpr Opt opt(const char* key) {
  return {key};
}

struct CommandDef {
  std::string_view name;
  Rules rules;
  std::array<ArgKey, 6> keys{};
  size_t arity = 0;
  // Reads the arguments, checks the gate, runs the handler and writes its answer.
  Answer (*run)(Ctx&, const Args&, const CommandDef&) = nullptr;
  // {"args": [{"key", "type", "optional"}], "result": type}; the records go to the schema.
  json::Out (*describe)(json::Schema&, const CommandDef&) = nullptr;
};

// The groups of rows, each beside its handlers; dispatch.cpp puts them in table order.
std::span<const CommandDef> instance_commands();
std::span<const CommandDef> versions_commands();
std::span<const CommandDef> account_commands();
std::span<const CommandDef> launch_commands();
std::span<const CommandDef> crash_commands();
std::span<const CommandDef> mods_commands();
std::span<const CommandDef> tuning_commands();
std::span<const CommandDef> update_commands();

// "tuning locked" unless the access code has been checked in this process.
Status tuning_unlocked(const Ctx& c);

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// What a handler answers: its value type, or void for none.
template <class R>
struct answer_of {
  using type = R;
};
template <class T>
struct answer_of<Result<T>> {
  using type = T;
};

template <auto F>
struct handler;
template <class R, class... P, R (*F)(Ctx&, P...)>
struct handler<F> {
  using params = std::tuple<std::decay_t<P>...>;
  using answer = typename answer_of<R>::type;
  static constexpr size_t arity = sizeof...(P);
};

template <class P, class K>
constexpr bool key_fits() {
  if constexpr (std::is_same_v<K, Opt>)
    return is_optional<P>::value;
  else
    return std::is_same_v<K, Req> && !is_optional<P>::value;
}

template <class P>
Result<P> read_arg(const Args& a, const ArgKey& k) {
  if constexpr (is_optional<P>::value)
    return a.opt<typename P::value_type>(k.key);
  else
    return a.req<P>(k.key);
}

template <auto F>
Answer run(Ctx& c, const Args& a, const CommandDef& def) {
  using H = handler<F>;
  using Params = typename H::params;
  return [&]<size_t... I>(std::index_sequence<I...>)->Answer {
    std::tuple<std::optional<std::tuple_element_t<I, Params>>...> values;
    std::optional<LauncherError> failed;
    // In order; the first failure stops the reading.
    auto read = [&]<size_t J>(std::integral_constant<size_t, J>) {
      auto r = read_arg<std::tuple_element_t<J, Params>>(a, def.keys[J]);
      if (!r) {
        failed = std::move(r).error();
        return false;
      }
      std::get<J>(values).emplace(std::move(r).value());
      return true;
    };
    (void)read;
    if (!(read(std::integral_constant<size_t, I>{}) && ...)) return std::move(*failed);
    if (def.rules.gate == Gate::Tuning) TRY_VOID(tuning_unlocked(c));
    using R = decltype(F(c, std::move(*std::get<I>(values))...));
    if constexpr (std::is_void_v<R>) {
      F(c, std::move(*std::get<I>(values))...);
      return json::Out(nullptr);
    } else if constexpr (std::is_same_v<R, Status>) {
      TRY_VOID(F(c, std::move(*std::get<I>(values))...));
      return json::Out(nullptr);
    } else if constexpr (std::is_same_v<typename H::answer, R>) {
      return json::write(F(c, std::move(*std::get<I>(values))...));
    } else {
      return json::write(TRY(F(c, std::move(*std::get<I>(values))...)));
    }
  }
  (std::make_index_sequence<H::arity>{});
}

template <auto F>
json::Out describe(json::Schema& s, const CommandDef& def) {
  using H = handler<F>;
  using Params = typename H::params;
  json::Out args = json::Out::array();
  [&]<size_t... I>(std::index_sequence<I...>) {
    auto one = [&]<size_t J>(std::integral_constant<size_t, J>) {
      using P = std::tuple_element_t<J, Params>;
      json::Out a = json::Out::object();
      a["key"] = def.keys[J].key;
      if constexpr (is_optional<P>::value)
        a["type"] = s.type<typename P::value_type>();
      else
        a["type"] = s.type<P>();
      a["optional"] = def.keys[J].optional;
      args.push_back(std::move(a));
    };
    (void)one;
    (one(std::integral_constant<size_t, I>{}), ...);
  }
  (std::make_index_sequence<H::arity>{});
  json::Out out = json::Out::object();
  out["args"] = std::move(args);
  using A = typename H::answer;
  if constexpr (std::is_void_v<A>)
    out["result"] = "null";
  else
    out["result"] = s.type<A>();
  return out;
}

}  // namespace detail

// One row of the table.
template <auto F, class... K>
constexpr CommandDef command(std::string_view name, Rules rules, K... keys) {
  using H = detail::handler<F>;
  static_assert(sizeof...(K) == H::arity, "one key for each argument of the handler");
  static_assert(sizeof...(K) <= 6, "at most six arguments");
  CommandDef def{name, rules, {}, sizeof...(K), &detail::run<F>, &detail::describe<F>};
  [&]<size_t... I>(std::index_sequence<I...>) {
    static_assert((detail::key_fits<std::tuple_element_t<I, typename H::params>,
                                    std::tuple_element_t<I, std::tuple<K...>>>() &&
                   ...),
                  "arg(key) for a plain parameter, opt(key) for a std::optional one");
    ((def.keys[I] = ArgKey{keys.key, std::is_same_v<K, Opt>}), ...);
  }
  (std::make_index_sequence<sizeof...(K)>{});
  return def;
}

}  // namespace commands
