/*
 * Builds the I/O errors and renders every error in two forms. The factories store a kind, a
 * payload and, for system errors, the errno; text and debug then switch on the kind. text gives
 * the player's wording, while debug names the variant and quotes its payload.
 */
#include "core/error.hpp"

#include <cstring>
#include <string>

namespace {

// Only the quote and the backslash are escaped, so a"b becomes "a\"b", while a line break passes
// through unchanged.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

LauncherError LauncherError::io_errno(int err) {
  char buf[256];
  // This form of strerror_r returns the message pointer and may leave buf unused, so the result
  // must be read through msg. On Linux, error 2 gives "No such file or directory (os error 2)".
  const char* msg = strerror_r(err, buf, sizeof buf);
  return {Kind::Io, std::string(msg) + " (os error " + std::to_string(err) + ")", err};
}

LauncherError LauncherError::io_other(std::string message) {
  // The code 0 marks an error without an errno, and debug picks its Custom form by it.
  return {Kind::Io, std::move(message), 0};
}

std::string LauncherError::text() const {
  // There is no default case, so a compiler can warn when a new kind is not handled. The return
  // after the switch covers values outside the enum.
  switch (kind_) {
    case Kind::Io:
      return "io: " + payload_;
    case Kind::Http:
      return "http: " + payload_;
    case Kind::Json:
      return "json: " + payload_;
    case Kind::Zip:
      return "zip: " + payload_;
    case Kind::Auth:
      return "auth: " + payload_;
    case Kind::AuthDeclined:
      return "auth declined";
    case Kind::AuthExpired:
      return "auth expired";
    case Kind::NoAccount:
      return "no account selected";
    case Kind::InstanceNotFound:
      return "instance not found: " + payload_;
    case Kind::VersionNotFound:
      return "version not found: " + payload_;
    case Kind::NoJava:
      return "no compatible java found";
    case Kind::HashMismatch:
      return "hash mismatch for " + payload_;
    case Kind::Other:
      return payload_;
  }
  return payload_;
}

std::string LauncherError::debug() const {
  switch (kind_) {
    case Kind::Io:
      if (os_code_ != 0) {
        char buf[256];
        // The message is looked up again because the payload already ends in "(os error N)", which
        // would repeat the code.
        return "Io(Os { code: " + std::to_string(os_code_) +
               ", message: " + quoted(strerror_r(os_code_, buf, sizeof buf)) + " })";
      }
      return "Io(Custom { kind: Other, error: " + quoted(payload_) + " })";
    case Kind::Http:
      return "Http(" + quoted(payload_) + ")";
    case Kind::Json:
      return "Json(" + quoted(payload_) + ")";
    case Kind::Zip:
      return "Zip(" + quoted(payload_) + ")";
    case Kind::Auth:
      return "Auth(" + quoted(payload_) + ")";
    case Kind::AuthDeclined:
      return "AuthDeclined";
    case Kind::AuthExpired:
      return "AuthExpired";
    case Kind::NoAccount:
      return "NoAccount";
    case Kind::InstanceNotFound:
      return "InstanceNotFound(" + quoted(payload_) + ")";
    case Kind::VersionNotFound:
      return "VersionNotFound(" + quoted(payload_) + ")";
    case Kind::NoJava:
      return "NoJava";
    case Kind::HashMismatch:
      return "HashMismatch { file: " + quoted(payload_) + " }";
    case Kind::Other:
      return "Other(" + quoted(payload_) + ")";
  }
  return payload_;
}
