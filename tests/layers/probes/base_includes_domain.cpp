// A core or platform file that reaches up into a domain module: must not compile.
#include "paths/paths.hpp"
