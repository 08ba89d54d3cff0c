/*
 * Fills a FixtureServer with canned loader metadata, Maven libraries and generated installer jars,
 * and returns a LoaderFixture that records the addresses, versions, coordinates and bytes it used.
 * A library is served before the document that names it, because the digest written into the JSON
 * is the one returned by serving the file. lib_path turns coordinates into both the repository
 * path and the path inside an installer's maven/ folder, so the two agree. add_loader_services
 * runs the whole set-up and must fill in the options and versions of the fixture before
 * installer_parts reads them.
 */
#include "support/loader_fixtures.hpp"

#include "core/sha1.hpp"

namespace testing_support {
namespace {

using nlohmann::json;

// An archive of one deflated file, as the jars of a Maven repository hold their classes.
std::string jar_of(const std::string& name, const std::string& data) {
  return build_zip({{name, data, ZipEntry::File, /*deflate=*/true}});
}

// A library file served from a repository, with its real SHA-1 (and a .sha1 beside it when
// `publish`).
FixtureServer::File serve_lib(FixtureServer& srv, const std::string& repo, const std::string& path,
                              const std::string& body, bool publish = true) {
  // The digest in the .sha1 file and the one callers put in their JSON both come from this one
  // result, so they can't disagree.
  auto f = srv.add_file(repo + "/" + path, body, "application/java-archive");
  if (publish) srv.add_file(repo + "/" + path + ".sha1", f.sha1, "text/plain");
  return f;
}

// Takes its own copy and edits it in place: "org.ow2.asm" becomes "org/ow2/asm".
std::string group_path(std::string g) {
  for (char& c : g)
    if (c == '.') c = '/';
  return g;
}

// Builds the Maven repository path, so "org.zarvi.forge:mappings:1.0:mappings@txt" gives
// "org/zarvi/forge/mappings/1.0/mappings-1.0-mappings.txt". The coordinates must have at least
// group, artifact and version, as those three parts are read without a check.
std::string lib_path(const std::string& coords) {
  // group:artifact:version[:classifier][@ext]
  std::string main = coords, ext = "jar";
  // The extension is cut off before the split at colons; otherwise "@txt" would stay on the last
  // part and end up in the middle of the file name.
  if (auto at = coords.rfind('@'); at != std::string::npos) {
    ext = coords.substr(at + 1);
    main = coords.substr(0, at);
  }
  std::vector<std::string> p;
  size_t start = 0;
  for (size_t c; (c = main.find(':', start)) != std::string::npos; start = c + 1)
    p.push_back(main.substr(start, c - start));
  // The loop stores a part only when a colon follows it, so the last one is added here.
  p.push_back(main.substr(start));
  std::string out = group_path(p[0]) + "/" + p[1] + "/" + p[2] + "/" + p[1] + "-" + p[2];
  if (p.size() > 3) out += "-" + p[3];
  return out + "." + ext;
}

// Serves one metadata service and its repository. Any name other than "fabric" takes the Quilt
// branch, which differs in API version, group, list format and main class format.
void fabric_like(FixtureServer& srv, LoaderFixture& fx, const std::string& name) {
  const auto& o = fx.options;
  const bool fabric = name == "fabric";
  const std::string meta = "/" + name, repo = "/" + name + "-maven";
  fx.bases[name + "_meta"] = srv.url(meta);
  fx.bases[name + "_maven"] = srv.url(repo + "/");
  const std::string api = fabric ? "/v2" : "/v3";
  const std::string version = fabric ? fx.fabric_version : fx.quilt_version;
  // In both lists the release that has a profile comes last, after pre-releases with higher
  // numbers at the default versions, so taking the first or the highest entry picks the wrong one.
  // Fabric entries carry a "stable" flag, while Quilt entries show it only in the version text.
  json list = fabric ? json::array({{{"separator", "."},
                                     {"build", 1},
                                     {"maven", "net.fabricmc:fabric-loader:0.16.0-beta.1"},
                                     {"version", "0.16.0-beta.1"},
                                     {"stable", false}},
                                    {{"separator", "."},
                                     {"build", 2},
                                     {"maven", "net.fabricmc:fabric-loader:" + version},
                                     {"version", version},
                                     {"stable", true}}})
                     : json::array({{{"version", "0.27.0-beta.1"}},
                                    {{"version", "0.26.4-pre.2"}},
                                    {{"version", version}}});
  srv.add_json(meta + api + "/versions/loader", list.dump());
  const std::string group = fabric ? "net.fabricmc" : "org.quiltmc";
  const std::string loader =
      group + ":" + (fabric ? "fabric-loader" : "quilt-loader") + ":" + version;
  const std::string mapping = group + ":intermediary:" + o.mc;
  const std::string asm_lib = "org.ow2.asm:asm:9.6";
  auto f_loader = serve_lib(srv, repo, lib_path(loader), o.loader_jar);
  // Published only as a .sha1 beside it: the profile gives no digest.
  serve_lib(srv, repo, lib_path(mapping), jar_of("mappings/" + name + ".tiny", "v1"));
  auto f_asm = serve_lib(srv, repo, lib_path(asm_lib), jar_of("asm/Asm.class", name));
  // The three libraries differ on purpose in how they name their source: a repository URL with a
  // trailing slash, one without it and without a digest, and a null URL with a digest.
  json libs =
      json::array({{{"name", loader}, {"url", srv.url(repo + "/")}, {"sha1", f_loader.sha1}},
                   {{"name", mapping}, {"url", srv.url(repo)}},
                   {{"name", asm_lib}, {"url", nullptr}, {"sha1", f_asm.sha1}}});
  // Same order as `libs` above; a library added there belongs here too.
  fx.libraries[name] = {loader, mapping, asm_lib};
  // Fabric gets a plain string and Quilt an object by side, where the server value "x" shows up if
  // the wrong side is read.
  json main_class = fabric ? json(o.main_class) : json{{"client", o.main_class}, {"server", "x"}};
  // The id comes out as "fabric-loader-0.15.7-1.20.1" with the default versions. The jvm list
  // mixes a plain string with an object that has empty rules and no value, so a reader has to cope
  // with both.
  json profile = {{"id", name + "-loader-" + version + "-" + o.mc},
                  {"inheritsFrom", o.mc},
                  {"type", "release"},
                  {"mainClass", main_class},
                  {"arguments",
                   {{"game", json::array({"--zarvi-loader", name})},
                    {"jvm", json::array({"-Dzarvi.loader=" + name, {{"rules", json::array()}}})}}},
                  {"libraries", libs}};
  // Only this pair of game and loader version gets a profile; the pre-releases in the list have
  // none.
  srv.add_json(meta + api + "/versions/loader/" + o.mc + "/" + version + "/profile/json",
               profile.dump());
}

}  // namespace

std::string manifest_jar(const std::string& main_class) {
  // Manifest lines end in CRLF, and the extra CRLF added at the end is the blank line that closes
  // the main section.
  std::string manifest = "Manifest-Version: 1.0\r\n";
  if (!main_class.empty()) manifest += "Main-Class: " + main_class + "\r\n";
  return jar_of("META-INF/MANIFEST.MF", manifest + "\r\n");
}

// Freshly made parts hold two null documents, so their archive contains `entries` alone.
std::string InstallerParts::jar() const {
  // A document set to null is left out.
  std::vector<ZipEntry> all;
  if (!profile.is_null())
    all.push_back({"install_profile.json", profile.dump(2), ZipEntry::File, /*deflate=*/true});
  if (!version.is_null())
    all.push_back({"version.json", version.dump(2), ZipEntry::File, /*deflate=*/true});
  all.insert(all.end(), entries.begin(), entries.end());
  return build_zip(all);
}

// Registers jar and digest together, so that a changed installer served again at its path also
// gets the digest of its new bytes.
void serve_installer(FixtureServer& srv, const std::string& path, const std::string& jar) {
  auto f = srv.add_file(path, jar, "application/java-archive");
  srv.add_file(path + ".sha1", f.sha1, "text/plain");
}

// Besides building the parts, each call registers the tools and both plain libraries on `srv`. The
// versions are read from `fx`, so it must already be filled in.
InstallerParts installer_parts(FixtureServer& srv, const LoaderFixture& fx,
                               const std::string& kind) {
  const auto& o = fx.options;
  const bool forge = kind == "forge";
  const std::string repo = forge ? "/forge-maven" : "/neoforge/releases";
  const std::string g = forge ? "org.zarvi.forge" : "org.zarvi.neoforge";
  const std::string version = forge ? fx.forge_version : fx.neoforge_version;
  const std::string tools = g + ":installertools:1.0";
  const std::string lib_a = g + ":lib-a:1.0";
  const std::string lib_b = g + ":lib-b:1.0";
  // The loader's own library is not put in the repository: its artifact has an empty URL and its
  // bytes travel in the installer under maven/, as do the mappings.
  const std::string own = g + ":loader:" + version;
  const std::string mappings = g + ":mappings:1.0:mappings@txt";
  auto f_tools = serve_lib(srv, repo, lib_path(tools), o.processor_jar);
  auto f_a = serve_lib(srv, repo, lib_path(lib_a), jar_of("a/A.class", kind));
  serve_lib(srv, repo, lib_path(lib_b), jar_of("b/B.class", kind));
  // One library entry with a full artifact. The path is derived from the coordinates, so only the
  // URL and the digest are left to the caller.
  auto artifact = [&](const std::string& coords, const std::string& url, const std::string& sha1) {
    return json{
        {"name", coords},
        {"downloads", {{"artifact", {{"path", lib_path(coords)}, {"url", url}, {"sha1", sha1}}}}}};
  };
  const std::string own_jar = o.loader_jar;
  InstallerParts p;
  // The ${...} words are plain text here, left for whoever launches the version to replace.
  p.version = {
      {"id", o.mc + "-" + kind + "-" + version},
      {"inheritsFrom", o.mc},
      {"type", "release"},
      {"mainClass", o.main_class},
      {"arguments",
       {{"game",
         json::array(
             {"--launchTarget", kind + "client", {{"rules", json::array()}, {"value", "--demo"}}})},
        {"jvm",
         json::array({"-DlibraryDirectory=${library_directory}", "-Dzarvi.cp=${classpath}",
                      "-Dzarvi.sep=${classpath_separator}", "-Dzarvi.name=${version_name}"})}}},
      {"libraries", json::array({artifact(own, "", sha1_hex(own_jar)),
                                 artifact(lib_a, srv.url(repo + "/" + lib_path(lib_a)), f_a.sha1),
                                 // No artifact, only the repository: checked by its .sha1.
                                 {{"name", lib_b}, {"url", srv.url(repo + "/")}}})}};
  // For forge and 1.20.1 this is "versions/1.20.1-forge/client-patched.jar", a relative path that
  // the profile passes on in single quotes.
  const std::string patched = "versions/" + o.mc + "-" + kind + "/client-patched.jar";
  // The data values cover several notations: Maven coordinates in square brackets, a file of the
  // installer after a leading slash, and a literal in single quotes. The first processor is for
  // the server side only and is told to fail, so a client install that doesn't filter by side runs
  // into it. The texts after --expect repeat the contents of the client data file and the mappings
  // in `entries`, so they have to be changed together.
  p.profile = {
      {"spec", 1},
      {"profile", kind},
      {"version", o.mc + "-" + kind + "-" + version},
      {"minecraft", o.mc},
      {"json", "/version.json"},
      {"data",
       {{"MAPPINGS", {{"client", "[" + mappings + "]"}, {"server", "[" + mappings + "]"}}},
        {"BINPATCH", {{"client", "/data/client.lzma"}, {"server", "/data/server.lzma"}}},
        {"SIDE", {{"client", "server"}, {"server", "server"}}},
        {"PATCHED", {{"client", "'" + patched + "'"}, {"server", "'x'"}}}}},
      {"processors",
       json::array({{{"sides", json::array({"server"})},
                     {"jar", tools},
                     {"args", json::array({"--fail", "3"})}},
                    {{"jar", tools},
                     {"classpath", json::array({lib_a})},
                     {"args", json::array({"--check", "{BINPATCH}", "--expect", "binpatch-" + kind,
                                           "--check", "{MAPPINGS}", "--expect", "mappings-" + kind,
                                           "--side", "{SIDE}"})},
                     {"outputs", json::object()}},
                    {{"sides", json::array({"client"})},
                     {"jar", tools},
                     {"args", json::array({"--input", "{MINECRAFT_JAR}", "--root", "{ROOT}",
                                           "--output", "{PATCHED}"})}}})},
      {"libraries",
       json::array({artifact(tools, srv.url(repo + "/" + lib_path(tools)), f_tools.sha1),
                    artifact(lib_a, srv.url(repo + "/" + lib_path(lib_a)), f_a.sha1)})}};
  // Deflated, as in the published installers.
  p.entries = {{"maven/" + lib_path(own), own_jar, ZipEntry::File, true},
               {"maven/" + lib_path(mappings), "mappings-" + kind + "\n", ZipEntry::File, true},
               {"data/client.lzma", "binpatch-" + kind, ZipEntry::File, true},
               {"data/server.lzma", "server-" + kind, ZipEntry::File, true}};
  return p;
}

LoaderFixture add_loader_services(FixtureServer& srv, const LoaderFixtureOptions& options) {
  LoaderFixture fx;
  fx.options = options;
  // The build equals the recommended promotion below, giving "1.20.1-47.2.0"; the latest one,
  // 47.2.5, is listed without an installer.
  fx.forge_version = options.mc + "-47.2.0";
  fabric_like(srv, fx, "fabric");
  fabric_like(srv, fx, "quilt");

  fx.bases["forge_files"] = srv.url("/forge-files");
  fx.bases["forge_maven"] = srv.url("/forge-maven");
  fx.bases["neoforge_maven"] = srv.url("/neoforge");
  srv.add_json("/forge-files/net/minecraftforge/forge/promotions_slim.json",
               json{{"homepage", "https://files.example/"},
                    {"promos",
                     {{options.mc + "-latest", "47.2.5"}, {options.mc + "-recommended", "47.2.0"}}}}
                   .dump());
  // The game version's short form: 1.20.1 -> 20.1.
  std::string short_form = options.mc.rfind("1.", 0) == 0 ? options.mc.substr(2) : options.mc;
  // Gives "20.1.5" for 1.20.1. The list served next also holds an older release, a higher beta and
  // a version of another line, so this is the newest stable one for the game.
  fx.neoforge_version = short_form + ".5";
  srv.add_json("/neoforge/api/maven/versions/releases/net/neoforged/neoforge",
               json{{"isSnapshot", false},
                    {"versions", json::array({short_form + ".2", fx.neoforge_version,
                                              short_form + ".9-beta", "99.1.1"})}}
                   .dump());
  for (const std::string kind : {"forge", "neoforge"}) {
    const bool forge = kind == "forge";
    const std::string v = forge ? fx.forge_version : fx.neoforge_version;
    // For forge this ends in "forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar".
    fx.installer_path[kind] =
        forge ? "/forge-maven/net/minecraftforge/forge/" + v + "/forge-" + v + "-installer.jar"
              : "/neoforge/releases/net/neoforged/neoforge/" + v + "/neoforge-" + v +
                    "-installer.jar";
    auto parts = installer_parts(srv, fx, kind);
    std::vector<std::string> coords;
    // Only the libraries of version.json are recorded; the processor tools, named in the install
    // profile alone, are not.
    for (const auto& l : parts.version["libraries"]) coords.push_back(l["name"]);
    fx.libraries[kind] = coords;
    // The bytes are kept as well as served, so a test can compare or alter exactly what the server
    // gives out.
    fx.installer_jar[kind] = parts.jar();
    serve_installer(srv, fx.installer_path[kind], fx.installer_jar[kind]);
  }
  return fx;
}

}  // namespace testing_support
