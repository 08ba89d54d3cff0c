/*
 * Prepares and runs the Java programs of an installation, and resolves library entries and
 * launcher tokens into paths. run_processor drives one program: processor_call builds the class
 * path and arguments, the jar's manifest supplies the main class, and the child process runs under
 * a time limit. LibSpec::from_value decides where a library is stored and downloaded from, and the
 * specs then feed the class path that substitute_jvm_arg inserts. Coordinates become file paths
 * through the maven functions, which keep them under the libraries directory.
 */
#include "loader/processor.hpp"

#include <sys/wait.h>

#include "core/text.hpp"
#include "loader/maven.hpp"
#include "loader/zip.hpp"
#include "platform/child.hpp"
#include "platform/runtime.hpp"

namespace loader::modded {
namespace {

namespace fs = std::filesystem;

std::string path_text(const fs::path& p) {
  return p.string();
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Whole minutes are written as minutes and other values as milliseconds: 900000 gives "15
// minutes", 90000 gives "90000 ms".
std::string duration_text(std::chrono::milliseconds d) {
  if (d.count() == 60000) return "1 minute";
  if (d.count() % 60000 == 0) return std::to_string(d.count() / 60000) + " minutes";
  return std::to_string(d.count()) + " ms";
}

}  // namespace

// Items without a value are dropped, so later ones move up and positions may differ from the
// source list. An absent list gives an empty result.
std::vector<std::string> texts(const TextItems& items) {
  std::vector<std::string> out;
  if (items)
    for (const auto& item : *items)
      if (item) out.push_back(*item);
  return out;
}

std::optional<LibSpec> LibSpec::from_value(const LibraryEntry& entry) {
  if (!entry.name) return std::nullopt;
  const json::Loose<LibraryArtifact> none;
  // Both branches are lvalues of the same type, so the reference binds without a copy; `none` is a
  // named local so that it lives as long as the reference.
  const json::Loose<LibraryArtifact>& artifact = entry.downloads ? entry.downloads->artifact : none;
  // A path given by the artifact takes precedence over the one derived from the name. If the given
  // path is not plain relative, the library is left out; the name is not tried as a substitute.
  const safe::Parsed<safe::RelPath> path =
      artifact && artifact->path ? *artifact->path : maven_coords_to_path(*entry.name);
  if (!path.get()) return std::nullopt;
  LibSpec spec{*entry.name, *path.get(), std::nullopt, std::nullopt};
  // Once there is an artifact, the entry's own `url` is not consulted: an empty or absent artifact
  // address leaves `spec.url` unset. Without an artifact, `url` is a repository base to which the
  // library path is appended.
  if (artifact) {
    if (artifact->url && !artifact->url->empty()) spec.url = *artifact->url;
    spec.sha1 = artifact->sha1;
  } else if (entry.url) {
    std::string base = *entry.url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    spec.url = base + "/" + spec.path.str();
  }
  return spec;
}

std::vector<std::string> classpath_of_specs(const fs::path& root,
                                            const std::vector<LibSpec>& specs) {
  std::vector<std::string> out;
  for (const auto& s : specs) out.push_back(path_text(root / "libraries" / s.path));
  return out;
}

std::string substitute_jvm_arg(std::string_view arg, const fs::path& root,
                               std::string_view version_name, const std::vector<LibSpec>& specs) {
  std::string s(arg);
  text::replace_all(s, "${library_directory}", path_text(root / "libraries"));
  text::replace_all(s, "${version_name}", version_name);
  text::replace_all(s, "${classpath_separator}", ":");
  text::replace_all(s, "${natives_directory}", path_text(root / "natives"));
  text::replace_all(s, "${launcher_name}", "ZarviLauncher");
  text::replace_all(s, "${launcher_version}", "0.9.6");
  // The class path is joined only for an argument that holds the token, which spares building the
  // whole list for the others.
  if (s.find("${classpath}") != std::string::npos)
    text::replace_all(s, "${classpath}", join(classpath_of_specs(root, specs), ":"));
  return s;
}

bool runs_on_client(const Processor& processor) {
  const auto& sides = processor.sides;
  // An absent or empty list sets no restriction, so the processor runs; a list such as ["server"]
  // excludes it.
  if (!sides || sides->empty()) return true;
  for (const auto& side : *sides)
    if (side == "client") return true;
  return false;
}

// The key must stand at the start of a line and match in case. Both "\n" and "\r\n" line ends are
// accepted, and a last line without a line end is still read.
std::optional<std::string> manifest_main_class(std::string_view manifest) {
  constexpr std::string_view kKey = "Main-Class:";
  while (!manifest.empty()) {
    size_t nl = manifest.find('\n');
    std::string_view line = manifest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kKey.size()) == kKey)
      return std::string(text::trim(line.substr(kKey.size())));
    // This must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be
    // removed and the loop would not end.
    if (nl == std::string_view::npos) break;
    manifest.remove_prefix(nl + 1);
  }
  return std::nullopt;
}

Result<ProcessorCall> processor_call(const Processor& processor, const fs::path& root,
                                     const DataMap& data) {
  if (!processor.jar) return LauncherError::other("processor missing jar");
  const fs::path libraries = root / "libraries";
  ProcessorCall call;
  // The processor's own jar goes in first because run_processor takes the front element as the jar
  // whose manifest it reads.
  call.classpath.push_back(path_text(TRY(library_file(libraries, *processor.jar))));
  for (const auto& c : texts(processor.classpath))
    call.classpath.push_back(path_text(TRY(library_file(libraries, c))));
  for (const auto& a : texts(processor.args)) {
    // A token is replaced only when it is the whole argument: with SIDE set to "client", "{SIDE}"
    // becomes "client" but "--side={SIDE}" stays as written. An unknown key also leaves the
    // argument unchanged, braces included. The length test keeps front() and back() off an empty
    // text.
    if (a.size() >= 2 && a.front() == '{' && a.back() == '}') {
      auto it = data.find(a.substr(1, a.size() - 2));
      call.args.push_back(it != data.end() ? it->second : a);
    } else if (a.size() >= 2 && a.front() == '[' && a.back() == ']') {
      call.args.push_back(path_text(TRY(library_file(libraries, a.substr(1, a.size() - 2)))));
    } else {
      call.args.push_back(a);
    }
  }
  return call;
}

Status run_processor(const fs::path& java, const fs::path& root, const Processor& processor,
                     const DataMap& data, std::chrono::milliseconds limit) {
  auto call = TRY(processor_call(processor, root, data));
  const fs::path jar = call.classpath.front();
  auto archive = zip::Archive::open_file(jar);
  if (!archive) {
    // Input and output errors gain the jar's path here; errors of other kinds go up unchanged.
    if (archive.error().kind() != LauncherError::Kind::Io) return std::move(archive).error();
    return LauncherError::other("open processor jar " + jar.string() + ": " +
                                archive.error().payload());
  }
  auto manifest = TRY(archive->read("META-INF/MANIFEST.MF"));
  if (!manifest) return LauncherError::other("processor jar missing manifest");
  if (!text::is_valid_utf8(*manifest))
    return LauncherError::io_other("stream did not contain valid UTF-8");
  auto main_class = manifest_main_class(*manifest);
  if (!main_class) return LauncherError::other("Main-Class not found in processor jar");

  platform::SpawnSpec spec;
  spec.program = java;
  // Java takes what follows the main class as the program's own arguments, so the processor's
  // arguments are appended last. They stay separate list items, so a path with spaces remains one
  // argument.
  spec.args = {"-cp", join(call.classpath, ":"), *main_class};
  spec.args.insert(spec.args.end(), call.args.begin(), call.args.end());
  // The wait may take minutes: it belongs on the blocking pool, not on a command's worker.
  auto run = platform::blocking(
      [&]() -> Result<platform::LimitedRun> { return platform::run_with_limit(spec, limit); });
  if (!run) return LauncherError::other("processor exec: " + run.error().payload());
  // The time limit is tested before the wait status, so that a processor ended for running too
  // long is reported with the limit and not as an ordinary failure.
  if (run->timed_out)
    return LauncherError::other("processor " + *main_class + " did not finish within " +
                                duration_text(limit) + " and was ended");
  int st = run->wait_status;
  if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return {};
  // An exit code of 1 gives "Some(1)"; a process that did not exit by itself, for instance one
  // killed by a signal, has no exit code and gives "None".
  std::string code = WIFEXITED(st) ? "Some(" + std::to_string(WEXITSTATUS(st)) + ")" : "None";
  return LauncherError::other("processor " + *main_class + " failed: " + code);
}

}  // namespace loader::modded
