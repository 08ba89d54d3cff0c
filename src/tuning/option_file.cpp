/*
 * Edits options.txt as text and writes the renderer mods' fixed settings. An edit is a round trip:
 * read_options decodes the file, apply_options changes the string in memory, and write_option_file
 * replaces the file as a whole. Nothing reaches the disk before that last step, so a caller can
 * stop earlier without leaving a half-edited file. File access goes through platform::blocking,
 * while the editing itself is plain string work.
 */
#include "tuning/option_file.hpp"

#include "core/fs.hpp"
#include "core/text.hpp"
#include "paths/paths.hpp"
#include "platform/dirs.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;

namespace tuning {

// fov and guiScale have the same values here as in kDefaultOptions, so the boost and the revert
// both set them to "0.0" and "0".
const OptionSet kBoostOptions = {{
    {"renderDistance", "6"},
    {"simulationDistance", "6"},
    {"particles", "minimal"},
    {"enableVsync", "false"},
    {"maxFps", "260"},
    {"graphicsMode", "fast"},
    {"ao", "false"},
    {"biomeBlendRadius", "0"},
    {"entityDistanceScaling", "0.5"},
    {"clouds", "off"},
    {"fov", "0.0"},
    {"guiScale", "0"},
}};

const OptionSet kDefaultOptions = {{
    {"renderDistance", "12"},
    {"simulationDistance", "12"},
    {"particles", "all"},
    {"enableVsync", "true"},
    {"maxFps", "120"},
    {"graphicsMode", "fancy"},
    {"ao", "true"},
    {"biomeBlendRadius", "2"},
    {"entityDistanceScaling", "1.0"},
    {"clouds", "fancy"},
    {"fov", "0.0"},
    {"guiScale", "0"},
}};

const std::string_view kSodiumOptions =
    "{\n"
    "  \"quality\": {\n"
    "    \"weather_quality\": \"FAST\",\n"
    "    \"leaves_quality\": \"FAST\",\n"
    "    \"enable_vignette\": false\n"
    "  },\n"
    "  \"performance\": {\n"
    "    \"chunk_builder_threads\": 0,\n"
    "    \"always_defer_chunk_updates_v2\": \"ALWAYS\",\n"
    "    \"animate_only_visible_textures\": true,\n"
    "    \"use_entity_culling\": true,\n"
    "    \"use_particle_culling\": true,\n"
    "    \"use_fog_occlusion\": true,\n"
    "    \"use_block_face_culling\": true,\n"
    "    \"sort_behavior\": \"STATIC\"\n"
    "  },\n"
    "  \"advanced\": {\n"
    "    \"use_persistent_mapping\": true,\n"
    "    \"use_no_error_context\": true,\n"
    "    \"allow_direct_memory_access\": true,\n"
    "    \"cpu_render_ahead_limit\": 3\n"
    "  }\n"
    "}";

const std::string_view kNvidiumProperties =
    "translucency-sort = true\n"
    "bfs = true\n";

void apply_option(std::string& text, std::string_view key, std::string_view value) {
  // The colon belongs to the match: without it the key "fov" would also hit a line such as
  // "fovEffectScale:1.0".
  std::string prefix = std::string(key) + ":";
  std::string out;
  out.reserve(text.size() + 32);
  bool found = false;
  // rest is a view into text, so text must stay untouched until the loop is over; the result grows
  // in out and is moved in at the end.
  std::string_view rest = text;
  // With the key "ao" and the value "false", "fov:1.0\r\nao:true" becomes "fov:1.0\nao:false\n". A
  // final LF leaves rest empty and adds no blank line, and an empty text skips the loop and
  // receives just the appended entry.
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    std::string_view line;
    if (lf == std::string_view::npos) {
      line = rest;  // the last line without LF is taken whole, a CR at its end included
      rest = {};
    } else {
      line = rest.substr(0, lf);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      rest.remove_prefix(lf + 1);
    }
    // The replaced line loses its leading white space. The loop does not stop at the first hit, so
    // duplicates of a key all end up with the same value.
    if (text::trim_start(line).starts_with(prefix)) {
      out += prefix;
      out += value;
      found = true;
    } else {
      out += line;
    }
    out += '\n';
  }
  if (!found) {
    out += prefix;
    out += value;
    out += '\n';
  }
  text = std::move(out);
}

// Each entry rescans the whole text. The keys differ from one another, so the order of the set
// decides only the order of appended lines.
void apply_options(std::string& text, const OptionSet& set) {
  for (const auto& [key, value] : set) apply_option(text, key, value);
}

Result<std::optional<std::string>> read_options(const fs::path& file) {
  auto bytes = TRY(platform::blocking(
      [&] { return fsx::read_store_file(file, false, fsx::kMaxInstanceFileBytes); }));
  // No file is a success with an empty optional, kept apart from a read error so that the caller
  // can choose between starting from nothing and leaving the file absent.
  if (!bytes) return std::optional<std::string>{};
  return std::optional<std::string>(text::lossy_utf8(*bytes));
}

Status write_option_file(const fs::path& file, std::string_view text) {
  return platform::blocking([&] { return fsx::write_atomic(file, text); });
}

Status write_nvidium_config(const fs::path& instance_dir) {
  fs::path config = instance_dir / "config";
  TRY_VOID(platform::create_dirs(config));
  return write_option_file(config / "nvidium.properties", kNvidiumProperties);
}

}  // namespace tuning
