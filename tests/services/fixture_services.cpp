// Loopback stand-ins for every outside service, for the tests that drive the real executable.
//
//   zarvi-fixture-services --game-jar <jar> --out <dir>
//
// Listens on 127.0.0.1 (a free port) and writes <dir>/services.json (for ZARVI_SERVICES: every
// service address points back here) and then <dir>/fixture.json (the port and the values a test
// checks against). It serves a Microsoft sign-in that succeeds only when the launcher asks exactly
// as it should, a Mojang version manifest whose versions all run the stand-in game jar (documents
// generated with the real SHA-1s and sizes of the bytes served), and the small documents and
// images the page fetches. GET /_requests lists every request so far (but those of the test's own
// controls); POST /_fault makes the sign-in fail or holds the client jar back (see Faults). The
// program ends when its standard input closes.
#include "services/services.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace fixture_services {
std::map<std::string, AreaFn>& areas() {
  static std::map<std::string, AreaFn> all;
  return all;
}
}  // namespace fixture_services

using namespace fixture_services;

int main(int argc, char** argv) {
  fs::path jar, out;
  std::vector<std::string> jars;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--game-jar") jar = argv[i + 1];
    if (flag == "--out") out = argv[i + 1];
    if (flag == "--jar") jars.push_back(argv[i + 1]);
  }
  if (jar.empty() || out.empty()) {
    std::fprintf(stderr, "usage: %s --game-jar <jar> --out <dir>\n", argv[0]);
    return 2;
  }
  std::string game = read_file(jar);
  if (game.empty()) {
    std::fprintf(stderr, "cannot read the game jar %s\n", jar.c_str());
    return 2;
  }

  Services s;
  s.game_jar = game;
  for (const std::string& spec : jars) {
    auto eq = spec.find('=');
    if (eq == std::string::npos ||
        (s.jars[spec.substr(0, eq)] = read_file(spec.substr(eq + 1))).empty()) {
      std::fprintf(stderr, "cannot read the jar %s\n", spec.c_str());
      return 2;
    }
  }
  s.sign_in();
  json version_ids = s.versions(game);
  s.rest();
  s.control();
  for (const auto& [name, add] : areas()) add(s);

  json services = json::object();
  for (const auto& [k, v] : s.bases) services[k] = v;
  write_atomically(out / "services.json", services.dump(2));
  json info = {{"port", s.srv.port()},
               {"base", s.srv.url()},
               {"services", services},
               {"versions", version_ids},
               {"account",
                {{"uuid", kUuid},
                 {"username", kUsername},
                 {"mc_access_token", kMcAccess},
                 {"ms_refresh_token", kMsRefresh},
                 {"ms_refresh_token_renewed", kMsRefreshRenewed},
                 {"ms_access_token", kMsAccess}}}};
  for (const auto& [k, v] : s.info.items()) info[k] = v;
  write_atomically(out / "fixture.json", info.dump(2));

  // Serve until whoever started us closes our standard input.
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
