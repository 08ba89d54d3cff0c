// A domain file that reaches up into the window shell: must not compile.
#include "shell/bridge.hpp"
