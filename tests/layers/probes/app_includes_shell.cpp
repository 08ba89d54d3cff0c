// A command that reaches up into the window shell: must not compile.
#include "shell/bridge.hpp"
