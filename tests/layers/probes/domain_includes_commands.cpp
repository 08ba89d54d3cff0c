// A domain file that reaches up into the commands: must not compile.
#include "commands/commands.hpp"
