#pragma once
// Installer processors: the small Java programs an installer profile lists, run one at a time
// with the launch's Java, and the tokens of the loader's JVM arguments.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/safe_path.hpp"
#include "loader/installer_records.hpp"

namespace loader::modded {

// Text key to final text value, passed to every processor.
using DataMap = std::map<std::string, std::string>;

// One library to place under <root>/libraries.
struct LibSpec {
  std::string name;
  safe::RelPath path;  // under <root>/libraries
  std::optional<std::string> url;
  std::optional<std::string> sha1;

  // None for an entry without a text `name`, and for one whose path is not plain relative
  // (empty, absolute, with an empty, "." or ".." component, a backslash or a NUL byte): such a
  // library is left out.
  static std::optional<LibSpec> from_value(const LibraryEntry& entry);
};

// <root>/libraries/<path> of every spec, in order: what ${classpath} lists.
std::vector<std::string> classpath_of_specs(const std::filesystem::path& root,
                                            const std::vector<LibSpec>& specs);

// Replaces the launcher tokens (${library_directory}, ${version_name}, ${classpath_separator},
// ${natives_directory}, ${launcher_name}, ${launcher_version}, ${classpath}) in one argument.
std::string substitute_jvm_arg(std::string_view arg, const std::filesystem::path& root,
                               std::string_view version_name, const std::vector<LibSpec>& specs);

// Whether an entry of `processors` runs on the client: no `sides`, not an array, an empty one, or
// one that names "client".
bool runs_on_client(const Processor& processor);

// The main class named by a jar manifest's first "Main-Class:" line, trimmed of white space.
std::optional<std::string> manifest_main_class(std::string_view manifest);

// The processor's class path (its jar first) and its substituted arguments. Coordinates must
// stay inside <root>/libraries: "bad maven coords: <coords>".
struct ProcessorCall {
  std::vector<std::string> classpath;
  std::vector<std::string> args;
};
Result<ProcessorCall> processor_call(const Processor& processor, const std::filesystem::path& root,
                                     const DataMap& data);

// Runs one processor to its end: java -cp <class path> <Main-Class> <args>, no shell, with the
// launcher's standard input, output and error. Longer than `limit`: it is killed with its whole
// process group and the install fails.
Status run_processor(const std::filesystem::path& java, const std::filesystem::path& root,
                     const Processor& processor, const DataMap& data,
                     std::chrono::milliseconds limit);

}  // namespace loader::modded
