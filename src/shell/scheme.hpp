#pragma once
// Serves the embedded page on the window's own scheme.
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace shell {

// Registers the scheme on the context; the table must outlive it.
void register_asset_scheme(WebKitWebContext* web_context, std::span<const assets::Asset> table);

}  // namespace shell
