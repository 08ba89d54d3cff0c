// accounts.json, owner-only, at start-up and on save; and AccountStore::token_for: a fresh token
// is handed out as stored, an expired one is renewed through the refresh grant and the chain,
// stored, made active and saved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "auth/store.hpp"
#include "support/auth_fakes.hpp"
#include "support/state_fixture.hpp"
#include "support/support.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The expiry both fixture accounts share. Tests place the clock around it: one nanosecond earlier
// the token is still fresh, at the exact instant it counts as expired.
const UtcTime kExpiry{1'750'000'000, 0};

// The first four characters of the uuid mark the name and the old token, so account a carries
// "P-0123" and "mc-old-0123" while b carries "mc-old-ffff". A mix-up of the two shows in the
// values.
auth::ms::Account account(const std::string& uuid, const std::string& refresh) {
  return {uuid, "P-" + uuid.substr(0, 4), "mc-old-" + uuid.substr(0, 4), kExpiry, refresh};
}

// Members are built in the order written, so dir has to stay above paths, which takes its path.
// The constructor body runs after a and b exist.
struct Fixture {
  MsFakes f;
  TempDir dir;
  Paths paths{dir.path()};
  auth::AccountStore store;
  const std::string a = "01234567-89ab-cdef-0123-456789abcdef";
  const std::string b = "ffffffff-89ab-cdef-0123-456789abcdef";

  // The account upserted last becomes active. Tests then ask for a, the inactive one, so that a
  // change of active_uuid can be noticed. The save puts a file on disk to compare with later.
  Fixture() {
    store.upsert(account(a, "refresh-a"));
    store.upsert(account(b, "refresh-b"));  // b is active
    EXPECT_TRUE(store.save(paths).ok());
  }
  std::string file() const { return read_text(paths.root() / "accounts.json"); }
};

// A clock that stands still: it gives the same instant however often it is read, so the expected
// expiry can be computed exactly.
Clock at(UtcTime t) {
  return [t] { return t; };
}

struct Stores : ::testing::Test, StateDir {};

// The expiry has a +02:00 offset and a two-digit fraction on purpose: 10:15:00.25+02:00 is the
// same instant as 08:15:00.250Z, the form expected after loading and saving.
const char* kAccount =
    R"({"uuid":"0f0e0d0c-0b0a-0908-0706-050403020100","username":"Steve","mc_access_token":"AT",)"
    R"("mc_expires_at":"2025-03-01T10:15:00.25+02:00","ms_refresh_token":"RT"})";

}  // namespace

TEST(TokenFor, FreshTokenIsReturnedWithoutARequest) {
  Fixture x;
  const std::string before = x.file();
  // One second back with 999'999'999 nanoseconds gives the last nanosecond before kExpiry, the
  // tightest case that must still count as fresh.
  UtcTime just_before = kExpiry.plus_seconds(-1);
  just_before.nanos = 999'999'999;
  auto got = x.store.token_for(x.paths, x.a, x.f.endpoints, at(just_before));
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(got->mc_access_token, "mc-old-0123");
  EXPECT_TRUE(x.f.srv.requests().empty());
  EXPECT_EQ(x.file(), before);
  // Handing out a stored token does not switch accounts: b stays active although a was asked for.
  EXPECT_EQ(x.store.active_uuid, x.b);
}

TEST(TokenFor, ExpiredTokenIsRefreshedStoredActiveAndSaved) {
  Fixture x;
  auto got = x.store.token_for(x.paths, x.a, x.f.endpoints, at(kExpiry));
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(got->uuid, x.a);
  EXPECT_EQ(got->mc_access_token, "mc-token-2");
  EXPECT_EQ(got->ms_refresh_token, "ms-refresh-2");  // the new answer's, not the old one
  // The new expiry is counted from the clock passed in, not from the machine's time, which is why
  // an exact value can be expected here.
  EXPECT_EQ(got->mc_expires_at, kExpiry.plus_seconds(86340));

  auto tokens = x.f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 1u);
  // The fourth form field must carry the token stored before the call. The check is by position,
  // so reordering the form fields breaks it too.
  EXPECT_EQ(form_fields(tokens[0].body).at(3),
            (std::pair<std::string, std::string>{"refresh_token", "refresh-a"}));

  // Replaced in place, made active, and written with owner-only permissions.
  ASSERT_EQ(x.store.accounts.size(), 2u);
  // a was inserted first and has to keep index 0 after the renewal. An append would give three
  // accounts, and a remove and re-add would move it to index 1.
  EXPECT_EQ(x.store.accounts[0], *got);
  EXPECT_EQ(x.store.active_uuid, x.a);
  auto on_disk = json::from_str<auth::AccountStore>(x.file());
  ASSERT_TRUE(on_disk.ok());
  EXPECT_EQ(on_disk->accounts[0], *got);
  EXPECT_EQ(on_disk->active_uuid, x.a);
  struct stat st {};
  ASSERT_EQ(::stat((x.paths.root() / "accounts.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The renewal is broken at two points: at the token request itself, and later at the profile
// request, when new Microsoft tokens have already arrived. Neither may leave a trace in memory or
// on disk.
TEST(TokenFor, RefusedRefreshLeavesTheStoreAndIsTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(MsFakes&)> setup;
    std::string prefix;
  } cases[] = {
      {"refresh refused", [](MsFakes& f) { f.srv.set_status(kTokenPath, 400); },
       "http: HTTP status client error (400 Bad Request)"},
      {"chain refused", [](MsFakes& f) { f.srv.set_status(kProfilePath, 404); },
       "auth: Microsoft account does not own Minecraft"},
  };
  for (auto& c : cases) {
    Fixture x;
    c.setup(x.f);
    const std::string before = x.file();
    auto copy = x.store.accounts;
    // The second attempt shows that a failure is not remembered: it contacts the token endpoint
    // again, giving two requests in all, with the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto got = x.store.token_for(x.paths, x.a, x.f.endpoints, at(kExpiry.plus_seconds(5)));
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().text().substr(0, c.prefix.size()), c.prefix) << c.name;
    }
    EXPECT_EQ(x.f.srv.count(kTokenPath), 2u) << c.name;
    EXPECT_EQ(x.store.accounts, copy) << c.name;
    EXPECT_EQ(x.store.active_uuid, x.b) << c.name;
    EXPECT_EQ(x.file(), before) << c.name;
  }
}

TEST(TokenFor, UnknownUuidSendsNothing) {
  Fixture x;
  // The last two are account a's uuid without dashes and in upper case. Lookup is by the exact
  // string, so neither finds it.
  for (std::string uuid :
       {"nope", "0123456789abcdef0123456789abcdef", "01234567-89AB-CDEF-0123-456789ABCDEF"}) {
    auto got = x.store.token_for(x.paths, uuid, x.f.endpoints, at(kExpiry));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "no account selected");
  }
  EXPECT_TRUE(x.f.srv.requests().empty());
}

TEST(TokenFor, FailedSaveKeepsTheRenewedAccountInMemory) {
  Fixture x;
  fs::remove(x.paths.root() / "accounts.json");
  // A directory with something in it now stands where the file belongs, so the save cannot put a
  // file there, whatever rights the test runs with.
  fs::create_directories(x.paths.root() / "accounts.json" / "blocker");
  auto got = x.store.token_for(x.paths, x.a, x.f.endpoints, at(kExpiry));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind(), LauncherError::Kind::Io);
  // The renewal is kept although the call reports an Io error, so the account in memory holds the
  // new token and is active while nothing reached the disk.
  EXPECT_EQ(x.store.accounts[0].mc_access_token, "mc-token-2");
  EXPECT_EQ(x.store.active_uuid, x.a);
}

TEST_F(Stores, AccountsFileRoundTripIsOwnerOnly) {
  write_text(root() / "accounts.json",
             std::string(R"({"accounts":[)") + kAccount + R"(],"active_uuid":null,"v":2})");
  ::chmod((root() / "accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  {
    // The guard lives only inside this block, so the store is unlocked again before the file is
    // checked and the state is started a second time.
    auto store = state->account_store->lock();
    ASSERT_EQ(store->accounts.size(), 1u);
    EXPECT_EQ(store->accounts[0].username, "Steve");
    EXPECT_EQ(store->accounts[0].mc_expires_at.to_rfc3339(), "2025-03-01T08:15:00.250Z");
    EXPECT_FALSE(store->active_uuid);
    store->active_uuid = store->accounts[0].uuid;
    ASSERT_TRUE(store->save(*state->paths).ok());
  }
  // The exact text fixes the key order, the two-space indent and the missing final newline. The
  // unknown key "v" from the input is accepted on load and dropped on save.
  EXPECT_EQ(read_text(root() / "accounts.json"),
            "{\n"
            "  \"accounts\": [\n"
            "    {\n"
            "      \"uuid\": \"0f0e0d0c-0b0a-0908-0706-050403020100\",\n"
            "      \"username\": \"Steve\",\n"
            "      \"mc_access_token\": \"AT\",\n"
            "      \"mc_expires_at\": \"2025-03-01T08:15:00.250Z\",\n"
            "      \"ms_refresh_token\": \"RT\"\n"
            "    }\n"
            "  ],\n"
            "  \"active_uuid\": \"0f0e0d0c-0b0a-0908-0706-050403020100\"\n"
            "}");
  // The wider file was replaced by an owner-only one.
  EXPECT_EQ(mode_of(root() / "accounts.json"), 0600u);

  auto again = init();
  ASSERT_TRUE(again.ok());
  auto store = again->account_store->lock();
  ASSERT_EQ(store->accounts.size(), 1u);
  EXPECT_EQ(store->active_uuid.value_or(""), "0f0e0d0c-0b0a-0908-0706-050403020100");
}

TEST_F(Stores, EmptyAccountStoreIsWrittenOwnerOnlyUnderAnyUmask) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  // With a umask of 0 the system strips no permission bits, so 0600 can only come from the save
  // itself. The old mask is restored before the assertions, because a failing ASSERT leaves the
  // test at once.
  mode_t old = ::umask(0);
  Status st = state->account_store->lock()->save(*state->paths);
  ::umask(old);
  ASSERT_TRUE(st.ok()) << st.error().text();
  EXPECT_EQ(read_text(root() / "accounts.json"),
            "{\n  \"accounts\": [],\n  \"active_uuid\": null\n}");
  EXPECT_EQ(mode_of(root() / "accounts.json"), 0600u);
}

TEST_F(Stores, UnparsableAccountsFileStartsEmptyWithAnOwnerOnlyCopy) {
  // One account lacks its refresh token: the whole file is ignored.
  const std::string bad = R"({"accounts":[{"uuid":"u","username":"n","mc_access_token":"SECRET",)"
                          R"("mc_expires_at":"2025-03-01T08:15:00Z"}]})";
  write_text(root() / "accounts.json", bad);
  ::chmod((root() / "accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok());
  EXPECT_TRUE(state->account_store->lock()->accounts.empty());
  // Start-up leaves the unreadable original as it was, byte for byte, and sets a copy beside it.
  EXPECT_EQ(read_text(root() / "accounts.json"), bad);
  auto copies = corrupt_copies("accounts.json");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_text(copies[0]), bad);
  // The original was set to 0644, but the copy holds the same token text and must not take over
  // that wider mode.
  EXPECT_EQ(mode_of(copies[0]), 0600u);
}

TEST_F(Stores, AWiderAccountsFileIsNarrowedAsSoonAsItIsRead) {
  write_text(root() / "accounts.json",
             std::string(R"({"accounts":[)") + kAccount + R"(],"active_uuid":null})");
  ::chmod((root() / "accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_EQ(state->account_store->lock()->accounts.size(), 1u);
  EXPECT_EQ(mode_of(root() / "accounts.json"), 0600u);  // before any save
}
