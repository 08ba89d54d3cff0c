// A domain file using its own layer and the one below: compiles.
#include "config/endpoints.hpp"
#include "config/version.hpp"
#include "core/json.hpp"
#include "paths/paths.hpp"
#include "platform/runtime.hpp"
#include "versions/model.hpp"
