#pragma once
// Every outside service address, and the few installation values that go with them, in one record.
// The defaults are the real public services; the maker's pack host, its name and the application
// id are settings of the build (config/maker.hpp). ZARVI_SERVICES names a JSON file whose object
// maps keys of this record to replacement values (tests and mirrors point them at loopback).
#include <string>

#include "config/maker.hpp"
#include "core/json_fields.hpp"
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
  std::string pack_host = config::kPackHost;
  // Installation values that are not addresses.
  std::string ms_client_id = "00000000402b5328";
  std::string community_host = "play.zarvi.example";
  std::string website = "https://zarvi.example";
  std::string app_id = config::kAppId;
  // The name of the maker's pack host as the back end's Modrinth User-Agent carries it.
  std::string pack_host_name = config::kPackHostName;

  // The defaults with the ZARVI_SERVICES override applied (read once per process).
  static const Endpoints& get();
  // Applies the overrides of a JSON object text to this record; unknown keys are an error.
  Status apply_overrides(std::string_view json_text);
  // The record as a compact JSON object, for the page.
  std::string to_json() const;
  // Every key, in the order of the page's record.
  static auto json_fields() {
    return json::fields(
        "struct Endpoints", json::req("mojang_meta", &Endpoints::mojang_meta),
        json::req("java_runtime_index", &Endpoints::java_runtime_index),
        json::req("mojang_libraries", &Endpoints::mojang_libraries),
        json::req("mojang_assets", &Endpoints::mojang_assets),
        json::req("mojang_session", &Endpoints::mojang_session),
        json::req("ms_login", &Endpoints::ms_login),
        json::req("ms_identity", &Endpoints::ms_identity),
        json::req("xbl_user", &Endpoints::xbl_user), json::req("xsts", &Endpoints::xsts),
        json::req("mc_services", &Endpoints::mc_services),
        json::req("fabric_meta", &Endpoints::fabric_meta),
        json::req("quilt_meta", &Endpoints::quilt_meta),
        json::req("fabric_maven", &Endpoints::fabric_maven),
        json::req("quilt_maven", &Endpoints::quilt_maven),
        json::req("forge_files", &Endpoints::forge_files),
        json::req("forge_maven", &Endpoints::forge_maven),
        json::req("neoforge_maven", &Endpoints::neoforge_maven),
        json::req("modrinth_api", &Endpoints::modrinth_api),
        json::req("modrinth_cdn", &Endpoints::modrinth_cdn),
        json::req("mcstatus", &Endpoints::mcstatus), json::req("mc_heads", &Endpoints::mc_heads),
        json::req("pack_host", &Endpoints::pack_host),
        json::req("ms_client_id", &Endpoints::ms_client_id),
        json::req("community_host", &Endpoints::community_host),
        json::req("website", &Endpoints::website), json::req("app_id", &Endpoints::app_id),
        json::req("pack_host_name", &Endpoints::pack_host_name));
  }
};
