// Commands whose subsystem is not built yet: their arguments are read by the table, and they
// answer "not implemented: {name}".
#include "commands/commands.hpp"

namespace commands {}  // namespace commands
