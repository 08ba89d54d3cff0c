/*
 * Answers requests on the launcher's own scheme from the embedded asset table.
 * register_asset_scheme gives WebKit the serve callback together with the table; serve looks up
 * the path, decompresses the asset and finishes the request with a stream, or through fail with an
 * error. Every path finishes the request exactly once.
 */
#include "shell/scheme.hpp"

#include <string>

#include "core/logging.hpp"

namespace shell {
namespace {

struct Served {
  std::span<const assets::Asset> table;
};

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* served = static_cast<const Served*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const assets::Asset* asset = assets::lookup(served->table, path ? path : "");
  if (!asset) return fail(request, "the page has no index.html");
  auto body = assets::decompress(*asset);
  if (!body) {
    logging::logger("zarvi_launcher_lib::shell")->error("{}", body.error().text());
    return fail(request, body.error().text());
  }
  // WebKit may read the stream after serve has returned, so the body moves to a heap string that
  // the GBytes deletes with its last reference.
  auto* text = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference, so the bytes live on until it is done.
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->raw_size));
  std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, std::span<const assets::Asset> table) {
  std::string scheme(kScheme);
  // No destroy function is passed: the Served record stays allocated for the rest of the process,
  // ready for any later request.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve, new Served{table},
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace shell
