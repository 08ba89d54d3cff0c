/*
 * Applies the low-detail settings to an instance's option files and puts the defaults back. Both
 * directions edit options.txt through the same read, apply and write steps and differ in the
 * option set. The values from before a boost are not saved anywhere, so the revert yields the
 * defaults and not the player's earlier choices.
 */
#include "tuning/ultra.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fs.hpp"
#include "platform/dirs.hpp"
#include "platform/runtime.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;

namespace tuning {

Result<UltraBoostResult> apply_ultra_boost(const Paths& paths, const safe::PlainName& id) {
  fs::path dir = paths.instance_dir(id);
  TRY_VOID(platform::create_dirs(dir));
  // A missing file starts as empty text and ends up holding just the twelve options. A read error
  // returns here, before anything is written.
  std::string text = TRY(read_options(dir / "options.txt")).value_or(std::string());
  apply_options(text, kBoostOptions);
  TRY_VOID(write_option_file(dir / "options.txt", text));
  TRY_VOID(platform::create_dirs(dir / "config"));
  TRY_VOID(write_option_file(dir / "config" / "sodium-options.json", kSodiumOptions));
  UltraBoostResult r;
  // Every failure has returned by now, so a successful result has both flags set.
  r.options_written = true;
  r.sodium_written = true;
  return r;
}

Result<RevertResult> revert_ultra_boost(const Paths& paths, const safe::PlainName& id) {
  fs::path dir = paths.instance_dir(id);
  RevertResult r;
  fs::path sodium = dir / "config" / "sodium-options.json";
  struct stat st;
  if (::stat(sodium.c_str(), &st) == 0) {
    TRY_VOID(platform::blocking([&]() -> Status {
      if (::unlink(sodium.c_str()) != 0) return fsx::io_error(errno);
      return {};
    }));
    r.sodium_deleted = true;
  }
  fs::path options = dir / "options.txt";
  // Unlike the boost, the revert does not create a missing options.txt. An error here comes after
  // the Sodium file was already deleted.
  if (auto text = TRY(read_options(options))) {
    apply_options(*text, kDefaultOptions);
    TRY_VOID(write_option_file(options, *text));
    r.options_reset = true;
  }
  return r;
}

}  // namespace tuning
