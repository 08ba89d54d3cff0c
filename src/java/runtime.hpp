#pragma once
// A Java runtime that the game version accepts: one installed on the system, else the one the
// launcher downloaded before, else Mojang's runtime for the version's component, downloaded into
// <root>/java/<component>/.
#include <cstdint>
#include <string>

#include "java/probe.hpp"
#include "java/runtime_index.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/http/client.hpp"
#include "versions/model.hpp"

namespace java {

// The file that marks a downloaded runtime as complete; written after its last file.
inline constexpr const char* kRuntimeCompleteMarker = ".zarvi-complete";

// The runtime a version asks for; without javaVersion: "java-runtime-delta", 21.
versions::JavaVersionRef required_runtime(const versions::VersionMeta& version);

// The system's lowest fitting runtime, else ensure_mojang_jre for the version's component.
Result<JavaChoice> ensure_java(http::Client& client, const Paths& paths,
                               const versions::VersionMeta& version, const std::string& index_base,
                               const events::ProgressFn& progress);

// The runtime of `component` under <root>/java/<component>: kept when it carries the completion
// marker and its bin/java answers the probe, otherwise downloaded from the runtime index below
// the base address `index_base` ("java-manifest", then "java" per 8 manifest entries). The manifest
// must match the SHA-1 the index gives for it, and every file, directory and link must stay inside
// the runtime directory.
Result<JavaChoice> ensure_mojang_jre(http::Client& client, const Paths& paths,
                                     const std::string& component, const std::string& index_base,
                                     const events::ProgressFn& progress);

}  // namespace java
