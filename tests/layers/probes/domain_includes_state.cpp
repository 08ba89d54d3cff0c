// A domain file that reaches up into the application state: must not compile.
#include "state/app_state.hpp"
