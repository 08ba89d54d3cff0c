/*
 * Turns the text of an environment variable into a filter, then uses it to set the level of named
 * spdlog loggers that write to standard output. The filter and the installed flag are
 * process-wide, and one mutex covers both installing the filter and creating loggers. A logger
 * takes its level once, at creation, so init has to run before the first call to logger for the
 * variable to affect it.
 */
#include "core/logging.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <spdlog/sinks/stdout_sinks.h>

#include "core/text.hpp"

namespace logging {
namespace {

std::optional<spdlog::level::level_enum> parse_level(std::string_view s) {
  static const std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
      {"error", spdlog::level::err},   {"off", spdlog::level::off}};
  const std::string lowered = text::ascii_lower(s);
  for (const auto& [name, level] : kLevels)
    if (lowered == name) return level;
  return std::nullopt;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-'))
      return false;
  return true;
}

Filter g_filter;
std::atomic<bool> g_installed{false};
std::mutex g_mu;

}  // namespace

spdlog::level::level_enum Filter::level_for(std::string_view target) const {
  // The longest target prefix wins, as module paths nest ("a::b" under "a").
  spdlog::level::level_enum best = default_level;
  size_t best_len = 0;
  // The match must end where the target ends or at a ":", so "a" covers "a::b" but not "ab". With
  // "a" at info and "a::b" at debug, "a::b::c" gets debug.
  for (const auto& [t, level] : targets) {
    if (target.substr(0, t.size()) == t && (target.size() == t.size() || target[t.size()] == ':') &&
        t.size() >= best_len) {
      best = level;
      best_len = t.size();
    }
  }
  return best;
}

std::optional<Filter> Filter::parse(std::string_view text) {
  Filter f;
  f.default_level = spdlog::level::err;  // like a filter that names no default: errors only
  bool any = false;
  while (true) {
    size_t comma = text.find(',');
    std::string_view part = text::trim_ascii(text.substr(0, comma));
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        // A level name is tried first, so a bare "warn" sets the default and cannot name a target.
        // Any other bare name turns on everything for that target.
        if (auto level = parse_level(part)) {
          f.default_level = *level;
        } else if (valid_target(part)) {
          f.targets[std::string(part)] = spdlog::level::trace;
        } else {
          return std::nullopt;
        }
      } else {
        std::string_view target = text::trim_ascii(part.substr(0, eq));
        auto level = parse_level(text::trim_ascii(part.substr(eq + 1)));
        if (!level || !valid_target(target)) return std::nullopt;
        // A target given twice keeps its last level. One malformed directive rejects the whole
        // text, not just that part.
        f.targets[std::string(target)] = *level;
      }
      // Empty parts are skipped, so "info,," parses, but a text of nothing except commas and
      // blanks gives no filter.
      any = true;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!any) return std::nullopt;
  return f;
}

bool init() {
  std::lock_guard lk(g_mu);
  if (g_installed.exchange(true)) return false;
  const char* env = std::getenv(kFilterVariable);
  std::optional<Filter> f;
  if (env) f = Filter::parse(env);
  g_filter = f ? *f : *Filter::parse(kFallbackFilter);
  auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  auto def = std::make_shared<spdlog::logger>("default", sink);
  def->set_level(g_filter.default_level);
  spdlog::set_default_logger(def);
  spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %n: %v", spdlog::pattern_time_type::utc);
  return true;
}

const Filter& filter() {
  return g_filter;
}

std::shared_ptr<spdlog::logger> logger(const std::string& target) {
  std::lock_guard lk(g_mu);
  // spdlog refuses to register a name twice by throwing; looking it up under the lock keeps two
  // threads from both creating it.
  if (auto existing = spdlog::get(target)) return existing;
  auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  auto l = std::make_shared<spdlog::logger>(target, sink);
  l->set_level(g_filter.level_for(target));
  l->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %n: %v", spdlog::pattern_time_type::utc);
  spdlog::register_logger(l);
  return l;
}

}  // namespace logging
