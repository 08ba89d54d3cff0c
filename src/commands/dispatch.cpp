#include "commands/dispatch.hpp"

#include <algorithm>

#include "commands/args.hpp"
#include "commands/commands.hpp"
#include "core/json_surrogates.hpp"
#include "core/logging.hpp"
#include "platform/runtime.hpp"

namespace commands {
namespace {

using Handler = Answer (*)(Ctx&, const Args&);

struct CommandDef {
  std::string_view name;
  Handler run;
};

// The command table: arguments are read in this order, and the first failure is the answer.
#define ARG(type, key) TRY(a.req<type>(key))
#define OPT(type, key) TRY(a.opt<type>(key))
const CommandDef kCommands[] = {
    {"create_instance",
     [](Ctx& c, const Args& a) -> Answer {
       auto name = ARG(std::string, "name");
       auto version = ARG(std::string, "versionId");
       return create_instance(c, std::move(name), std::move(version));
     }},
    {"list_instances", [](Ctx& c, const Args&) -> Answer { return list_instances(c); }},
    {"rename_instance",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "id");
       auto name = ARG(std::string, "name");
       return rename_instance(c, std::move(id), std::move(name));
     }},
    {"delete_instance",
     [](Ctx& c, const Args& a) -> Answer { return delete_instance(c, ARG(std::string, "id")); }},
    {"set_instance_loader",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "id");
       auto loader = ARG(Loader, "loader");
       return set_instance_loader(c, std::move(id), loader);
     }},
    {"update_instance_ram",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "id");
       auto min = ARG(uint32_t, "minRamMb");
       auto max = ARG(uint32_t, "maxRamMb");
       return update_instance_ram(c, std::move(id), min, max);
     }},
    {"open_instance_folder",
     [](Ctx& c, const Args& a) -> Answer {
       return open_instance_folder(c, ARG(std::string, "instanceId"));
     }},
    {"get_settings", [](Ctx& c, const Args&) -> Answer { return get_settings(c); }},
    {"save_settings",
     [](Ctx& c, const Args& a) -> Answer {
       return save_settings(c, ARG(AppSettings, "settings"));
     }},
    {"list_versions",
     [](Ctx& c, const Args& a) -> Answer {
       return list_versions(c, ARG(bool, "includeSnapshots"));
     }},
    {"list_accounts", [](Ctx& c, const Args&) -> Answer { return list_accounts(c); }},
    {"set_active_account",
     [](Ctx& c, const Args& a) -> Answer {
       return set_active_account(c, ARG(std::string, "uuid"));
     }},
    {"remove_account",
     [](Ctx& c, const Args& a) -> Answer { return remove_account(c, ARG(std::string, "uuid")); }},
    {"auth_open_window", [](Ctx& c, const Args&) -> Answer { return auth_open_window(c); }},
    {"auth_start", [](Ctx& c, const Args&) -> Answer { return auth_start(c); }},
    {"auth_poll", [](Ctx& c, const Args&) -> Answer { return auth_poll(c); }},
    {"auth_cancel", [](Ctx& c, const Args&) -> Answer { return auth_cancel(c); }},
    {"skin_current",
     [](Ctx& c, const Args& a) -> Answer { return skin_current(c, ARG(std::string, "uuid")); }},
    {"skin_upload",
     [](Ctx& c, const Args& a) -> Answer {
       auto uuid = ARG(std::string, "uuid");
       auto variant = ARG(std::string, "variant");
       auto png = ARG(std::string, "pngBase64");
       return skin_upload(c, std::move(uuid), std::move(variant), std::move(png));
     }},
    {"skin_reset",
     [](Ctx& c, const Args& a) -> Answer { return skin_reset(c, ARG(std::string, "uuid")); }},
    {"launch_instance",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto server = OPT(launch::JoinServer, "server");
       return launch_instance(c, std::move(id), std::move(server));
     }},
    {"stop_instance",
     [](Ctx& c, const Args& a) -> Answer {
       return stop_instance(c, ARG(std::string, "instanceId"));
     }},
    {"analyze_crash",
     [](Ctx& c, const Args& a) -> Answer {
       return analyze_crash(c, ARG(std::string, "instanceId"));
     }},
    {"fix_missing_mod",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto mod = ARG(std::string, "modId");
       return fix_missing_mod(c, std::move(id), std::move(mod));
     }},
    {"fix_outdated_mod",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto mod = ARG(std::string, "modId");
       return fix_outdated_mod(c, std::move(id), std::move(mod));
     }},
    {"fix_crashing_mod",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto file = ARG(std::string, "filename");
       return fix_crashing_mod(c, std::move(id), std::move(file));
     }},
    {"fix_oom",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto max = ARG(uint32_t, "newMaxRamMb");
       return fix_oom(c, std::move(id), max);
     }},
    {"install_mod",
     [](Ctx& c, const Args& a) -> Answer { return install_mod(c, ARG(InstallModArgs, "args")); }},
    {"install_modpack",
     [](Ctx& c, const Args& a) -> Answer {
       return install_modpack(c, ARG(InstallModpackArgs, "args"));
     }},
    {"install_resource",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto subdir = ARG(std::string, "subdir");
       auto url = ARG(std::string, "url");
       auto file = ARG(std::string, "filename");
       auto sha1 = OPT(std::string, "sha1");
       return install_resource(c, std::move(id), std::move(subdir), std::move(url), std::move(file),
                               std::move(sha1));
     }},
    {"list_instance_mods",
     [](Ctx& c, const Args& a) -> Answer {
       return list_instance_mods(c, ARG(std::string, "instanceId"));
     }},
    {"remove_instance_mod",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto file = ARG(std::string, "filename");
       return remove_instance_mod(c, std::move(id), std::move(file));
     }},
    {"set_mod_enabled",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto file = ARG(std::string, "filename");
       auto enabled = ARG(bool, "enabled");
       return set_mod_enabled(c, std::move(id), std::move(file), enabled);
     }},
    {"fps_boost",
     [](Ctx& c, const Args& a) -> Answer { return fps_boost(c, ARG(std::string, "instanceId")); }},
    {"tuning_check_password",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_check_password(c, ARG(std::string, "password"));
     }},
    {"tuning_detect_gpu", [](Ctx& c, const Args&) -> Answer { return tuning_detect_gpu(c); }},
    {"tuning_disable_all_resourcepacks",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_disable_all_resourcepacks(c, ARG(std::string, "instanceId"));
     }},
    {"tuning_list_resourcepacks",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_list_resourcepacks(c, ARG(std::string, "instanceId"));
     }},
    {"tuning_mega_boost",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_mega_boost(c, ARG(std::string, "instanceId"));
     }},
    {"tuning_revert_ultra_boost",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_revert_ultra_boost(c, ARG(std::string, "instanceId"));
     }},
    {"tuning_set_aikar_flags",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_set_aikar_flags(c, ARG(bool, "enabled"));
     }},
    {"tuning_set_fast_start",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_set_fast_start(c, ARG(bool, "enabled"));
     }},
    {"tuning_set_pvp_boost",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto enable = ARG(bool, "enable");
       return tuning_set_pvp_boost(c, std::move(id), enable);
     }},
    {"tuning_set_resourcepack_enabled",
     [](Ctx& c, const Args& a) -> Answer {
       auto id = ARG(std::string, "instanceId");
       auto file = ARG(std::string, "filename");
       auto enabled = ARG(bool, "enabled");
       return tuning_set_resourcepack_enabled(c, std::move(id), std::move(file), enabled);
     }},
    {"tuning_ultra_boost",
     [](Ctx& c, const Args& a) -> Answer {
       return tuning_ultra_boost(c, ARG(std::string, "instanceId"));
     }},
    {"check_update", [](Ctx& c, const Args&) -> Answer { return check_update(c); }},
    {"apply_update",
     [](Ctx& c, const Args& a) -> Answer { return apply_update(c, ARG(std::string, "url")); }},
};
#undef ARG
#undef OPT

const CommandDef* find(std::string_view name) {
  for (const auto& d : kCommands)
    if (d.name == name) return &d;
  return nullptr;
}

// The command's answer; a failure that escapes as an exception is logged here, once, and
// becomes the rejection with its text, so that the page's promise always settles.
Answer run_guarded(const CommandDef& def, Ctx& ctx, const Call& call) {
  std::string text;
  try {
    auto parsed =
        json::parse(call.args_json.empty() ? "{}" : json::replace_lone_surrogates(call.args_json));
    json::Value args = parsed ? std::move(parsed).value() : json::Value{};
    return def.run(ctx, Args(def.name, args));
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown error";
  }
  logging::logger("zarvi_launcher_lib::commands")
      ->error("command {} failed with an exception: {}", def.name, text);
  return LauncherError::other(text);
}

void run_call(const CommandDef& def, Ctx& ctx, const Call& call) {
  Answer answer = run_guarded(def, ctx, call);
  if (answer)
    call.reply(true, json::dump_compact(*answer));
  else
    call.reply(false, json::dump_compact(json::Out(answer.error().text())));
}

}  // namespace

const std::vector<std::string_view>& command_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& d : kCommands) out.push_back(d.name);
    return out;
  }();
  return names;
}

bool dispatch_command(Call call, const AppState& state, std::shared_ptr<AppHandle> app) {
  if (call.name.size() < 7 || call.name.size() > 32) return false;
  const CommandDef* def = find(call.name);
  if (!def) return false;
  Ctx ctx{state, std::move(app)};
  // The access check is answered on this thread, before returning, unless its argument text is
  // far longer than any code: reading that would hold the window's thread, so it is read by a
  // task (with the same answer). Everything else, the GPU query's child process included, runs
  // as a task: the window's thread never waits for it.
  if (def->name == "tuning_check_password" && call.args_json.size() <= kMaxArgsOnEventLoop) {
    run_call(*def, ctx, call);
    return true;
  }
  platform::Runtime::global().spawn(
      [def, ctx = std::move(ctx), call = std::move(call)]() mutable { run_call(*def, ctx, call); });
  return true;
}

}  // namespace commands
