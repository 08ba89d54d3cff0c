// Commands whose subsystem is not built yet: their arguments are read by the table, and they
// answer "not implemented: {name}".
#include "commands/commands.hpp"

namespace commands {

Answer check_update(Ctx&) {
  return not_implemented("check_update");
}
Answer apply_update(Ctx&, std::string) {
  return not_implemented("apply_update");
}

}  // namespace commands
