/*
 * Passes GLib's structured log records on to the launcher's logger: once route_glib_logging has
 * installed write_record, it picks the domain and text out of each record's fields and translates
 * the level.
 */
#include "shell/glib_log.hpp"

#include <glib.h>

#include <string>

#include "core/logging.hpp"

namespace shell {
namespace {

GLogWriterOutput write_record(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                              gpointer) {
  // Debug records only when G_MESSAGES_DEBUG asks for them, as GLib does by default.
  if (g_log_writer_default_would_drop(level, nullptr) && (level & G_LOG_LEVEL_DEBUG))
    return G_LOG_WRITER_HANDLED;
  std::string domain = "glib", message;
  for (gsize i = 0; i < n_fields; ++i) {
    std::string_view key = fields[i].key;
    // A negative length marks a nul-terminated string, which cannot be built from a null pointer.
    if (fields[i].length < 0 && fields[i].value == nullptr) continue;
    std::string value = fields[i].length < 0
                            ? std::string(static_cast<const char*>(fields[i].value))
                            : std::string(static_cast<const char*>(fields[i].value),
                                          static_cast<size_t>(fields[i].length));
    if (key == "GLIB_DOMAIN")
      domain = value;
    else if (key == "MESSAGE")
      message = value;
  }
  // The level is a set of bits, so the most severe is tested first; message and info records match
  // no branch and stay at info.
  spdlog::level::level_enum lvl = spdlog::level::info;
  if (level & G_LOG_LEVEL_ERROR)
    lvl = spdlog::level::critical;
  else if (level & G_LOG_LEVEL_CRITICAL)
    lvl = spdlog::level::err;
  else if (level & G_LOG_LEVEL_WARNING)
    lvl = spdlog::level::warn;
  else if (level & G_LOG_LEVEL_DEBUG)
    lvl = spdlog::level::debug;
  // The text goes in as an argument, so braces inside it are not read as format fields.
  logging::logger(domain)->log(lvl, "{}", message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_logging() {
  // GLib accepts a writer only once per process, so this must not be called again.
  g_log_set_writer_func(write_record, nullptr, nullptr);
}

}  // namespace shell
