// The bridge's envelope: which texts read as a page message, and the replies' exact form.
#include <gtest/gtest.h>

#include "shell/bridge_message.hpp"

namespace {

using shell::BridgeMessage;
using shell::read_message;
using shell::reply_text;

TEST(BridgeMessage, ThePageScriptsMessagesRead) {
  auto invoke = read_message(
      R"({"t":"tok","d":"doc","kind":"invoke","name":"list_instances","args":"{\"a\":1}"})");
  ASSERT_TRUE(invoke);
  EXPECT_EQ(invoke->t, "tok");
  EXPECT_EQ(invoke->d, "doc");
  EXPECT_EQ(invoke->kind, "invoke");
  EXPECT_EQ(invoke->name, "list_instances");
  EXPECT_EQ(invoke->args, R"({"a":1})");
  EXPECT_FALSE(invoke->id);

  auto listen = read_message(R"({"t":"tok","d":"doc","kind":"listen","event":"game:log","id":7})");
  ASSERT_TRUE(listen);
  EXPECT_EQ(listen->event, "game:log");
  EXPECT_EQ(listen->id, 7u);

  // Keys left out are empty; a lone surrogate reads as U+FFFD.
  auto bare = read_message(R"({"kind":"ready","name":"x\ud800"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->t, "");
  EXPECT_EQ(bare->name, "x\xef\xbf\xbd");
}

TEST(BridgeMessage, TextsThatAreNoMessageAreNone) {
  for (const char* text :
       {"", "null", "[]", R"(["tok","doc","ready"])", "\"invoke\"", "{", R"({"t":5})",
        R"({"t":"tok","kind":null})", R"({"t":"a","t":"b"})",
        R"({"t":"tok","kind":"listen","id":-1})", R"({"t":"tok","kind":"listen","id":1.5})"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_message(text));
  }
}

TEST(BridgeMessage, RepliesCarryTheAnswersTextOrTheErrorsText) {
  const std::pair<std::pair<bool, std::string>, std::string> rows[] = {
      {{true, "null"}, R"({"ok":true,"json":"null"})"},
      {{true, R"({"b":1,"a":[2]})"}, R"({"ok":true,"json":"{\"b\":1,\"a\":[2]}"})"},
      {{false, R"("instance not found: x")"}, R"({"ok":false,"error":"instance not found: x"})"},
      {{false, R"("")"}, R"({"ok":false,"error":""})"},
  };
  for (const auto& [in, out] : rows) {
    SCOPED_TRACE(out);
    EXPECT_EQ(reply_text(in.first, in.second), out);
  }
}

TEST(BridgeMessage, TheBridgesOwnCallsReadTheirArguments) {
  auto open = shell::read_call_args<shell::OpenUrlArgs>(R"({"url":"https://a/b"})");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->url, "https://a/b");
  EXPECT_EQ(shell::read_call_args<shell::OpenUrlArgs>("")->url, "");
  EXPECT_FALSE(shell::read_call_args<shell::OpenUrlArgs>("[]"));

  auto emit = shell::read_call_args<shell::TestEmitArgs>(
      R"({"event":"game:log","payload":{"line":"x"},"count":3})");
  ASSERT_TRUE(emit);
  EXPECT_EQ(emit->event, "game:log");
  ASSERT_TRUE(emit->payload);
  EXPECT_EQ(json::dump_compact(json::to_out(*emit->payload)), R"({"line":"x"})");
  EXPECT_EQ(emit->count, 3u);
}

}  // namespace
