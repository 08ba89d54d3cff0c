// The lenient JSON reading rules and their messages, on the records that use them.
#include <gtest/gtest.h>

#include "auth/store.hpp"
#include "commands/arg_records.hpp"
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "instance/instance.hpp"
#include "settings/settings.hpp"

namespace {

// One reading case: the input and either the expected record (compact JSON of what was read)
// or the expected error text.
struct Case {
  // A C string, so an input can't contain a NUL byte: it would end there.
  const char* input;
  // When this is set, the error field is not looked at, so each case fills one of the two and
  // leaves the other nullptr.
  const char* read;   // compact JSON of the record read, or nullptr when it must fail
  const char* error;  // the error text when it fails
};

// Reads the input as a T and compares the result in written form, so the tables can state whole
// records as text and T needs no equality operator. The write function turns a T into JSON, which
// means that each passing case tests reading and writing together.
template <class T, class Write>
void check(const Case& c, Write write) {
  SCOPED_TRACE(c.input);
  auto r = json::from_str<T>(c.input);
  if (c.read) {
    ASSERT_TRUE(r.ok()) << r.error().text();
    // Comparing the text also fixes the order of the keys and the form of the values, not just
    // their content.
    EXPECT_EQ(json::dump_compact(write(*r)), c.read);
  } else {
    // The message is built only if the assertion fails, that is when a record was read after all.
    // So write(*r) does not touch an empty result.
    ASSERT_FALSE(r.ok()) << json::dump_compact(write(*r));
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Json);
    // The prefix is added here, and the tables give only the part after "json: ".
    EXPECT_EQ(r.error().text(), std::string("json: ") + c.error);
  }
}

// What several inputs below read as. The two RAM values come from those inputs, and the remaining
// four are the record's defaults. A default-built AppSettings has 1024 and 4096 for the RAM
// instead.
const char* kDefaults =
    R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"java_path":null,"gc":"g1",)"
    R"("aikar_flags":false,"fast_start":false})";

// Absent and null are different things: java_path takes null as none, while null for a flag is a
// type error even though the flag may be left out. The array form needs at least the two RAM
// values, yet its length error names all 6 fields. A number written as 1.0 is a floating-point
// value and is refused for u32, and 4294967296 is one past the largest u32.
const Case kSettingsCases[] = {
    // Absent or null optional fields are none; the others take their defaults.
    {R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192})", kDefaults, nullptr},
    {R"({"default_max_ram_mb":8192,"java_path":null,"default_min_ram_mb":2048})", kDefaults,
     nullptr},
    {" \n{\"default_min_ram_mb\":2048,\"default_max_ram_mb\":8192}\t ", kDefaults, nullptr},
    // Keys the record does not list are skipped, also when given twice.
    {R"({"foo":1,"default_min_ram_mb":2048,"foo":[{}],"default_max_ram_mb":8192})", kDefaults,
     nullptr},
    {R"({"default_min_ram_mb":0,"default_max_ram_mb":4294967295,"java_path":"/j/bin/java",)"
     R"("gc":"parallel","aikar_flags":true,"fast_start":true})",
     R"({"default_min_ram_mb":0,"default_max_ram_mb":4294967295,"java_path":"/j/bin/java",)"
     R"("gc":"parallel","aikar_flags":true,"fast_start":true})",
     nullptr},
    // The array form: fields in declaration order, trailing defaults may be left out.
    {"[2048, 8192]", kDefaults, nullptr},
    {R"([1,2,"/java","zgc",true,false])",
     R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"java_path":"/java","gc":"zgc",)"
     R"("aikar_flags":true,"fast_start":false})",
     nullptr},
    {"[2048]", nullptr, "invalid length 1, expected struct AppSettings with 6 elements"},
    {"[]", nullptr, "invalid length 0, expected struct AppSettings with 6 elements"},
    {R"([1,2,null,"g1",false,false,0])", nullptr,
     "invalid length 7, expected fewer elements in array"},
    // Duplicates and missing keys fail the whole document; fields are tested in order.
    {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"default_min_ram_mb":3})", nullptr,
     "duplicate field `default_min_ram_mb`"},
    {"{}", nullptr, "missing field `default_min_ram_mb`"},
    {R"({"default_max_ram_mb":2})", nullptr, "missing field `default_min_ram_mb`"},
    {R"({"default_min_ram_mb":1})", nullptr, "missing field `default_max_ram_mb`"},
    // u32: whole numbers from 0 to 4294967295 only.
    {R"({"default_min_ram_mb":-1,"default_max_ram_mb":2})", nullptr,
     "invalid value: integer `-1`, expected u32"},
    {R"({"default_min_ram_mb":1.5,"default_max_ram_mb":2})", nullptr,
     "invalid type: floating point `1.5`, expected u32"},
    {R"({"default_min_ram_mb":1,"default_max_ram_mb":4096.5})", nullptr,
     "invalid type: floating point `4096.5`, expected u32"},
    {R"({"default_min_ram_mb":1.0,"default_max_ram_mb":2})", nullptr,
     "invalid type: floating point `1.0`, expected u32"},
    {R"({"default_min_ram_mb":4294967296,"default_max_ram_mb":2})", nullptr,
     "invalid value: integer `4294967296`, expected u32"},
    {R"({"default_min_ram_mb":"1","default_max_ram_mb":2})", nullptr,
     R"(invalid type: string "1", expected u32)"},
    {R"({"default_min_ram_mb":null,"default_max_ram_mb":2})", nullptr,
     "invalid type: null, expected u32"},
    // Other wrong types.
    {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"java_path":5})", nullptr,
     "invalid type: integer `5`, expected a string"},
    {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"aikar_flags":null})", nullptr,
     "invalid type: null, expected a boolean"},
    {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"fast_start":"true"})", nullptr,
     R"(invalid type: string "true", expected a boolean)"},
    {"5", nullptr, "invalid type: integer `5`, expected struct AppSettings"},
    {"null", nullptr, "invalid type: null, expected struct AppSettings"},
    {R"("x")", nullptr, R"(invalid type: string "x", expected struct AppSettings)"},
};

// Reading doesn't compare the two RAM values with each other, as the case with a minimum of 1 and
// a maximum of 2 and the one with 0 and 4294967295 are both taken as they stand.
TEST(JsonRead, Settings) {
  for (const auto& c : kSettingsCases)
    check<AppSettings>(c, [](const AppSettings& s) { return s.to_json(); });
}

// Unit-variant enums: case-sensitive texts, or the one-key object form with a null value.
const Case kGcCases[] = {
    {R"("g1")", R"("g1")", nullptr},
    {R"("zgc")", R"("zgc")", nullptr},
    {R"({"parallel":null})", R"("parallel")", nullptr},
    {R"("G1")", nullptr, "unknown variant `G1`, expected one of `g1`, `zgc`, `parallel`"},
    {R"("ZGC")", nullptr, "unknown variant `ZGC`, expected one of `g1`, `zgc`, `parallel`"},
    {R"({"Zgc":null})", nullptr, "unknown variant `Zgc`, expected one of `g1`, `zgc`, `parallel`"},
    {R"({"zgc":1})", nullptr, "invalid type: integer `1`, expected unit variant"},
    {R"({"zgc":null,"g1":null})", nullptr, "invalid value: map, expected map with a single key"},
    {"{}", nullptr, "invalid value: map, expected map with a single key"},
    {"1", nullptr, "invalid type: integer `1`, expected string or map"},
};

// Written back through gc_kind_name, so both input forms end in the same plain text:
// {"parallel":null} comes back as "parallel". In the object form the key is checked as strictly as
// the plain text, and the value must be null.
TEST(JsonRead, GcKind) {
  for (const auto& c : kGcCases)
    check<GcKind>(c, [](GcKind g) { return json::Out(gc_kind_name(g)); });
}

// The loader follows the same rules as the garbage collector's texts. An unknown name is an error
// that lists the allowed ones, and no case falls back to vanilla.
const Case kLoaderCases[] = {
    {R"("neoforge")", R"("neoforge")", nullptr},
    {R"({"quilt":null})", R"("quilt")", nullptr},
    {R"("Fabric")", nullptr,
     "unknown variant `Fabric`, expected one of `vanilla`, `fabric`, `forge`, `quilt`, "
     "`neoforge`"},
    {R"("liteloader")", nullptr,
     "unknown variant `liteloader`, expected one of `vanilla`, `fabric`, `forge`, `quilt`, "
     "`neoforge`"},
};

// loader_name gives the lower-case text that the reader accepts, so a written loader can be read
// again.
TEST(JsonRead, Loader) {
  for (const auto& c : kLoaderCases)
    check<Loader>(c, [](Loader l) { return json::Out(loader_name(l)); });
}

// The shared result of three inputs: an object, an array of 7 values, and an array of all 10. The
// times are written in UTC, so 10:00:00+02:00 in the first input becomes 08:00:00Z here.
const char* kInstanceRead =
    R"({"id":"i1","name":"N","version_id":"1.20.1","loader":"fabric","min_ram_mb":512,)"
    R"("max_ram_mb":2048,"created_at":"2024-05-01T08:00:00Z","last_played":null,"modpack":null,)"
    R"("pvp_boost_enabled":false})";

// The first 7 of the 10 fields are required, so an array of 6 is too short and one of 11 too long.
// A half second given as ".5" is written as ".500". A time without an offset is refused, as its
// moment would be open. The nested modpack follows the same rules: its array of 4 leaves icon_url
// null, and a missing name in it fails the whole instance.
const Case kInstanceCases[] = {
    // Trailing optional fields absent: none, none and false.
    {R"({"id":"i1","name":"N","version_id":"1.20.1","loader":"fabric","min_ram_mb":512,)"
     R"("max_ram_mb":2048,"created_at":"2024-05-01T10:00:00+02:00"})",
     kInstanceRead, nullptr},
    {R"(["i1","N","1.20.1","fabric",512,2048,"2024-05-01T08:00:00Z"])", kInstanceRead, nullptr},
    {R"(["i1","N","1.20.1",{"fabric":null},512,2048,"2024-05-01T08:00:00Z",null,null,false])",
     kInstanceRead, nullptr},
    {R"(["i1","N","1.20.1","fabric",512,2048,"2024-05-01T08:00:00Z",)"
     R"("2024-06-01T00:00:00.5Z",["p","v","1.0","Pack"],true])",
     R"({"id":"i1","name":"N","version_id":"1.20.1","loader":"fabric","min_ram_mb":512,)"
     R"("max_ram_mb":2048,"created_at":"2024-05-01T08:00:00Z",)"
     R"("last_played":"2024-06-01T00:00:00.500Z","modpack":{"project_id":"p","version_id":"v",)"
     R"("version_number":"1.0","name":"Pack","icon_url":null},"pvp_boost_enabled":true})",
     nullptr},
    {R"(["i1","N","1.20.1","fabric",512,2048])", nullptr,
     "invalid length 6, expected struct Instance with 10 elements"},
    {R"(["i1","N","1.20.1","fabric",512,2048,"2024-05-01T08:00:00Z",null,null,false,1])", nullptr,
     "invalid length 11, expected fewer elements in array"},
    {R"({"id":"i1","name":"N","version_id":"1","loader":"fabric","min_ram_mb":1,"max_ram_mb":2})",
     nullptr, "missing field `created_at`"},
    {R"({"id":"i1","name":"N","version_id":"1","loader":"Fabric","min_ram_mb":1,"max_ram_mb":2,)"
     R"("created_at":"2024-05-01T08:00:00Z"})",
     nullptr,
     "unknown variant `Fabric`, expected one of `vanilla`, `fabric`, `forge`, `quilt`, "
     "`neoforge`"},
    {R"({"id":"i1","name":"N","version_id":"1","loader":"forge","min_ram_mb":1,"max_ram_mb":2,)"
     R"("created_at":"2024-05-01T08:00:00"})",
     nullptr, "invalid date-time: 2024-05-01T08:00:00"},
    {R"({"id":"i1","name":"N","version_id":"1","loader":"forge","min_ram_mb":1,"max_ram_mb":2,)"
     R"("created_at":"2024-05-01T08:00:00Z","pvp_boost_enabled":null})",
     nullptr, "invalid type: null, expected a boolean"},
    {R"({"id":"i1","name":"N","version_id":"1","loader":"forge","min_ram_mb":1,"max_ram_mb":2,)"
     R"("created_at":"2024-05-01T08:00:00Z","modpack":{"project_id":"p","version_id":"v",)"
     R"("version_number":"1"}})",
     nullptr, "missing field `name`"},
};

// An error inside a nested record or enum comes out with the same text as it would on its own,
// without the path to the field.
TEST(JsonRead, Instance) {
  for (const auto& c : kInstanceCases)
    check<Instance>(c, [](const Instance& i) { return i.to_json(); });
}

// Ids are not checked for being unique while reading. Callers that look one up get the first match
// in list order.
TEST(JsonRead, InstanceStoreNeedsItsListAndKeepsDuplicateIds) {
  // An empty object is not an empty store: the list has to be there, even if it has no entries.
  EXPECT_EQ(json::from_str<InstanceStore>("{}").error().text(), "json: missing field `instances`");
  EXPECT_EQ(json::from_str<InstanceStore>(R"({"instances":{}})").error().text(),
            "json: invalid type: map, expected a sequence");
  // One bad record makes the whole store unreadable.
  EXPECT_FALSE(json::from_str<InstanceStore>(
                   R"({"instances":[["a","A","1","vanilla",1,2,"2024-05-01T08:00:00Z"],)"
                   R"(["b","B","1","vanilla",-1,2,"2024-05-01T08:00:00Z"]]})")
                   .ok());
  // The records use the array form with its 7 required values, which keeps the two entries with
  // the same id short.
  auto s = json::from_str<InstanceStore>(
      R"({"instances":[["a","first","1","vanilla",1,2,"2024-05-01T08:00:00Z"],)"
      R"(["a","second","1","vanilla",1,2,"2024-05-01T08:00:00Z"]]})");
  ASSERT_TRUE(s.ok()) << s.error().text();
  ASSERT_EQ(s->instances.size(), 2u);
  EXPECT_EQ(s->get("a")->name, "first");
  // The pointer leads to the element inside the vector, not to a copy, so a change through it
  // changes the store. It must not be kept across an insertion, which can move the elements.
  EXPECT_EQ(s->get_mut("a"), &s->instances[0]);
  EXPECT_EQ(s->get("A"), nullptr);  // ids are compared byte for byte
}

// Holds both tokens, so a writer that left one out of the stored form would fail each case that
// reads well.
const char* kAccountRead =
    R"({"uuid":"u-1","username":"Steve","mc_access_token":"at","mc_expires_at":)"
    R"("2025-03-01T08:15:00Z","ms_refresh_token":"rt"})";

// All five fields are required here, in contrast to the instance, so an array of 4 is already too
// short. The offset is converted again: 10:15:00+02:00 is 08:15:00Z. The unknown key "skin" is
// skipped, while a second uuid is an error and neither value wins.
const Case kAccountCases[] = {
    {R"({"uuid":"u-1","username":"Steve","mc_access_token":"at",)"
     R"("mc_expires_at":"2025-03-01T10:15:00+02:00","ms_refresh_token":"rt","skin":1})",
     kAccountRead, nullptr},
    {R"(["u-1","Steve","at","2025-03-01T08:15:00Z","rt"])", kAccountRead, nullptr},
    {R"(["u-1","Steve","at","2025-03-01T08:15:00Z"])", nullptr,
     "invalid length 4, expected struct Account with 5 elements"},
    {R"({"uuid":"u-1","username":"Steve","mc_access_token":"at",)"
     R"("mc_expires_at":"2025-03-01T08:15:00Z"})",
     nullptr, "missing field `ms_refresh_token`"},
    {R"({"uuid":"u-1","username":"Steve","mc_access_token":"at","mc_expires_at":"soon",)"
     R"("ms_refresh_token":"rt"})",
     nullptr, "invalid date-time: soon"},
    {R"({"uuid":"u-1","uuid":"u-2","username":"Steve","mc_access_token":"at",)"
     R"("mc_expires_at":"2025-03-01T08:15:00Z","ms_refresh_token":"rt"})",
     nullptr, "duplicate field `uuid`"},
};

// Uses to_file_json, the writer for the stored form with the tokens in it.
TEST(JsonRead, Account) {
  for (const auto& c : kAccountCases)
    check<auth::ms::Account>(c, [](const auth::ms::Account& a) { return a.to_file_json(); });
}

// As an object the store may leave out active_uuid, which then reads as null. As an array it may
// not, so [[]] fails while [[],null] is read. One short account in the list fails the whole store.
const Case kAccountStoreCases[] = {
    {R"({"accounts":[],"extra":true})", R"({"accounts":[],"active_uuid":null})", nullptr},
    {R"({"accounts":[],"active_uuid":"u"})", R"({"accounts":[],"active_uuid":"u"})", nullptr},
    {R"([[],null])", R"({"accounts":[],"active_uuid":null})", nullptr},
    {R"([[],"u"])", R"({"accounts":[],"active_uuid":"u"})", nullptr},
    // In the array form the active uuid must be there, even as null.
    {R"([[]])", nullptr, "invalid length 1, expected struct AccountStore with 2 elements"},
    {R"({"active_uuid":null})", nullptr, "missing field `accounts`"},
    {R"({"accounts":[["u","n","a","2025-03-01T08:15:00Z"]]})", nullptr,
     "invalid length 4, expected struct Account with 5 elements"},
};

// The reader doesn't test whether active_uuid belongs to a listed account: "u" is kept beside an
// empty list. Code that uses it has to expect an account that is not found.
TEST(JsonRead, AccountStore) {
  for (const auto& c : kAccountStoreCases)
    check<auth::AccountStore>(c, [](const auth::AccountStore& s) { return s.to_file_json(); });
}

// The port is a u16, so 65536 is one too many, while 0 is accepted as a number in range. Unknown
// keys such as "name" are skipped, but an array with a third value is refused.
const Case kJoinServerCases[] = {
    {R"({"host":"play.example","port":25565,"name":"x"})", R"(["play.example",25565])", nullptr},
    {R"(["play.example",0])", R"(["play.example",0])", nullptr},
    {R"({"host":"h","port":65536})", nullptr, "invalid value: integer `65536`, expected u16"},
    {R"({"host":"h"})", nullptr, "missing field `port`"},
    {R"(["h",1,2])", nullptr, "invalid length 3, expected fewer elements in array"},
};

TEST(JsonRead, JoinServer) {
  for (const auto& c : kJoinServerCases)
    check<launch::JoinServer>(c, [](const launch::JoinServer& s) {
      // The test builds this output itself, so the array in the expected texts says nothing about
      // how the record is written elsewhere.
      return json::Out::array({s.host, s.port});
    });
}

// A record of an outside document whose values count only when they have their type, and one
// that is there whenever its key is.
struct LooseInner {
  // Holds a value only if the key is there with a string. Anything else leaves it empty and raises
  // no error.
  json::Loose<std::string> text;
  static auto json_fields() {
    // The name given first is the one that appears in type errors, after "expected".
    return json::fields("struct LooseInner", json::loose("text", &LooseInner::text));
  }
};
struct LooseOuter {
  // The members cover the different behaviours: a plain value, a value of any type, a nested
  // record, a nested record that counts as present once its key is, and a list whose elements are
  // loose one by one.
  json::Loose<std::string> text;
  json::Loose<json::Value> any;
  json::Loose<LooseInner> inner;
  json::Given<LooseInner> given;
  json::Loose<std::vector<json::Loose<std::string>>> items;
  // Ties each key to its member, and with it the wrapper that decides what happens to a value of
  // the wrong type. A member that is not listed here would not be filled.
  static auto json_fields() {
    return json::fields(
        "struct LooseOuter", json::loose("text", &LooseOuter::text),
        json::loose("any", &LooseOuter::any), json::loose("inner", &LooseOuter::inner),
        json::given("given", &LooseOuter::given), json::loose("items", &LooseOuter::items));
  }
};

// What was read, with "-" for an absent value.
json::Out loose_read(const LooseOuter& o) {
  // A text that really is "-" would look like an absent one, so the inputs don't use it.
  auto text = [](const json::Loose<std::string>& t) { return json::Out(t.value_or("-")); };
  auto inner = [&](const std::optional<LooseInner>& i) {
    // A record that is present but empty shows as ["-"], and an absent one as "-". This is the
    // difference between given and inner that the cases rely on.
    return i ? json::Out::array({text(i->text)}) : json::Out("-");
  };
  json::Out items = "-";
  if (o.items) {
    // Starting from an empty array keeps an empty list, shown as [], apart from an absent one,
    // shown as "-".
    items = json::Out::array();
    for (const auto& i : *o.items) items.push_back(text(i));
  }
  // For "any" a null in the input is a value and is shown as null, and only a missing key gives
  // "-".
  return json::Out::array({text(o.text), o.any ? json::to_out(*o.any) : json::Out("-"),
                           inner(o.inner), inner(o.given), items});
}

// In ["x",1,"y"] the number becomes an absent element that keeps its place, so the list still has
// three entries. An object in place of the list makes the whole list absent. The duplicate key
// shows both levels: inside a nested record it costs only that record, but in the document itself
// it is an error.
const Case kLooseCases[] = {
    {R"({"text":"a","any":null,"inner":{"text":"b"},"given":{"text":"c"},"items":["x",1,"y"]})",
     R"(["a",null,["b"],["c"],["x","-","y"]])", nullptr},
    {"{}", R"(["-","-","-","-","-"])", nullptr},
    // Of another type, null included, a value is absent; a given record then has no members.
    {R"({"text":5,"inner":"x","given":"x","items":{}})", R"(["-","-","-",["-"],"-"])", nullptr},
    {R"({"text":null,"any":[1],"inner":null,"given":null,"items":null})",
     R"(["-",[1],"-",["-"],"-"])", nullptr},
    // A record that does not read is absent, or has no members; so is one in array form, which
    // is no object. The document itself is a record of its own and reads its array form.
    {R"({"inner":{"text":"a","text":"b"},"given":{"text":"a","text":"b"}})",
     R"(["-","-","-",["-"],"-"])", nullptr},
    {R"(["a",true,["c"],["d"],[]])", R"(["a",true,"-",["-"],[]])", nullptr},
    // The document itself is read as a record.
    {R"({"text":"a","text":"b"})", nullptr, "duplicate field `text`"},
    {"5", nullptr, "invalid type: integer `5`, expected struct LooseOuter"},
};

TEST(JsonRead, LooseValues) {
  // loose_read is passed as the writer, so the expected texts are its output and not the record's
  // own JSON.
  for (const auto& c : kLooseCases) check<LooseOuter>(c, loose_read);
}

TEST(JsonRead, UnsignedSixtyFourBitRange) {
  // The largest value, 2^64 - 1, has to arrive exactly. Passing through a double would round it to
  // 2^64.
  EXPECT_EQ(*json::from_str<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(json::from_str<uint64_t>("-1").error().text(),
            "json: invalid value: integer `-1`, expected u64");
  EXPECT_EQ(json::from_str<uint64_t>("1.5").error().text(),
            "json: invalid type: floating point `1.5`, expected u64");
  // Past 64 bits the number is only a floating-point value.
  EXPECT_FALSE(json::from_str<uint64_t>("18446744073709551616").ok());
}

TEST(JsonRead, SyntaxErrorsFailTheDocument) {
  // In order: empty input, an object left open, text after the document, a second document, a
  // trailing comma, single quotes, a byte that is not UTF-8 inside a string, and a comment. The
  // third and fourth begin with a complete object, so the parser must also look at what follows
  // it.
  for (const char* text : {"", "{", R"({"a":1} x)", R"({"a":1}{})", "[1,]", R"({'a':1})",
                           "{\"a\":\"\xff\"}", "// c\n{}"}) {
    SCOPED_TRACE(text);
    auto r = json::parse(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), LauncherError::Kind::Json);
    // The payload must say something, but its wording is left open, unlike the messages for
    // records above.
    EXPECT_FALSE(r.error().payload().empty());
  }
}

TEST(JsonRead, NestingIsBounded) {
  // Gives depth opening and as many closing brackets, so nested(2) is "[[]]". The text is well
  // formed at any depth, and only the limit can refuse it.
  auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 128 levels are the most that is accepted, and 129 is the first depth refused.
  EXPECT_TRUE(json::parse(nested(128)).ok());
  auto deep = json::parse(nested(129));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().text(), "json: recursion limit exceeded");
  // Far deeper input is refused the same way instead of exhausting the stack.
  EXPECT_FALSE(json::parse(nested(1'000'000)).ok());
  std::string objects;
  // Builds 200,000 objects inside each other under the key "a", which AppSettings does not have.
  // The record reader has to skip that value, so this covers the depth while skipping and not only
  // while parsing a document.
  for (int i = 0; i < 200'000; ++i) objects += "{\"a\":";
  // The number in the middle and the closing braces make the text complete, so it can't fail for
  // being cut off.
  EXPECT_FALSE(json::from_str<AppSettings>(objects + "1" + std::string(200'000, '}')).ok());
}

// Starts from a default-built record and sets only the path, so the expected text also fixes the
// defaults: 1024 and 4096 for the RAM, "g1", and both flags off.
TEST(JsonWrite, PrettyIsTwoSpacesInDeclarationOrderWithoutFinalLineBreak) {
  AppSettings s;
  s.java_path = "/opt/jdk/bin/jävä";
  EXPECT_EQ(json::dump_pretty(s.to_json()),
            "{\n"
            "  \"default_min_ram_mb\": 1024,\n"
            "  \"default_max_ram_mb\": 4096,\n"
            "  \"java_path\": \"/opt/jdk/bin/jävä\",\n"
            "  \"gc\": \"g1\",\n"
            "  \"aikar_flags\": false,\n"
            "  \"fast_start\": false\n"
            "}");
  // An unset java_path is written as null and not left out, so the file lists all six keys.
  EXPECT_EQ(json::dump_compact(AppSettings{}.to_json()),
            R"({"default_min_ram_mb":1024,"default_max_ram_mb":4096,"java_path":null,"gc":"g1",)"
            R"("aikar_flags":false,"fast_start":false})");
}

}  // namespace
