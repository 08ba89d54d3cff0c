#pragma once
// Every outside service address, and the few installation values that go with them, in one record.
// The defaults are the real public services. ZARVI_SERVICES names a JSON file whose object maps
// keys of this record to replacement values (tests and mirrors point them at loopback).
#include <string>

#include "core/result.hpp"

struct Endpoints {
  std::string mojang_meta = "https://piston-meta.mojang.com";
  // The host part: the runtime index's fixed path is appended to it.
  std::string java_runtime_index = "https://piston-meta.mojang.com";
  std::string mojang_libraries = "https://libraries.minecraft.net";
  std::string mojang_assets = "https://resources.download.minecraft.net";
  std::string mojang_session = "https://sessionserver.mojang.com";
  std::string ms_login = "https://login.live.com";
  std::string ms_identity = "https://login.microsoftonline.com";
  std::string xbl_user = "https://user.auth.xboxlive.com";
  std::string xsts = "https://xsts.auth.xboxlive.com";
  std::string mc_services = "https://api.minecraftservices.com";
  std::string fabric_meta = "https://meta.fabricmc.net";
  std::string quilt_meta = "https://meta.quiltmc.org";
  std::string fabric_maven = "https://maven.fabricmc.net/";
  std::string quilt_maven = "https://maven.quiltmc.org/repository/release/";
  std::string forge_files = "https://files.minecraftforge.net";
  std::string forge_maven = "https://maven.minecraftforge.net";
  std::string neoforge_maven = "https://maven.neoforged.net";
  std::string modrinth_api = "https://api.modrinth.com";
  std::string modrinth_cdn = "https://cdn.modrinth.com";
  std::string mcstatus = "https://api.mcstatus.io";
  std::string mc_heads = "https://mc-heads.net";
  std::string pack_host = "https://zarvi.example";
  // Installation values that are not addresses.
  std::string ms_client_id = "00000000402b5328";
  std::string community_host = "play.zarvi.example";
  std::string website = "https://zarvi.example";
  std::string app_id = "example.zarvi.launcher";
  // The name of the maker's pack host as the back end's Modrinth User-Agent carries it.
  std::string pack_host_name = "zarvi.example";

  // The defaults with the ZARVI_SERVICES override applied (read once per process).
  static const Endpoints& get();
  // Applies the overrides of a JSON object text to this record; unknown keys are an error.
  Status apply_overrides(std::string_view json_text);
  // The record as a compact JSON object, for the page.
  std::string to_json() const;
};
