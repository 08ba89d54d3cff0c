#pragma once
// The one error type of the back end. Its text is what the player sees.
#include <string>

class LauncherError {
 public:
  enum class Kind {
    Io,
    Http,
    Json,
    Zip,
    Auth,
    AuthDeclined,
    AuthExpired,
    NoAccount,
    InstanceNotFound,
    VersionNotFound,
    NoJava,
    HashMismatch,
    Other,
  };

  // An operating-system error: "<system message> (os error N)".
  static LauncherError io_errno(int err);
  // An I/O error without an error number, e.g. "background task failed".
  static LauncherError io_other(std::string message);
  static LauncherError http(std::string message) { return {Kind::Http, std::move(message)}; }
  static LauncherError json(std::string message) { return {Kind::Json, std::move(message)}; }
  static LauncherError zip(std::string message) { return {Kind::Zip, std::move(message)}; }
  static LauncherError auth(std::string message) { return {Kind::Auth, std::move(message)}; }
  static LauncherError auth_declined() { return {Kind::AuthDeclined, {}}; }
  static LauncherError auth_expired() { return {Kind::AuthExpired, {}}; }
  static LauncherError no_account() { return {Kind::NoAccount, {}}; }
  static LauncherError instance_not_found(std::string id) {
    return {Kind::InstanceNotFound, std::move(id)};
  }
  static LauncherError version_not_found(std::string id) {
    return {Kind::VersionNotFound, std::move(id)};
  }
  static LauncherError no_java() { return {Kind::NoJava, {}}; }
  static LauncherError hash_mismatch(std::string file) {
    return {Kind::HashMismatch, std::move(file)};
  }
  static LauncherError other(std::string message) { return {Kind::Other, std::move(message)}; }

  Kind kind() const { return kind_; }
  // The payload's own text: the wrapped error's message, the id, the file or the message.
  const std::string& payload() const { return payload_; }
  // The operating-system error number of an Io error, 0 otherwise.
  int os_code() const { return os_code_; }

  // The text form shown to the player, e.g. "instance not found: abc".
  std::string text() const;
  // The debugging form: the variant and its payload, e.g. Io(Os { code: 2, message: "..." }).
  std::string debug() const;

 private:
  LauncherError(Kind kind, std::string payload, int os_code = 0)
      : kind_(kind), payload_(std::move(payload)), os_code_(os_code) {}

  Kind kind_;
  std::string payload_;
  int os_code_;
};
