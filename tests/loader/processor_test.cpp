// The installer's processors and library entries: which processors run, their class path and
// arguments, the JVM argument tokens, a jar's main class and the library specs.
#include "loader/processor.hpp"

#include <gtest/gtest.h>

#include "support/support.hpp"

namespace {

using namespace loader;
using loader::modded::DataMap;
using loader::modded::LibSpec;
using testing_support::rel_path;

// Text that does not parse is recorded as a failure, yet the caller still gets a default Value.
// EXPECT_TRUE is used because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
json::Value parse(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value{};
}

// A processor entry as the installation reads it: one that does not read has no fields.
modded::Processor processor(const std::string& text) {
  // The fallback to a default Processor lets malformed entries go through the same calls as good
  // ones. The bare string "a:b:1", for instance, reaches processor_call and has to end there as
  // "processor missing jar".
  return json::read_loose<modded::Processor>(parse(text)).value_or(modded::Processor{});
}

// A library entry through LibSpec::from_value, as the installation reads it.
std::optional<LibSpec> lib_spec(const std::string& text) {
  // An empty result has two sources, an entry that does not read and one that from_value refuses.
  // The table in LibSpecFromEntry expects nullopt for both and does not tell them apart.
  auto entry = json::read_loose<modded::LibraryEntry>(parse(text));
  return entry ? LibSpec::from_value(*entry) : std::nullopt;
}

// Sides restrict a processor only when they are a list with something in it. A missing key, an
// empty list and the plain string "server" all leave it running. The list [1] is not empty and has
// no "client", so that processor is skipped.
TEST(LoaderRules, ProcessorSides) {
  struct Case {
    std::string entry;
    bool runs;
  } cases[] = {
      {R"({"jar":"a:b:1"})", true},       {R"({"sides":[]})", true},
      {R"({"sides":["client"]})", true},  {R"({"sides":["server","client"]})", true},
      {R"({"sides":["server"]})", false}, {R"({"sides":"server"})", true},
      {R"({"sides":[1]})", false},        {R"([null,null,null,["server"]])", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modded::runs_on_client(processor(c.entry)), c.runs) << c.entry;
}

// An empty string and nullopt are different answers: "Main-Class:" with nothing after it gives "",
// while a manifest without the header gives nullopt. A line that starts with a space is not taken
// as a header, so " Main-Class: x" is not found. The literal is split before "a.B" because a hex
// escape takes in every hex digit that follows, and the "a" would become part of it.
TEST(LoaderRules, ManifestMainClass) {
  struct Case {
    std::string manifest;
    std::optional<std::string> main_class;
  } cases[] = {
      {"Manifest-Version: 1.0\r\nMain-Class:  a.B \r\n\r\n", "a.B"},
      {"Main-Class:\n", ""},
      {"Manifest-Version: 1.0\n Main-Class: x\n", std::nullopt},
      {"", std::nullopt},
      // Unicode white space around the name: U+00A0, U+3000, U+2028.
      {"Main-Class:\xC2\xA0"
       "a.B\xE3\x80\x80\xE2\x80\xA8\r\n",
       "a.B"},
      {"Main-Class: \xE2\x80\x83\n", ""},
      // A character that is no white space stays (U+200B ZERO WIDTH SPACE).
      {"Main-Class: a.B\xE2\x80\x8B\n", "a.B\xE2\x80\x8B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modded::manifest_main_class(c.manifest), c.main_class) << c.manifest;
}

// A token is replaced only when it is the whole argument, so "{ROOT}" becomes "/d" while
// "--x={ROOT}" stays as written. An unknown key such as "{MISSING}" also stays, and a coordinate
// in square brackets becomes its path under libraries. Items that are not strings are dropped but
// empty strings are kept, so the seven args give six.
TEST(LoaderRules, ProcessorCallSubstitutesWholeArguments) {
  DataMap data = {{"ROOT", "/d"}, {"SIDE", "client"}};
  auto call = modded::processor_call(
      processor(R"({"jar":"a.b:tool:1","classpath":["a.b:lib:2",7,"c:d:3:x@zip"],
                "args":["{ROOT}","--x={ROOT}","{MISSING}","[a.b:m:1:mappings@txt]","","{SIDE}",5]})"),
      "/d", data);
  ASSERT_TRUE(call) << call.error().text();
  // The processor's own jar comes first, then the classpath entries in their order, without the
  // number 7. In "c:d:3:x@zip" the fourth part is added to the file name and the part after @
  // replaces the jar extension, which gives c/d/3/d-3-x.zip.
  EXPECT_EQ(call->classpath, (std::vector<std::string>{"/d/libraries/a/b/tool/1/tool-1.jar",
                                                       "/d/libraries/a/b/lib/2/lib-2.jar",
                                                       "/d/libraries/c/d/3/d-3-x.zip"}));
  EXPECT_EQ(call->args,
            (std::vector<std::string>{"/d", "--x={ROOT}", "{MISSING}",
                                      "/d/libraries/a/b/m/1/m-1-mappings.txt", "", "client"}));

  struct Bad {
    std::string entry, error;
  } bad[] = {
      {R"({"args":[]})", "processor missing jar"},
      {R"({"jar":5})", "processor missing jar"},
      {R"("a:b:1")", "processor missing jar"},
      {R"(["a:b:1"])", "processor missing jar"},
      {R"({"jar":"a:..:1"})", "bad maven coords: a:..:1"},
      {R"({"jar":"a:b:1","classpath":["x/.."]})", "bad maven coords: x/.."},
      {R"({"jar":"a:b:1","args":["[a:b:1@../../../etc]"]})",
       "bad maven coords: a:b:1@../../../etc"},
  };
  // One bad coordinate in the jar, the classpath or the args fails the whole call, and the message
  // quotes it without the square brackets of an argument.
  for (const auto& b : bad) {
    auto r = modded::processor_call(processor(b.entry), "/d", data);
    // This has to stop the test, since the next line reads the error, which exists only on a
    // failed result.
    ASSERT_FALSE(r) << b.entry;
    EXPECT_EQ(r.error().text(), b.error);
  }
  // A coordinate of fewer than three parts names the file of that name.
  auto short_names = modded::processor_call(
      processor(R"({"jar":"x:y","classpath":["z"],"args":["[p:q]"]})"), "/d", data);
  ASSERT_TRUE(short_names) << short_names.error().text();
  // The colons stay in the file name and no extension is added.
  EXPECT_EQ(short_names->classpath,
            (std::vector<std::string>{"/d/libraries/x:y", "/d/libraries/z"}));
  EXPECT_EQ(short_names->args, (std::vector<std::string>{"/d/libraries/p:q"}));
}

TEST(LoaderRules, JvmArgumentTokens) {
  // The URL and hash stay empty because the expected class path is built from the paths alone.
  std::vector<LibSpec> specs = {{"a:b:1", rel_path("a/b/1/b-1.jar"), {}, {}},
                                {"c:d:2", rel_path("c/d/2/d-2.jar"), {}, {}}};
  struct Case {
    std::string arg, want;
  } cases[] = {
      {"-DlibraryDirectory=${library_directory}", "-DlibraryDirectory=/r/libraries"},
      {"-p=${library_directory}${classpath_separator}x", "-p=/r/libraries:x"},
      {"${version_name}/${natives_directory}", "1.20.1//r/natives"},
      {"-Dl=${launcher_name}-${launcher_version}", "-Dl=ZarviLauncher-0.9.6"},
      {"${classpath}", "/r/libraries/a/b/1/b-1.jar:/r/libraries/c/d/2/d-2.jar"},
      {"${other} ${auth_player_name}", "${other} ${auth_player_name}"},
  };
  // Unlike processor arguments, tokens here are replaced anywhere in the text and several times in
  // one argument. Values go in unchanged: "1.20.1", "/" and "/r/natives" give "1.20.1//r/natives",
  // with the double slash kept. Unknown tokens stay as they are.
  for (const auto& c : cases)
    EXPECT_EQ(modded::substitute_jvm_arg(c.arg, "/r", "1.20.1", specs), c.want);
  // With no libraries the token becomes empty text and is not left in place as an unknown one
  // would be.
  EXPECT_EQ(modded::substitute_jvm_arg("-cp=${classpath}", "/r", "1.20.1", {}), "-cp=");
}

TEST(LoaderRules, LibSpecFromEntry) {
  struct Case {
    std::string entry;
    std::optional<LibSpec> want;
  } cases[] = {
      {R"({"name":"a.b:c:1","downloads":{"artifact":{"path":"x/c.jar","url":"http://m/x/c.jar","sha1":"ab"}}})",
       LibSpec{"a.b:c:1", rel_path("x/c.jar"), "http://m/x/c.jar", "ab"}},
      {R"({"name":"a.b:c:1","downloads":{"artifact":{"path":"x/c.jar","url":"","sha1":""}}})",
       LibSpec{"a.b:c:1", rel_path("x/c.jar"), std::nullopt, ""}},
      {R"({"name":"a.b:c:1","url":"http://m//"})",
       LibSpec{"a.b:c:1", rel_path("a/b/c/1/c-1.jar"), "http://m/a/b/c/1/c-1.jar", std::nullopt}},
      {R"({"name":"a.b:c:1"})",
       LibSpec{"a.b:c:1", rel_path("a/b/c/1/c-1.jar"), std::nullopt, std::nullopt}},
      {R"({"url":"http://m/"})", std::nullopt},
      {R"({"name":5})", std::nullopt},
      {R"("a.b:c:1")", std::nullopt},
      {R"(["a.b:c:1"])", std::nullopt},
      // An artifact in array form is no object either.
      {R"({"name":"a.b:c:1","downloads":{"artifact":["x/c.jar","http://m/x/c.jar"]}})",
       LibSpec{"a.b:c:1", rel_path("a/b/c/1/c-1.jar"), std::nullopt, std::nullopt}},
      // An artifact that is no object is none: the entry's own repository counts.
      {R"({"name":"a.b:c:1","downloads":{"artifact":"x"},"url":"http://m"})",
       LibSpec{"a.b:c:1", rel_path("a/b/c/1/c-1.jar"), "http://m/a/b/c/1/c-1.jar", std::nullopt}},
      {R"({"name":"a.b:c:1","downloads":{"artifact":{"url":7,"sha1":null}}})",
       LibSpec{"a.b:c:1", rel_path("a/b/c/1/c-1.jar"), std::nullopt, std::nullopt}},
      // A name of fewer than three parts is its own path.
      {R"({"name":"a:b"})", LibSpec{"a:b", rel_path("a:b"), std::nullopt, std::nullopt}},
      {R"({"name":"a:b","url":"http://m/"})",
       LibSpec{"a:b", rel_path("a:b"), "http://m/a:b", std::nullopt}},
      // A path that is not plain relative gives no library.
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":"../../x.jar"}}})", std::nullopt},
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":"/etc/x.jar"}}})", std::nullopt},
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":"a/./x.jar"}}})", std::nullopt},
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":"a\\x.jar"}}})", std::nullopt},
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":"a\u0000/../x.jar"}}})", std::nullopt},
      {R"({"name":"a:b:1","downloads":{"artifact":{"path":""}}})", std::nullopt},
      {R"({"name":"a:..:1"})", std::nullopt},
      {R"({"name":".."})", std::nullopt},
  };
  for (const auto& c : cases) {
    // The assertions below carry no message of their own, so the trace is what names the failing
    // entry.
    SCOPED_TRACE(c.entry);
    auto r = lib_spec(c.entry);
    // Once both sides agree on having a value, the check on c.want alone is enough to make reading
    // r safe.
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (!c.want) continue;
    // Comparing field by field makes a failure show which part of the spec differs.
    EXPECT_EQ(r->name, c.want->name);
    EXPECT_EQ(r->path, c.want->path);
    EXPECT_EQ(r->url, c.want->url);
    EXPECT_EQ(r->sha1, c.want->sha1);
  }
}

}  // namespace
