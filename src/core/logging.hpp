#pragma once
// Log lines on standard output, filtered by ZARVI_LOG ("info", "warn,zarvi_launcher_lib=debug",
// ...). When the variable is unset or does not parse, "info,zarvi_launcher_lib=debug" applies.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

namespace logging {

struct Filter {
  spdlog::level::level_enum default_level = spdlog::level::info;
  std::map<std::string, spdlog::level::level_enum, std::less<>> targets;

  spdlog::level::level_enum level_for(std::string_view target) const;
  // "level" or "target=level" directives separated by commas; none when it does not parse.
  static std::optional<Filter> parse(std::string_view text);
};

inline constexpr const char* kFallbackFilter = "info,zarvi_launcher_lib=debug";
inline constexpr const char* kFilterVariable = "ZARVI_LOG";

// Installs the process-wide filter; false when one was installed already.
bool init();
const Filter& filter();
// A logger for a target (module name); its level comes from the filter.
std::shared_ptr<spdlog::logger> logger(const std::string& target);

}  // namespace logging
