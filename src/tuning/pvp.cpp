/*
 * Switches mods off and on purely by renaming files in the instance's mods folder. One pass over
 * the directory lower-cases each name, tests it against the fragment list and then checks the
 * ending that fits the direction. No record of earlier runs is consulted: switching back on picks
 * up any matching disabled file, whoever disabled it.
 */
#include "tuning/pvp.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "platform/dirs.hpp"
#include "platform/runtime.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;

namespace tuning {

// The trailing separators narrow the match: "essential-1.3.jar" is hit, while "essentials.jar" is
// not.
const std::array<std::string_view, 16> kPvpBoostFragments = {
    "essential-container",  "essential-loader", "essential ",    "essential_",
    "essential-",           "waveycapes",       "voicechat",     "tier-tagger",
    "tiertagger",           "carpet-",          "creativecore",  "clearwaterlava",
    "fullbrightnesstoggle", "nodeathanimation", "marlowcrystal", "shulkerboxtooltip",
};

namespace {

// The name's last bytes equal the lower-case ASCII suffix in any letter case.
bool ends_with_any_case(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return text::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

}  // namespace

bool pvp_matches(std::string_view lowered_name) {
  for (auto f : kPvpBoostFragments)
    if (lowered_name.find(f) != std::string_view::npos) return true;
  return false;
}

Result<PvpBoostResult> apply_pvp_boost(const Paths& paths, const safe::PlainName& id, bool enable) {
  fs::path dir = paths.instance_dir(id) / "mods";
  TRY_VOID(platform::create_dirs(dir));
  return platform::blocking([&]() -> Result<PvpBoostResult> {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return fsx::io_error(errno);
    PvpBoostResult r;
    while (true) {
      // readdir answers null both at the end and on an error, and only errno tells them apart, so
      // it has to be cleared before each call.
      errno = 0;
      dirent* e = ::readdir(d.get());
      if (!e) {
        if (errno != 0) return fsx::io_error(errno);
        break;
      }
      std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      if (!text::is_valid_utf8(name)) continue;
      std::string lower = text::to_lower(name);
      if (!pvp_matches(lower)) continue;
      if (enable) {
        // An enabled boost means disabled mods. Names already ending in ".disabled" fail this
        // test, so a repeated run leaves them alone.
        if (!ends_with_any_case(name, ".jar")) continue;
        // The extension is written anew in lower case: "Voicechat.JAR" becomes
        // "Voicechat.jar.disabled" and later returns as "Voicechat.jar".
        std::string to = std::string(name.substr(0, name.size() - 4)) + ".jar.disabled";
        TRY_VOID(fsx::rename_no_replace(dir / name, dir / to));
        r.disabled.emplace_back(name);
      } else {
        if (!ends_with_any_case(name, ".jar.disabled")) continue;
        // Nine is the length of ".disabled"; the ".jar" before it stays, in whatever case it has.
        std::string to(name.substr(0, name.size() - 9));
        TRY_VOID(fsx::rename_no_replace(dir / name, dir / to));
        r.enabled.push_back(std::move(to));
      }
    }
    return r;
  });
}

}  // namespace tuning
