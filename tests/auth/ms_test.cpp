// The Microsoft sign-in: the parts that need no network (ids, XErr messages, expiry, the
// authorize address, readers), then the chain against loopback fakes: what goes on the wire and
// every refusal.
#include "auth/ms.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "support/auth_fakes.hpp"
#include "support/raw_capture.hpp"

using namespace testing_support;
using namespace auth::ms;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// The second field is not zero, so comparing whole times also shows that the expiry arithmetic
// leaves it alone.
const UtcTime kNow{1'750'000'000, 250'000'000};
// Given to AuthFlow in place of the real clock, so that an account's expiry can be compared
// exactly. kNow has static storage, so the lambda needs no capture.
Clock fixed_clock() {
  return [] { return kNow; };
}

}  // namespace

TEST(FormatUuid, HyphenatesOnlyPlain32ByteIds) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"0123456789abcdef0123456789ABCDEF", "01234567-89ab-cdef-0123-456789ABCDEF"},
      {"01234567-89ab-cdef-0123-456789abcdef", "01234567-89ab-cdef-0123-456789abcdef"},
      {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcde"},
      {"0123456789abcdef-123456789abcdef", "0123456789abcdef-123456789abcdef"},
      {"", ""},
      {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"},
  };
  // Only the length and the absence of hyphens count. Thirty-two times "z" is split 8-4-4-4-12
  // although it is not hexadecimal, and upper case is kept; 31 bytes, or 32 with a hyphen among
  // them, come back unchanged.
  for (const auto& c : cases) EXPECT_EQ(format_uuid(c.in), c.out) << c.in;
}

// Only a JSON integer selects a message: the same number as text, as 2148916233.0 or with an
// exponent falls back to the general one. So do the unlisted neighbours 2148916234 and 2148916239,
// a body without XErr and a body that is not an object. 18446744073709551615 is the largest
// unsigned 64-bit value and must not wrap into a match or an error.
TEST(XstsDenied, MessageByXErr) {
  struct Case {
    std::string body, message;
  } cases[] = {
      {R"({"XErr":2148916233})", "no Xbox account linked to this Microsoft account"},
      {R"({"XErr":2148916234})", "XSTS denied"},
      {R"({"XErr":2148916235})", "Xbox Live is not available in your country"},
      {R"({"XErr":2148916236})", "adult verification required"},
      {R"({"XErr":2148916237})", "adult verification required"},
      {R"({"XErr":2148916238,"Message":""})",
       "account is a child \xE2\x80\x94 needs to be added to a Family"},
      {R"({"XErr":2148916239})", "XSTS denied"},
      {R"({"XErr":-2148916233})", "XSTS denied"},
      {R"({"XErr":-9223372036854775808})", "XSTS denied"},
      {R"({"XErr":18446744073709551615})", "XSTS denied"},
      {R"({"XErr":"2148916233"})", "XSTS denied"},
      {R"({"XErr":2148916233.0})", "XSTS denied"},
      {R"({"XErr":2.148916233e9})", "XSTS denied"},
      {R"({"Identity":"0"})", "XSTS denied"},
      {R"([2148916233])", "XSTS denied"},
      {R"(null)", "XSTS denied"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.body);
    // Every body is well-formed JSON, so a failure here lies in the parser and not in the choice
    // of the message. It also guards the dereference below.
    ASSERT_TRUE(v.ok()) << c.body;
    EXPECT_EQ(xsts_denied_message(*v), c.message) << c.body;
  }
}

TEST(Expiry, SixtySecondsEarlySaturatingAndInRange) {
  const UtcTime now{1'700'000'000, 5};
  // 86400 seconds less the 60 of the margin are 86340.
  EXPECT_EQ(expiry_after(now, 86400), (UtcTime{1'700'000'000 + 86340, 5}));
  // A lifetime shorter than the margin is not clamped to now: 30 - 60 puts the expiry 30 seconds
  // into the past, so the token counts as expired from the start.
  EXPECT_EQ(expiry_after(now, 30), (UtcTime{1'700'000'000 - 30, 5}));
  EXPECT_EQ(expiry_after(now, 60), now);
  EXPECT_EQ(expiry_after(now, 0), (UtcTime{1'700'000'000 - 60, 5}));
  // Lifetimes that no four-digit year can hold are refused instead of written unreadable.
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::min()));
  // One second short of the margin: min + 59 - 60 would be one below the smallest int64_t. The
  // subtraction must not wrap round to a huge positive lifetime.
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::min() + 59));
  // 253402300799 is the last second of the year 9999, counted from the epoch. The added 60 cancels
  // the margin, so this is the longest lifetime accepted from time zero; the last check goes one
  // second further and is refused.
  auto far = expiry_after(UtcTime{0, 0}, 253402300799 + 60);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->to_rfc3339(), "9999-12-31T23:59:59Z");
  EXPECT_FALSE(expiry_after(UtcTime{0, 0}, 253402300800 + 60));
}

TEST(AuthorizeUrl, EncodedRedirectAndScopeWithFreshState) {
  // Nothing has to listen at this address, since beginning a code flow only builds text. The
  // redirect is derived from ms_login, so its scheme, port and path show up percent-encoded in
  // redirect_uri.
  Endpoints e;
  e.ms_login = "http://127.0.0.1:9/live";
  e.ms_client_id = "00000000402b5328";
  AuthFlow flow(e);
  // Begun twice on the same flow, so that a state made once per AuthFlow and then reused would be
  // noticed.
  auto a = flow.begin_code_flow();
  auto b = flow.begin_code_flow();
  EXPECT_EQ(a.state.size(), 32u);  // 128 bits in hex
  EXPECT_NE(a.state, b.state);
  EXPECT_EQ(
      a.auth_url,
      "http://127.0.0.1:9/live/oauth20_authorize.srf?client_id=00000000402b5328"
      "&response_type=code&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Flive%2Foauth20_desktop.srf"
      "&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL&prompt=select_account&state=" +
          a.state);
}

TEST(Readers, ChainAnswers) {
  struct Case {
    std::string text;
    // An answer may be an object, whose unknown keys are skipped, or an array of exactly three
    // items in field order. expires_in must be an integer that fits int64_t: -5 passes, while 1.5,
    // 1e3 and 9223372036854775808, one above the maximum, fail. Duplicate keys, wrong types and
    // text after the document fail it as a whole; white space around it does not.
    bool ok;
  } token_cases[] = {
      {R"({"access_token":"a","refresh_token":"r","expires_in":3600,"extra":[1,{}]})", true},
      {R"(["a","r",-5])", true},
      {R"(["a","r"])", false},
      {R"(["a","r",1,2])", false},
      {R"({"access_token":"a","refresh_token":"r","expires_in":1.5})", false},
      {R"({"access_token":"a","refresh_token":"r","expires_in":1e3})", false},
      {R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775808})", false},
      {R"({"access_token":"a","refresh_token":"r"})", false},
      {R"({"access_token":"a","access_token":"b","refresh_token":"r","expires_in":1})", false},
      {R"({"access_token":5,"refresh_token":"r","expires_in":1})", false},
      {" {\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in\":1} \n", true},
      {R"({"access_token":"a","refresh_token":"r","expires_in":1} x)", false},
  };
  for (const auto& c : token_cases)
    EXPECT_EQ(json::from_str<MsTokenResponse>(c.text).ok(), c.ok) << c.text;

  // Mixes both forms at every level: the answer is an array, its claims are an object, and of the
  // two xui entries one is an array and the other an object with an unknown key.
  auto xbl = json::from_str<XblResponse>(R"(["T",{"xui":[["u1"],{"uhs":"u2","gtg":"x"}]}])");
  ASSERT_TRUE(xbl.ok()) << xbl.error().text();
  EXPECT_EQ(xbl->token, "T");
  // An ASSERT, because indexing a shorter vector below would be undefined.
  ASSERT_EQ(xbl->display_claims.xui.size(), 2u);
  EXPECT_EQ(xbl->display_claims.xui[0].uhs, "u1");
  EXPECT_FALSE(json::from_str<XblResponse>(R"({"Token":"T"})").ok());

  // An optional field that is null reads like one that is absent.
  auto err = json::from_str<MsErrorResponse>(R"({"error":"slow_down","error_description":null})");
  ASSERT_TRUE(err.ok());
  EXPECT_FALSE(err->error_description);
  // In the array form an optional field still needs its place: one item is too few, and null has
  // to fill the gap.
  EXPECT_FALSE(json::from_str<MsErrorResponse>(R"(["slow_down"])").ok());
  EXPECT_TRUE(json::from_str<MsErrorResponse>(R"(["slow_down",null])").ok());

  // The negative interval passes through reading and writing unchanged, so the reader checks the
  // type but not the range. Whoever waits by this value cannot assume that it is positive.
  auto dc = json::from_str<DeviceCode>(
      R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":-5,"message":"M"})");
  ASSERT_TRUE(dc.ok());
  EXPECT_EQ(
      json::dump_compact(dc->to_json()),
      R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":-5,"message":"M"})");
  // Differs from the accepted text only in the interval: 5.0 is a whole number in value but not an
  // integer in JSON.
  EXPECT_FALSE(
      json::from_str<DeviceCode>(
          R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":5.0,"message":"M"})")
          .ok());
}

TEST(Chain, BuildsTheAccountAndSendsWhatTheServicesExpect) {
  MsFakes f;
  AuthFlow flow(f.endpoints, fixed_clock());
  auto a = flow.complete_with_ms_token("ms-access", "ms-refresh");
  ASSERT_TRUE(a.ok()) << a.error().text();
  EXPECT_EQ(a->uuid, "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(a->username, "Steve");
  EXPECT_EQ(a->mc_access_token, "mc-token-2");
  // The fake grants 86400 seconds, from which the margin of 60 is taken.
  EXPECT_EQ(a->mc_expires_at, kNow.plus_seconds(86340));
  // Handed through as given: this entry point takes tokens that were already obtained and makes no
  // token request, as the list of paths below confirms.
  EXPECT_EQ(a->ms_refresh_token, "ms-refresh");

  // The order is forced by the data. The Xbox token goes into the XSTS request, the user hash and
  // the XSTS token into the login, and the login's access token into the profile request.
  EXPECT_EQ(f.paths(), (std::vector<std::string>{kXblPath, kXstsPath, kLoginPath, kProfilePath}));
  // An own copy of the requests, which keeps the references taken below valid to the end of the
  // test.
  auto reqs = f.srv.requests();
  for (auto& r : reqs) EXPECT_EQ(r.header("User-Agent"), "ZarviLauncher/0.1") << r.path;

  const auto& xbl = reqs[0];
  EXPECT_EQ(xbl.method, "POST");
  // Compared as text and not as parsed JSON, so the order of the keys and the absence of white
  // space are part of the check.
  EXPECT_EQ(xbl.body,
            R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"ms-access",)"
            R"("SiteName":"user.auth.xboxlive.com"},"RelyingParty":"http://auth.xboxlive.com",)"
            R"("TokenType":"JWT"})");
  EXPECT_EQ(xbl.header("Content-Type"), "application/json");
  EXPECT_EQ(xbl.header("Accept"), "application/json");
  EXPECT_EQ(xbl.header("x-xbl-contract-version"), "1");

  const auto& xsts = reqs[1];
  EXPECT_EQ(xsts.body, R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["xbl-token"]},)"
                       R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
  EXPECT_EQ(xsts.header("Accept"), "application/json");
  // Only the step before this one sends the contract version.
  EXPECT_EQ(xsts.header("x-xbl-contract-version"), "");

  const auto& login = reqs[2];
  EXPECT_EQ(login.body, R"({"identityToken":"XBL3.0 x=userhash;xsts-token"})");
  EXPECT_EQ(login.header("Content-Type"), "application/json");
  // Only rules out an explicit JSON Accept header; whatever else the client sends by default is
  // accepted here.
  EXPECT_NE(login.header("Accept"), "application/json");

  const auto& profile = reqs[3];
  EXPECT_EQ(profile.method, "GET");
  EXPECT_EQ(profile.header("Authorization"), "Bearer mc-token-2");
}

TEST(Chain, FirstXuiClaimShortLifetimeAndExtraKeys) {
  MsFakes f;
  // The two claims carry different hashes, so the login body reveals which one was used. Unknown
  // keys at two levels must not disturb the reading.
  f.srv.add_json(kXblPath, R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":"first"},)"
                           R"({"uhs":"second"}],"more":{"x":[1]}},"NotAfter":null})");
  // A lifetime below the margin is no error: the chain still delivers an account, only with an
  // expiry of 30 - 60 = -30 seconds from now.
  f.login("mc", 30);
  AuthFlow flow(f.endpoints, fixed_clock());
  auto a = flow.complete_with_ms_token("m", "r");
  ASSERT_TRUE(a.ok()) << a.error().text();
  EXPECT_EQ(f.requests_to(kLoginPath).at(0).body,
            R"({"identityToken":"XBL3.0 x=first;xsts-token"})");
  EXPECT_EQ(a->mc_expires_at, kNow.plus_seconds(-30));  // expired at once
}

TEST(Chain, EveryRefusalInItsOwnWords) {
  struct Case {
    const char* name;
    std::function<void(MsFakes&)> setup;
    LauncherError::Kind kind;
    std::string text;  // exact, or a prefix when it ends in "*"
    // The last path that reached the fakes. For "login unreachable" that is the XSTS step, because
    // the login goes to another port and never arrives. For "lifetime beyond year 9999" it is the
    // profile, so the expiry is judged only after all four requests were made.
    std::string last_path;
  };
  // Shared by the cases in which a step answers with something that cannot be read as its
  // response.
  const std::string decode = "http: error decoding response body";
  std::vector<Case> cases = {
      {"xbl 401", [](MsFakes& f) { f.srv.set_status(kXblPath, 401); }, LauncherError::Kind::Http,
       "http: HTTP status client error (401 Unauthorized) for url (*", kXblPath},
      {"xbl not a response", [](MsFakes& f) { f.srv.add_json(kXblPath, R"({"Token":"t"})"); },
       LauncherError::Kind::Http, decode, kXblPath},
      {"xbl no xui",
       [](MsFakes& f) { f.srv.add_json(kXblPath, R"({"Token":"t","DisplayClaims":{"xui":[]}})"); },
       LauncherError::Kind::Auth, "auth: no xui claim", kXblPath},
      {"xsts child",
       [](MsFakes& f) {
         // On a 401 from XSTS the body is read and its XErr picks the message. Any other refused
         // status, such as the 403 further down, is reported as a plain HTTP error.
         f.srv.add_json(kXstsPath, R"({"Identity":"0","XErr":2148916238,"Message":""})");
         f.srv.set_status(kXstsPath, 401);
       },
       LauncherError::Kind::Auth,
       "auth: account is a child \xE2\x80\x94 needs to be added to a Family", kXstsPath},
      {"xsts no xbox account",
       [](MsFakes& f) {
         f.srv.add_json(kXstsPath, R"({"XErr":2148916233})");
         f.srv.set_status(kXstsPath, 401);
       },
       LauncherError::Kind::Auth, "auth: no Xbox account linked to this Microsoft account",
       kXstsPath},
      {"xsts 401 array body",
       [](MsFakes& f) {
         // Well-formed JSON without an XErr still counts as a denial. Only a body that does not
         // parse, as in the next two cases, becomes a decoding error.
         f.srv.add_json(kXstsPath, "[1]");
         f.srv.set_status(kXstsPath, 401);
       },
       LauncherError::Kind::Auth, "auth: XSTS denied", kXstsPath},
      {"xsts 401 empty body",
       [](MsFakes& f) {
         f.srv.add_json(kXstsPath, "");
         f.srv.set_status(kXstsPath, 401);
       },
       LauncherError::Kind::Http, decode, kXstsPath},
      {"xsts 401 not json",
       [](MsFakes& f) {
         f.srv.add_json(kXstsPath, "denied");
         f.srv.set_status(kXstsPath, 401);
       },
       LauncherError::Kind::Http, decode, kXstsPath},
      {"xsts 403", [](MsFakes& f) { f.srv.set_status(kXstsPath, 403); }, LauncherError::Kind::Http,
       "http: HTTP status client error (403 Forbidden) for url (*", kXstsPath},
      {"xsts without claims", [](MsFakes& f) { f.srv.add_json(kXstsPath, R"({"Token":"x"})"); },
       LauncherError::Kind::Http, decode, kXstsPath},
      {"login 500", [](MsFakes& f) { f.srv.set_status(kLoginPath, 500); },
       LauncherError::Kind::Http,
       "http: HTTP status server error (500 Internal Server Error) for url (*", kLoginPath},
      {"login not a response",
       [](MsFakes& f) { f.srv.add_json(kLoginPath, R"({"access_token":"a","expires_in":"1"})"); },
       LauncherError::Kind::Http, decode, kLoginPath},
      {"profile 404", [](MsFakes& f) { f.srv.set_status(kProfilePath, 404); },
       LauncherError::Kind::Auth, "auth: Microsoft account does not own Minecraft", kProfilePath},
      {"profile 401", [](MsFakes& f) { f.srv.set_status(kProfilePath, 401); },
       LauncherError::Kind::Http, "http: HTTP status client error (401 Unauthorized) for url (*",
       kProfilePath},
      {"profile not a response", [](MsFakes& f) { f.srv.add_json(kProfilePath, R"({"id":"x"})"); },
       LauncherError::Kind::Http, decode, kProfilePath},
      {"lifetime beyond year 9999",
       [](MsFakes& f) { f.login("mc", std::numeric_limits<int64_t>::max()); },
       LauncherError::Kind::Auth, "auth: token lifetime out of range", kProfilePath},
      {"login unreachable", [](MsFakes& f) { f.endpoints.mc_services = "http://127.0.0.1:1"; },
       LauncherError::Kind::Http, "http: error sending request for url (*", kXstsPath},
  };
  for (auto& c : cases) {
    // New fakes for every case, so that neither a changed answer nor the recorded paths carry over
    // to the next.
    MsFakes f;
    // Must run before the flow is built, because one case changes f.endpoints, which AuthFlow
    // receives in its constructor.
    c.setup(f);
    AuthFlow flow(f.endpoints, fixed_clock());
    auto a = flow.complete_with_ms_token("m", "r");
    ASSERT_FALSE(a.ok()) << c.name;
    EXPECT_EQ(a.error().kind(), c.kind) << c.name;
    std::string text = a.error().text();
    // The star marks messages that end in an address. It is cut off and the rest compared as a
    // prefix, here up to "for url (", so the address itself stays unchecked. Without a star the
    // whole text has to match.
    if (!c.text.empty() && c.text.back() == '*')
      EXPECT_EQ(text.substr(0, c.text.size() - 1), c.text.substr(0, c.text.size() - 1)) << c.name;
    else
      EXPECT_EQ(text, c.text) << c.name;
    // The chain stops at the refused step.
    ASSERT_FALSE(f.paths().empty()) << c.name;
    EXPECT_EQ(f.paths().back(), c.last_path) << c.name;
  }
}

TEST(Chain, RefreshAndCodeGrantsSendTheirFieldsInOrder) {
  MsFakes f;
  {
    AuthFlow flow(f.endpoints, fixed_clock());
    auto a = flow.refresh("old-refresh");
    ASSERT_TRUE(a.ok()) << a.error().text();
    // The token endpoint answers with a new refresh token, and the account must carry that one and
    // not the one that was sent.
    EXPECT_EQ(a->ms_refresh_token, "ms-refresh-2");
    // The new Microsoft access token went into the chain.
    EXPECT_NE(f.requests_to(kXblPath).at(0).body.find("\"RpsTicket\":\"ms-access-2\""),
              std::string::npos);
  }
  {
    // A second flow on the same fakes, so that both token requests end up in one list, in the
    // order they were made.
    AuthFlow flow(f.endpoints, fixed_clock());
    // Works without begin_code_flow, so the exchange depends on no earlier call. The "&" and "="
    // in the code would split it into two fields if the body were not encoded.
    ASSERT_TRUE(flow.exchange_code("M.C&x=1").ok());
  }
  auto tokens = f.requests_to(kTokenPath);
  ASSERT_EQ(tokens.size(), 2u);
  const std::string scope = "service::user.auth.xboxlive.com::MBI_SSL";
  EXPECT_EQ(tokens[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // A vector of pairs and not a map, so the order counts: the refresh grant sends grant_type
  // first, the code grant sends it last.
  EXPECT_EQ(form_fields(tokens[0].body), (Fields{{"grant_type", "refresh_token"},
                                                 {"client_id", "00000000402b5328"},
                                                 {"scope", scope},
                                                 {"refresh_token", "old-refresh"}}));
  EXPECT_EQ(form_fields(tokens[1].body),
            (Fields{{"client_id", "00000000402b5328"},
                    {"scope", scope},
                    {"code", "M.C&x=1"},
                    {"redirect_uri", f.endpoints.ms_login + "/oauth20_desktop.srf"},
                    {"grant_type", "authorization_code"}}));
}

TEST(Chain, RefusedGrants) {
  struct Case {
    const char* name;
    std::function<void(MsFakes&)> setup;
    std::string text;
  } cases[] = {
      {"400", [](MsFakes& f) { f.srv.set_status(kTokenPath, 400); },
       "http: HTTP status client error (400 Bad Request) for url (" + std::string("*")},
      {"not a token answer", [](MsFakes& f) { f.srv.add_json(kTokenPath, R"({"error":"x"})"); },
       "http: error decoding response body"},
  };
  for (auto& c : cases) {
    MsFakes f;
    c.setup(f);
    // The real clock will do, since a refused grant fails before any expiry is worked out.
    AuthFlow flow(f.endpoints);
    auto a = flow.refresh("r");
    ASSERT_FALSE(a.ok()) << c.name;
    // With or without the star the text is compared as a prefix, unlike in the table for the whole
    // chain.
    std::string want = c.text.back() == '*' ? c.text.substr(0, c.text.size() - 1) : c.text;
    EXPECT_EQ(a.error().text().substr(0, want.size()), want) << c.name;
    // A refused grant has to end the sign-in before the Xbox steps begin.
    EXPECT_EQ(f.srv.count(kXblPath), 0u) << c.name;
  }
}

TEST(Chain, XboxHeadersGoOutInTheirOrder) {
  // Keeps the request as raw text, in which the order and the exact spelling of the headers can be
  // seen.
  RawCapture raw;
  Endpoints e;
  // Only the first step is redirected. Its empty answer cannot be decoded and ends the chain
  // there, so the default addresses of the later steps are not contacted.
  e.xbl_user = raw.url();
  AuthFlow flow(e);
  auto a = flow.complete_with_ms_token("m", "r");
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(a.error().text(), "http: error decoding response body");  // the empty answer
  auto [head, body] = raw.request();
  EXPECT_EQ(head.rfind("POST /user/authenticate HTTP/1.1\r\n", 0), 0u) << head;
  // Each search text includes the line breaks on both sides, so it matches a complete header line
  // and not part of a longer name or value.
  size_t ct = head.find("\r\nContent-Type: application/json\r\n");
  size_t accept = head.find("\r\nAccept: application/json\r\n");
  size_t contract = head.find("\r\nx-xbl-contract-version: 1\r\n");
  // These checks must come before the comparisons: npos is the largest size_t, so a missing
  // contract header would otherwise pass as coming last.
  ASSERT_NE(ct, std::string::npos) << head;
  ASSERT_NE(accept, std::string::npos) << head;
  ASSERT_NE(contract, std::string::npos) << head;
  // Only the relative order is fixed; other headers may stand in between.
  EXPECT_LT(ct, accept);
  EXPECT_LT(accept, contract);
  EXPECT_NE(head.find("\r\nUser-Agent: ZarviLauncher/0.1\r\n"), std::string::npos) << head;
}
