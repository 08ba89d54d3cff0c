#include "commands/arg_records.hpp"

#include "commands/args.hpp"

namespace commands {
LauncherError arg_error(std::string_view command, std::string_view key, std::string_view reason) {
  return LauncherError::other("invalid args `" + std::string(key) + "` for command `" +
                              std::string(command) + "`: " + std::string(reason));
}
}  // namespace commands
