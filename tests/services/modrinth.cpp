// The Modrinth stand-in: search, project, projects, version, project versions, tag/category, the
// CDN files (real SHA-1s), generated .mrpack archives (good and hostile), and a control:
//
//   POST /_modrinth {"release": "<project slug>"}  a newer version of that mod appears first
//   POST /_modrinth {"search": "not-json"|"nulls"|"http-500"|""}  the search answer breaks (or
//                                                   is mended)
//   POST /_modrinth {"crowd": N}  N more Fabric mods for 1.20.1 join the catalogue (see crowd())
//
// The search answers at most `limit` hits from `offset` on, as Modrinth does.
//
// fixture.json gains "modrinth": the ids of the catalogue's projects and, under "hostile", the
// address and expected error of every hostile modpack (see support/mrpack_builder.hpp).
#include "services/modrinth.hpp"

#include "core/sha1.hpp"
#include "core/text.hpp"
#include "support/mrpack_builder.hpp"

namespace fixture_services {

// One catalogue serves the whole process and is built on the first call. The areas run in the
// order of their names, so "crash" adds its project here before "modrinth" reads the list and
// makes routes for it. The handlers keep references to it, which stay good because it is a
// function-local static.
Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

namespace {

using testing_support::build_mrpack;
using testing_support::mrpack_file;
using testing_support::mrpack_index;
using testing_support::ZipEntry;

// Base64 by hand: three bytes make a 24-bit number, which is cut into four 6-bit indices into `k`.
// The first bytes of a PNG, 89 50 4E, give 34, 21, 1 and 14, that is "iVBO". The icon travels
// inside the JSON this way and needs no route of its own.
std::string data_png() {
  const std::string png = face_png(1);
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < png.size(); i += 3) {
    // The cast to unsigned char matters: where char is signed, a byte such as 0x89 would turn
    // negative and set bits far above its place.
    unsigned n = static_cast<unsigned char>(png[i]) << 16;
    if (i + 1 < png.size()) n |= static_cast<unsigned char>(png[i + 1]) << 8;
    if (i + 2 < png.size()) n |= static_cast<unsigned char>(png[i + 2]);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    // A last group of one byte ends in "==", one of two bytes in "=", so the length stays a
    // multiple of four.
    out += i + 1 < png.size() ? k[(n >> 6) & 63] : '=';
    out += i + 2 < png.size() ? k[n & 63] : '=';
  }
  return "data:image/png;base64," + out;
}

// A small jar-like body that differs per file, so every SHA-1 is its own.
std::string body_of(const std::string& name) {
  return "PK stand-in file " + name + "\n" + std::string(512, 'x');
}

// A name given twice keeps its last value. Callers read with q[...], which yields an empty string
// for a parameter that was not sent.
std::map<std::string, std::string> query_map(const RecordedRequest& r) {
  std::map<std::string, std::string> q;
  for (auto& [k, v] : form_pairs(query_of(r))) q[k] = v;
  return q;
}

// Answers a preflight (the page sends its own User-Agent), else runs the handler.
testing_support::FixtureHandler cors(std::function<FixtureReply(const RecordedRequest&)> fn) {
  // The wrapper owns the handler it was given. OPTIONS never reaches that handler; every other
  // method does, so a handler that cares about the method has to check it itself.
  return [fn = std::move(fn)](const RecordedRequest& r) {
    if (r.method == "OPTIONS")
      return FixtureReply(204, "", "text/plain",
                          {{"Access-Control-Allow-Headers", "*"},
                           {"Access-Control-Allow-Methods", "GET, OPTIONS"}});
    return fn(r);
  };
}

// Turns catalogue records into the JSON that the routes answer. It holds just a string, so each
// handler captures its own copy. It takes no lock itself: the records come in by reference, so the
// caller must hold the catalogue's mutex for as long as a call runs.
struct Renderer {
  std::string cdn;  // absolute base of the CDN files

  // Both the version documents and serve_files build addresses here, so the address announced is
  // the address served, for example cdn + "/data/FabrcAPI/versions/fapi-1/fabric-api-0.92.0.jar".
  std::string file_url(const StandInProject& p, const StandInVersion& v,
                       const StandInFile& f) const {
    return cdn + "/data/" + p.id + "/versions/" + v.id + "/" + f.filename;
  }
  // The SHA-1 and the size are worked out from the body on each call, so a body changed by a
  // release needs no second update elsewhere.
  json version(const StandInProject& p, const StandInVersion& v) const {
    json files = json::array();
    for (const auto& f : v.files)
      files.push_back({{"hashes", {{"sha1", sha1_hex(f.body)}, {"sha512", std::string(128, '0')}}},
                       {"url", file_url(p, v, f)},
                       {"filename", f.filename},
                       {"primary", f.primary},
                       {"size", f.body.size()}});
    return {{"id", v.id},
            {"project_id", p.id},
            {"name", p.title + " " + v.number},
            {"version_number", v.number},
            {"version_type", v.type},
            {"loaders", v.loaders},
            {"game_versions", v.game_versions},
            {"files", files},
            {"dependencies", v.dependencies}};
  }
  json project(const StandInProject& p) const {
    return {{"id", p.id},       {"slug", p.slug},         {"project_type", p.type},
            {"title", p.title}, {"icon_url", p.icon_url}, {"description", p.description}};
  }
  // A hit names the id "project_id" where project() says "id", and adds the counters, the author
  // and the categories.
  json hit(const StandInProject& p) const {
    return {{"project_id", p.id},           {"slug", p.slug},
            {"project_type", p.type},       {"title", p.title},
            {"description", p.description}, {"icon_url", p.icon_url},
            {"downloads", p.downloads},     {"follows", p.follows},
            {"author", p.author},           {"categories", p.categories}};
  }
};

bool contains(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Every facet group must hold: project_type, categories (loaders travel there) and versions.
bool matches(const StandInProject& p, const json& facets) {
  // Groups are joined by AND, the entries within a group by OR:
  // [["project_type:mod"],["categories:fabric","categories:forge"]] finds mods that have either
  // loader. Facets that are missing or not an array filter nothing.
  if (!facets.is_array()) return true;
  for (const auto& group : facets) {
    // Starting from false means that an empty group, or one with nothing but unknown keys, rejects
    // the project.
    bool any = false;
    for (const auto& f : group) {
      std::string s = f.is_string() ? f.get<std::string>() : "";
      auto colon = s.find(':');
      // Split at the first colon: "versions:1.20.1" gives "versions" and "1.20.1". Without a colon
      // the whole text is the key and the value is empty.
      std::string key = s.substr(0, colon), value = colon == s.npos ? "" : s.substr(colon + 1);
      if (key == "project_type") any |= p.type == value;
      if (key == "categories") any |= contains(p.categories, value);
      if (key == "versions")
        for (const auto& v : p.versions) any |= contains(v.game_versions, value);
    }
    if (!any) return false;
  }
  return true;
}

// The braces fill StandInProject by position: id, slug, type, title, description, author,
// categories, icon, downloads, follows, versions. A change to the order of its fields has to be
// repeated here. The caller holds the catalogue's mutex.
void seed(Catalogue& c, const std::string& pack_url_base) {
  const std::vector<std::string> fabric = {"fabric", "quilt"};
  const std::vector<std::string> games = {"1.20.1", "1.20"};
  c.projects.push_back({"FabrcAPI",
                        "zarvi-fabric-api",
                        "mod",
                        "Fabric API Stand-in",
                        "The library other stand-in mods need.",
                        "Stand-in Author",
                        {"library", "fabric"},
                        nullptr,
                        9'876'543,
                        12'345,
                        {{"fapi-1",
                          "0.92.0",
                          fabric,
                          games,
                          {{"fabric-api-0.92.0.jar", body_of("fabric-api-0.92.0")}}}}});
  // The one seeded project with an icon and with dependencies. The required one is the project
  // above; the optional "IrisOpt1" has no entry in this seed, so a lookup of it has to cope with
  // finding nothing.
  c.projects.push_back({"SodiumSI",
                        "zarvi-sodium",
                        "mod",
                        "Sodium Stand-in",
                        "A renderer that is fast.",
                        "Stand-in Author",
                        {"optimization", "fabric", "quilt"},
                        data_png(),
                        999'950,
                        1'500,
                        {{"sodium-1",
                          "1.0.0",
                          fabric,
                          games,
                          {{"sodium-stand-in-1.0.0.jar", body_of("sodium-1.0.0")}},
                          json::array({{{"project_id", "FabrcAPI"},
                                        {"version_id", nullptr},
                                        {"dependency_type", "required"}},
                                       {{"project_id", "IrisOpt1"},
                                        {"version_id", nullptr},
                                        {"dependency_type", "optional"}}})}}});
  // The loaders here are "iris" and "optifine", and the categories name no mod loader, so a search
  // narrowed to "categories:fabric" leaves this project out.
  c.projects.push_back({"ShaderS1",
                        "zarvi-sky-shader",
                        "shader",
                        "Sky Shader Stand-in",
                        "Blue skies.",
                        "Stand-in Author",
                        {"realistic", "iris"},
                        nullptr,
                        4'200,
                        99,
                        {{"shader-1",
                          "2.1",
                          {"iris", "optifine"},
                          games,
                          {{"sky-shader-2.1.zip", body_of("sky-shader")}}}}});
  c.projects.push_back({"RPackCl1",
                        "zarvi-clear-pack",
                        "resourcepack",
                        "Clear Pack Stand-in",
                        "Sharp textures.",
                        "Stand-in Author",
                        {"simplistic", "minecraft"},
                        nullptr,
                        1'000'000,
                        7,
                        {{"rpack-1",
                          "1.4",
                          {"minecraft"},
                          games,
                          {{"clear-pack-1.4.zip", body_of("clear-pack")}}}}});
  // This version starts without files. Its archive must contain the address and SHA-1 of a served
  // file, so the area below builds it later and adds it to versions[0].
  c.projects.push_back(
      {"MPackSt1",
       "zarvi-stand-in-pack",
       "modpack",
       "Stand-in Pack",
       "A small vanilla pack with options and one file.",
       "Stand-in Author",
       {"lightweight", "fabric", "forge", "quilt", "neoforge"},
       nullptr,
       50'000,
       321,
       {{"mpack-1", "3.0.0", {"fabric", "forge", "quilt", "neoforge"}, games, {}}}});
  (void)pack_url_base;
}

// `n` Fabric and Quilt mods for 1.20.1 that fill a page: long titles and descriptions and big
// counts. The first has a title of 200 characters and 14 versions with long names, of every
// version type, each requiring the Fabric API stand-in and the second crowd mod.
std::vector<StandInProject> crowd(int n) {
  std::vector<StandInProject> out;
  const std::vector<std::string> loaders = {"fabric", "quilt"};
  const std::vector<std::string> games = {"1.20.1", "1.20"};
  const std::vector<std::string> words = {"Ultra", "Render", "Chunk",  "Sky",     "Entity",
                                          "Light", "Sound",  "Memory", "Network", "Texture"};
  for (int i = 0; i < n; ++i) {
    char num[16];
    // Two digits at least: Crowd00, Crowd01 and so on. The ids depend on nothing but the index, so
    // a second call makes the same ids again and the control can skip those already present.
    std::snprintf(num, sizeof num, "%02d", i);
    StandInProject p;
    p.id = std::string("Crowd") + num;
    p.slug = std::string("zarvi-crowd-") + num;
    p.type = "mod";
    // The second word is taken at (3i + 1) mod 10, which never equals i mod 10, so no title says a
    // word twice: mod 1 is "Render Entity", mod 2 "Chunk Memory".
    p.title = words[i % words.size()] + " " + words[(i * 3 + 1) % words.size()] +
              " Optimizer Stand-in Number " + num;
    if (i == 0) {
      // Grown past the mark and then cut to exactly 200. The text is plain ASCII, so the cut
      // cannot split a character.
      std::string long_title = "Ein Mod mit einem wirklich sehr langen Namen";
      while (long_title.size() < 200) long_title += " und noch mehr Worten";
      p.title = long_title.substr(0, 200);
    }
    // Built after the title is final, so the first mod's description contains the long title as
    // well.
    p.description =
        "Makes " + p.title +
        " faster by caching what the game computes again and again, trimming memory on every "
        "tick, and drawing less where nobody looks. Works with every other stand-in.";
    p.categories = {"optimization", "fabric", "quilt"};
    // Each mod has fewer downloads than the one before: 123'456'789, then 119'456'790. The LL
    // suffix makes the product 64 bits wide. Both counters stay above zero up to i = 30, where
    // 3'456'819 downloads are left.
    p.downloads = 123'456'789LL - i * 3'999'999LL;
    p.follows = 98'765LL - i * 2'999LL;
    const int count = i == 0 ? 14 : 1;
    // Counting down puts the highest number first. The release control depends on that order, as
    // it takes the front version for the newest.
    for (int v = count; v >= 1; --v) {
      StandInVersion ver;
      ver.id = p.id + "-v" + std::to_string(v);
      // Version 14 reads "14.0.0+fabric-1.20.1-build.202414". The number also goes into the file
      // name below.
      ver.number = std::to_string(v) + ".0.0+fabric-1.20.1-build.2024" + std::to_string(v);
      ver.loaders = loaders;
      ver.game_versions = games;
      std::string file = p.slug + "-" + ver.number + ".jar";
      ver.files = {{file, body_of(p.id + ver.id)}};
      const char* types[] = {"release", "beta", "alpha"};
      // The type goes by the remainder: 14 is an alpha, 13 a beta, 12 a release. The mods with a
      // single version have v = 1, so theirs is a beta.
      ver.type = types[v % 3];
      if (i == 0)
        ver.dependencies = json::array(
            {{{"project_id", "FabrcAPI"}, {"version_id", nullptr}, {"dependency_type", "required"}},
             {{"project_id", "Crowd01"},
              {"version_id", nullptr},
              {"dependency_type", "required"}}});
      p.versions.push_back(std::move(ver));
    }
    out.push_back(std::move(p));
  }
  return out;
}

// The FPS boost's performance mods: their version lists, projects and files only (they are not
// in the search). Every lookup answers one version for the loader and game version asked for,
// except "loadmyresources" (no version: an empty list) and "krypton" (no primary file).
void serve_fps_mods(Services& s, const std::string& api, const std::string& cdn) {
  const std::vector<std::string> slugs = {"sodium",        "lithium",         "ferrite-core",
                                          "entityculling", "dynamic-fps",     "immediatelyfast",
                                          "krypton",       "loadmyresources", "embeddium",
                                          "modernfix",     "nvidium"};
  for (const std::string& slug : slugs) {
    // The prefix gives these projects ids of their own, apart from those in the catalogue. The
    // project route below uses this id, while the version list is asked for by slug.
    const std::string id = "fps-" + slug;
    const std::string file = slug + "-stand-in-1.0.jar";
    auto served =
        s.srv.add_file(cdn + "/data/" + id + "/" + file, body_of(id), "application/java-archive");
    s.srv.add_handler(
        api + "/v2/project/" + id, cors([id, slug](const RecordedRequest&) {
          std::string title = slug;
          title[0] = static_cast<char>(std::toupper(title[0]));
          return json_reply(
              200,
              {{"id", id}, {"slug", slug}, {"title", title + " Stand-in"}, {"icon_url", nullptr}});
        }));
    s.srv.add_handler(api + "/v2/project/" + slug + "/version",
                      cors([id, slug, file, served](const RecordedRequest& r) {
                        if (slug == "loadmyresources") return json_reply(200, json::array());
                        auto q = query_map(r);
                        // The loaders and game versions asked for are echoed back, so the one
                        // version fits whatever combination the launcher wants.
                        json loaders = parse_or_null(q["loaders"]),
                             games = parse_or_null(q["game_versions"]);
                        json version = {{"id", id + "-1"},
                                        {"project_id", id},
                                        {"version_number", "1.0"},
                                        {"loaders", loaders},
                                        {"game_versions", games},
                                        {"files",
                                         {{{"hashes", {{"sha1", served.sha1}}},
                                           {"url", served.url},
                                           {"filename", file},
                                           {"primary", slug != "krypton"}}}}};
                        return json_reply(200, json::array({version}));
                      }));
  }
}

}  // namespace

// Fills the catalogue, builds the modpacks, then adds the routes and the control. The order
// counts: the pack archive has to be in the catalogue before serve_files runs, and the routes are
// made from the projects present at that time. The handlers read the catalogue on each request, so
// later changes show in their answers.
static const Area kModrinth("modrinth", [](Services& s) {
  const std::string api = s.base("modrinth_api", "/modrinth");
  const std::string cdn = s.base("modrinth_cdn", "/modrinth-cdn");
  auto& cat = catalogue();
  Renderer render{s.srv.url(cdn)};
  {
    // The block ends the lock early, because the steps below take the same mutex again.
    std::lock_guard lk(cat.mu);
    seed(cat, s.srv.url(cdn));
  }

  // The stand-in pack: a vanilla 1.20.1 pack with one client file, one server-only file and
  // overrides. Its archive is a version file of the catalogue like any other.
  const std::string extra = body_of("pack-extra");
  // Served on its own, outside the catalogue. Both entries of the pack's index point to it.
  auto extra_file = s.srv.add_file(cdn + "/data/pack/extra-1.0.jar", extra);
  json files = json::array({mrpack_file("mods/extra-1.0.jar", extra_file.url, extra_file.sha1),
                            mrpack_file("mods/server-only.jar", extra_file.url, extra_file.sha1)});
  // The second entry has the same address and hash as the first, so its download would work. If a
  // client install ignores this mark, the result is a stray mods/server-only.jar and not an error.
  files[1]["env"]["client"] = "unsupported";
  std::string pack = build_mrpack(
      mrpack_index("Stand-in Pack Index", {{"minecraft", "1.20.1"}}, files),
      {{"overrides/options.txt", "lang:de_de\n"}, {"overrides/config/standin.cfg", "fast=true\n"}});
  {
    std::lock_guard lk(cat.mu);
    // Relies on seed having given the pack one version. From here on the archive is handled like
    // any version file: serve_files gives it a route and version() its hash.
    cat.find("MPackSt1")->versions[0].files.push_back({"stand-in-pack-3.0.0.mrpack", pack});
  }

  // These archives get routes but no catalogue entry, so no search finds them. A test learns their
  // addresses and the errors to expect from fixture.json.
  json hostile = json::object();
  for (const auto& h : testing_support::hostile_mrpacks(extra_file.url, extra_file.sha1)) {
    auto f = s.srv.add_file(cdn + "/hostile/" + h.name + ".mrpack", h.archive);
    hostile[h.name] = {{"url", f.url}, {"sha1", f.sha1}, {"error", h.error}};
  }

  // Files of every version, and the per-project routes.
  auto serve_files = [&s, render, &cat] {
    std::lock_guard lk(cat.mu);
    for (const auto& p : cat.projects)
      for (const auto& v : p.versions)
        for (const auto& f : v.files) {
          std::string url = render.file_url(p, v, f);
          // file_url gives an absolute address, while a route is registered by path, so the
          // server's own base is cut off the front.
          s.srv.add_file(url.substr(s.srv.url().size()), f.body, "application/java-archive");
        }
  };
  serve_files();

  s.srv.add_handler(
      api + "/v2/search", cors([&cat, render](const RecordedRequest& r) {
        auto q = query_map(r);
        // Held for the whole answer, since the loop below reads projects that the control may be
        // changing at the same time.
        std::lock_guard lk(cat.mu);
        if (cat.broken_search == "not-json") return FixtureReply(200, "<html>oops", "text/html");
        if (cat.broken_search == "http-500")
          return json_reply(500, {{"error", "internal"}, {"description", "search is down"}});
        // Valid JSON with the wrong content: one hit is null, the other has null fields, and the
        // total is null too.
        if (cat.broken_search == "nulls")
          return json_reply(200,
                            {{"hits", {nullptr, {{"project_id", nullptr}, {"title", nullptr}}}},
                             {"total_hits", nullptr}});
        json facets = parse_or_null(q["facets"]);
        // The query is lowered and trimmed, then looked for in the title and the slug, so " Sodium
        // " finds "zarvi-sodium". An empty query matches every project.
        std::string wanted = text::ascii_lower(q["query"]);
        while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
        while (!wanted.empty() && wanted.front() == ' ') wanted.erase(0, 1);
        // std::stoll throws on text that does not start with a number and on one too large; both
        // give the fallback. It stops at the first odd character, so "12x" counts as 12.
        auto number = [&q](const char* key, long long fallback) {
          try {
            return q.count(key) ? std::stoll(q[key]) : fallback;
          } catch (const std::exception&) {
            return fallback;
          }
        };
        const long long limit = number("limit", 10), offset = number("offset", 0);
        json hits = json::array();
        long long matched = 0;
        for (const auto& p : cat.projects) {
          if (!matches(p, facets)) continue;
          if (!wanted.empty() && text::ascii_lower(p.title).find(wanted) == std::string::npos &&
              text::ascii_lower(p.slug).find(wanted) == std::string::npos)
            continue;
          // `matched` is raised first in the condition, so it counts every match, inside the
          // window or not, and can serve as the total. With five matches, offset 2 and limit 2,
          // the matches 2 and 3 are sent and total_hits is 5.
          if (matched++ >= offset && static_cast<long long>(hits.size()) < limit)
            hits.push_back(render.hit(p));
        }
        return json_reply(
            200, {{"hits", hits}, {"offset", offset}, {"limit", limit}, {"total_hits", matched}});
      }));

  // /v2/project/<id or slug> and its /version list: added for every project, again when the
  // crowd joins.
  auto serve_projects = [&s, api, render, &cat] {
    // The keys are copied under the lock, and the routes are then added without it.
    std::vector<std::pair<std::string, std::string>> keys;
    {
      std::lock_guard lk(cat.mu);
      for (const auto& p : cat.projects) keys.emplace_back(p.id, p.slug);
    }
    for (const auto& [id, slug] : keys) {
      // Both addresses lead to the same project, and the handlers look it up by id in either case.
      for (const std::string& key : {id, slug}) {
        s.srv.add_handler(api + "/v2/project/" + key,
                          cors([&cat, render, id](const RecordedRequest&) {
                            std::lock_guard lk(cat.mu);
                            // Looked up afresh on each request: a crowd that joins can make the
                            // vector move its elements, so a kept pointer would dangle. The
                            // dereference relies on projects being added and never removed.
                            return json_reply(200, render.project(*cat.find(id)));
                          }));
        s.srv.add_handler(
            api + "/v2/project/" + key + "/version",
            cors([&cat, render, id](const RecordedRequest& r) {
              auto q = query_map(r);
              json loaders = parse_or_null(q["loaders"]), games = parse_or_null(q["game_versions"]);
              std::lock_guard lk(cat.mu);
              const StandInProject& p = *cat.find(id);
              json out = json::array();
              for (const auto& v : p.versions) {
                auto any_of = [](const json& wanted, const std::vector<std::string>& have) {
                  if (!wanted.is_array()) return true;
                  for (const auto& w : wanted)
                    if (w.is_string() && contains(have, w.get<std::string>())) return true;
                  return false;
                };
                if (any_of(loaders, v.loaders) && any_of(games, v.game_versions))
                  out.push_back(render.version(p, v));
              }
              return json_reply(200, out);
            }));
      }
    }
  };
  serve_projects();

  s.srv.add_handler(api + "/v2/projects", cors([&cat, render](const RecordedRequest& r) {
                      json ids = parse_or_null(query_map(r)["ids"]);
                      // Unlike the filters of the version list, the ids are required: without an
                      // array the answer is a 400.
                      if (!ids.is_array()) return json_reply(400, {{"error", "invalid_input"}});
                      std::lock_guard lk(cat.mu);
                      json out = json::array();
                      // The answer follows the order of the catalogue, not of the ids asked for,
                      // and unknown ids are simply absent.
                      for (const auto& p : cat.projects)
                        for (const auto& id : ids)
                          if (id == p.id || id == p.slug) {
                            out.push_back(render.project(p));
                            // One entry per project, even if the request names it twice or by both
                            // id and slug.
                            break;
                          }
                      return json_reply(200, out);
                    }));

  // /v2/version/<id>: one route per version, added again when a version is released.
  auto serve_versions = [&s, api, render, &cat] {
    // The routes are added while the lock is held. The handlers take it again for themselves, but
    // later, when a request arrives, and they keep ids instead of references because a release
    // shifts the versions in their vector.
    std::lock_guard lk(cat.mu);
    for (const auto& p : cat.projects)
      for (const auto& v : p.versions)
        s.srv.add_handler(api + "/v2/version/" + v.id,
                          cors([&cat, render, pid = p.id, vid = v.id](const RecordedRequest&) {
                            std::lock_guard lk2(cat.mu);
                            const StandInProject& p = *cat.find(pid);
                            for (const auto& v : p.versions)
                              if (v.id == vid) return json_reply(200, render.version(p, v));
                            return json_reply(404, {{"error", "not_found"}});
                          }));
  };
  serve_versions();

  s.srv.add_handler(
      api + "/v2/tag/category", cors([](const RecordedRequest&) {
        // The header tells the two kinds of tag apart: "fabric" is listed under "loaders", the
        // others under "categories".
        json tags = json::array();
        for (auto [name, type, header] :
             std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"optimization", "mod", "categories"},
                 {"library", "mod", "categories"},
                 {"fabric", "mod", "loaders"},
                 {"realistic", "shader", "categories"},
                 {"simplistic", "resourcepack", "categories"},
                 {"lightweight", "modpack", "categories"}})
          tags.push_back(
              {{"icon", "<svg/>"}, {"name", name}, {"project_type", type}, {"header", header}});
        return json_reply(200, tags);
      }));

  // One body may carry several controls, which are applied in the order crowd, search, release.
  // Afterwards the routes are added again, because files, versions and projects that are new have
  // none yet.
  s.srv.add_handler("/_modrinth",
                    [&cat, serve_files, serve_versions, serve_projects](const RecordedRequest& r) {
                      json b = parse_or_null(r.body);
                      if (!b.is_object()) return json_reply(400, "not a JSON object");
                      if (b.contains("crowd")) {
                        auto more = crowd(b.value("crowd", 0));
                        std::lock_guard lk(cat.mu);
                        // Asking again only fills up: after {"crowd": 3}, {"crowd": 5} adds
                        // Crowd03 and Crowd04.
                        for (auto& p : more)
                          if (!cat.find(p.id)) cat.projects.push_back(std::move(p));
                      }
                      if (b.contains("search")) {
                        std::lock_guard lk(cat.mu);
                        // The search handler compares this text with the three names it knows, so
                        // an empty string mends the search.
                        cat.broken_search = b.value("search", "");
                      }
                      if (b.contains("release")) {
                        std::lock_guard lk(cat.mu);
                        StandInProject* p = cat.find(b.value("release", ""));
                        if (!p || p->versions.empty()) return json_reply(404, "no such project");
                        StandInVersion next = p->versions.front();
                        next.id += "-next";
                        next.number += ".1";
                        for (auto& f : next.files) {
                          auto dot = f.filename.rfind('.');
                          f.filename = f.filename.substr(0, dot) + "-next" + f.filename.substr(dot);
                          // Changed bytes give the file another SHA-1, so an update check that
                          // goes by hash can tell the two versions apart.
                          f.body += " next";
                        }
                        p->versions.insert(p->versions.begin(), std::move(next));
                      }
                      // By now the blocks above have let go of the mutex, which these three take
                      // for themselves.
                      serve_files();
                      serve_versions();
                      serve_projects();
                      return json_reply(200, b);
                    });

  json projects = json::object();
  {
    // A snapshot from the start: mods that join later through the crowd control are not in
    // fixture.json.
    std::lock_guard lk(cat.mu);
    for (const auto& p : cat.projects) projects[p.slug] = p.id;
  }
  // These mods stay out of the catalogue, so neither the search nor the release control knows
  // them.
  serve_fps_mods(s, api, cdn);
  s.info["modrinth"] = {{"projects", projects}, {"hostile", hostile}};
});

}  // namespace fixture_services
