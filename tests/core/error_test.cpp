// The error texts the player sees: the text of each kind and its debug form. (A failed command
// answers with the text as one JSON string: the dispatcher's tests hold that form.)
#include <gtest/gtest.h>

#include "core/error.hpp"

namespace {

// Most kinds put a fixed text before their payload, such as "io: " or "version not found: ".
// Kind::Other adds nothing, so an empty payload gives an empty text.
TEST(LauncherError, TextOfEveryVariant) {
  struct Row {
    LauncherError error;
    // The kind is checked apart from the text because texts can look alike: "auth: no xui claim"
    // and "auth declined" belong to different kinds, and an Other error may carry text of any
    // form.
    LauncherError::Kind kind;
    const char* text;
  };
  // The io rows show both sources of an Io error: an errno, whose text gets the system's message
  // and "(os error N)", and a plain message, which gets only the prefix.
  const Row rows[] = {
      {LauncherError::io_errno(ENOENT), LauncherError::Kind::Io,
       "io: No such file or directory (os error 2)"},
      {LauncherError::io_other("background task failed"), LauncherError::Kind::Io,
       "io: background task failed"},
      {LauncherError::http("HTTP status client error (404 Not Found) for url (http://h/x)"),
       LauncherError::Kind::Http,
       "http: HTTP status client error (404 Not Found) for url (http://h/x)"},
      {LauncherError::json("missing field `id`"), LauncherError::Kind::Json,
       "json: missing field `id`"},
      {LauncherError::zip("invalid Zip archive"), LauncherError::Kind::Zip,
       "zip: invalid Zip archive"},
      {LauncherError::auth("no xui claim"), LauncherError::Kind::Auth, "auth: no xui claim"},
      {LauncherError::auth_declined(), LauncherError::Kind::AuthDeclined, "auth declined"},
      {LauncherError::auth_expired(), LauncherError::Kind::AuthExpired, "auth expired"},
      {LauncherError::no_account(), LauncherError::Kind::NoAccount, "no account selected"},
      {LauncherError::instance_not_found("abc"), LauncherError::Kind::InstanceNotFound,
       "instance not found: abc"},
      // Payloads are inserted unchanged: no quoting, no trimming.
      {LauncherError::instance_not_found(" a\"b "), LauncherError::Kind::InstanceNotFound,
       "instance not found:  a\"b "},
      {LauncherError::version_not_found("1.99"), LauncherError::Kind::VersionNotFound,
       "version not found: 1.99"},
      {LauncherError::no_java(), LauncherError::Kind::NoJava, "no compatible java found"},
      {LauncherError::hash_mismatch("/data/libraries/a.jar"), LauncherError::Kind::HashMismatch,
       "hash mismatch for /data/libraries/a.jar"},
      {LauncherError::other("xdg-open: gone"), LauncherError::Kind::Other, "xdg-open: gone"},
      {LauncherError::other(""), LauncherError::Kind::Other, ""},
  };
  for (const auto& r : rows) {
    // Names the row in a failure message, since the checks below are the same lines for each row.
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.error.kind(), r.kind);
    EXPECT_EQ(r.error.text(), r.text);
  }
}

TEST(LauncherError, DebugFormNamesTheVariantAndPayload) {
  // Only the kind and the number are looked for, which leaves the rest of the debug form open.
  // EISDIR is 21 on Linux.
  EXPECT_NE(LauncherError::io_errno(EISDIR).debug().find("Io"), std::string::npos);
  EXPECT_NE(LauncherError::io_errno(EISDIR).debug().find("21"), std::string::npos);
  // Here the whole form is fixed: a kind with a payload shows its field by name with the path in
  // quotes, and a kind without one is just its name.
  EXPECT_EQ(LauncherError::hash_mismatch("/a").debug(), "HashMismatch { file: \"/a\" }");
  EXPECT_EQ(LauncherError::no_java().debug(), "NoJava");
}

}  // namespace
