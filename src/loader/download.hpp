#pragma once
// The library downloads of every loader: all of a profile's libraries at once through the
// download engine, each checked by SHA-1. A library whose profile gives no SHA-1 is checked
// against the checksum its repository publishes beside it (<url>.sha1), also when its file is
// already on disk; a repository that publishes none fails the install, naming the library.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/http/client.hpp"

namespace loader {

struct LibraryDownload {
  std::string name;  // the coordinates, named in errors
  std::string url;
  std::filesystem::path target;
  // None: the published checksum. A given one is compared exactly, so an empty one never matches.
  std::optional<std::string> sha1;
};

// A metadata document, read whole under the client's document limits. A failure to send, a
// status from 400 to 599 or a body cut off: LauncherError::Http.
Result<http::Response> fetch_document(http::Client& client, const std::string& url);

// The checksum text published at <url>.sha1: its first word (white space around it and a file
// name after it are allowed), lower-cased. A failure to send or a status from 400 to 599:
// LauncherError::Http.
Result<std::string> published_checksum(http::Client& client, const std::string& url);

// The checksum of a library, as published_checksum but as 40 lower-case hexadecimal digits. 404
// or 410: "no published checksum for <name>"; text that is no SHA-1: "bad published checksum for
// <name>"; other failures: LauncherError::Http.
Result<std::string> published_sha1(http::Client& client, const std::string& url,
                                   const std::string& name);

// Every download at once. An existing target whose SHA-1 matches stays without a request; a
// target listed twice is fetched once. `on_done(done)` runs on the calling thread after each
// finished library (a duplicate counts as finished at once). The first failure ends the call;
// transfers of the others stop and leave no part file.
Status download_libraries(http::Client& client, const std::vector<LibraryDownload>& libraries,
                          const std::function<void(std::size_t done)>& on_done);

}  // namespace loader
