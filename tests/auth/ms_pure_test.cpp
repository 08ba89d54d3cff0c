// The parts of the sign-in that need no network: ids, XErr messages, expiry, redirects, readers.
#include <gtest/gtest.h>

#include <limits>

#include "auth/code_sign_in.hpp"
#include "auth/ms.hpp"

using namespace auth::ms;

// Dashes go in after characters 8, 12, 16 and 20. An id of another length, or one of 32 characters
// that already holds a dash, as in the fourth row, comes back unchanged. Hex digits are not
// checked and letter case is kept.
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
  for (const auto& c : cases) EXPECT_EQ(format_uuid(c.in), c.out) << c.in;
}

// The code must be a JSON integer that matches exactly. The same value as a string, as
// 2148916233.0 or in exponent form gets the general message, and so do the unlisted neighbours
// ending in 34 and 39. The extreme negative and unsigned values check that nothing wraps round to
// a known code.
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
    // Every body is valid JSON, so a row tests the choice of message and not a parse error; a body
    // that is no object must still give a message.
    ASSERT_TRUE(v.ok()) << c.body;
    EXPECT_EQ(xsts_denied_message(*v), c.message) << c.body;
  }
}

TEST(Expiry, SixtySecondsEarlySaturatingAndInRange) {
  // The second member, 5, is the part below a second; the expected values below show it passing
  // through unchanged.
  const UtcTime now{1'700'000'000, 5};
  EXPECT_EQ(expiry_after(now, 86400), (UtcTime{1'700'000'000 + 86340, 5}));
  // A lifetime under the 60-second margin gives a time already past: 30 - 60 = -30.
  EXPECT_EQ(expiry_after(now, 30), (UtcTime{1'700'000'000 - 30, 5}));
  EXPECT_EQ(expiry_after(now, 60), now);
  EXPECT_EQ(expiry_after(now, 0), (UtcTime{1'700'000'000 - 60, 5}));
  // Lifetimes that no four-digit year can hold are refused instead of written unreadable.
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::min()));
  // The last lifetime for which taking off the margin still overflows: min + 59 - 60 is one below
  // the smallest int64_t.
  EXPECT_FALSE(expiry_after(now, std::numeric_limits<int64_t>::min() + 59));
  // 253402300799 is the last second of the year 9999, and the added 60 cancels the margin. One
  // second more falls in the year 10000 and is refused.
  auto far = expiry_after(UtcTime{0, 0}, 253402300799 + 60);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->to_rfc3339(), "9999-12-31T23:59:59Z");
  EXPECT_FALSE(expiry_after(UtcTime{0, 0}, 253402300800 + 60));
}

// The query is read pair by pair. A repeated code keeps its first value, and error takes whichever
// of error and error_description comes first. A plus becomes a space, "%2B" a plus, and the
// fragment after '#' is not part of the value.
TEST(Redirect, QueryIsFormDecodedAndFirstPairWins) {
  struct Case {
    std::string url;
    // nullopt means that the key is absent. A key without a value, written "code=" or just "code",
    // gives an empty string.
    std::optional<std::string> code, error, state;
  } cases[] = {
      {"https://x/oauth20_desktop.srf?code=M.1&state=s1", "M.1", std::nullopt, "s1"},
      {"https://x/oauth20_desktop.srf?error=access_denied&error_description=The+user+said+no",
       std::nullopt, "access_denied", std::nullopt},
      {"https://x/oauth20_desktop.srf?error_description=The+user%20said+no&error=access_denied",
       std::nullopt, "The user said no", std::nullopt},
      {"https://x/oauth20_desktop.srf?code=a&code=b", "a", std::nullopt, std::nullopt},
      {"https://x/oauth20_desktop.srf?code=&state=", "", std::nullopt, ""},
      {"https://x/oauth20_desktop.srf?code=a%2Bb%3D%3D+c#frag", "a+b== c", std::nullopt,
       std::nullopt},
      {"https://x/oauth20_desktop.srf", std::nullopt, std::nullopt, std::nullopt},
      {"https://x/oauth20_desktop.srf?lc=1033&code", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = auth::parse_redirect(c.url);
    EXPECT_EQ(r.code, c.code) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url;
    EXPECT_EQ(r.state, c.state) << c.url;
  }
}

TEST(AuthorizeUrl, EncodedRedirectAndScopeWithFreshState) {
  Endpoints e;
  // The base has a port and a path, so the redirect parameter must show its colons as %3A and its
  // slashes as %2F.
  e.ms_login = "http://127.0.0.1:9/live";
  e.ms_client_id = "00000000402b5328";
  AuthFlow flow(e);
  auto a = flow.begin_code_flow();
  auto b = flow.begin_code_flow();
  EXPECT_EQ(a.state.size(), 32u);  // 128 bits in hex
  // Two flows from the same AuthFlow must differ, or a redirect of an earlier window would pass
  // for the current one.
  EXPECT_NE(a.state, b.state);
  // The state comes last and is new each time, so the expected address takes it from the result;
  // the rest is fixed text.
  EXPECT_EQ(
      a.auth_url,
      "http://127.0.0.1:9/live/oauth20_authorize.srf?client_id=00000000402b5328"
      "&response_type=code&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Flive%2Foauth20_desktop.srf"
      "&scope=service%3A%3Auser.auth.xboxlive.com%3A%3AMBI_SSL&prompt=select_account&state=" +
          a.state);
}

// A record may be an object, where unknown keys are skipped, or an array with exactly its fields
// in order, so two or four items fail for three fields. A repeated or missing key fails as well.
// The lifetime must be written as an integer: -5 passes, 1e3 does not, and 9223372036854775808 is
// one too large for int64_t.
TEST(Readers, ChainAnswers) {
  struct Case {
    std::string text;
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

  // Mixes both forms at different depths: the answer is an array, the claims an object, and the
  // xui entries one of each. The unknown "gtg" is skipped.
  auto xbl = json::from_str<XblResponse>(R"(["T",{"xui":[["u1"],{"uhs":"u2","gtg":"x"}]}])");
  ASSERT_TRUE(xbl.ok()) << xbl.error().text();
  EXPECT_EQ(xbl->token, "T");
  ASSERT_EQ(xbl->display_claims.xui.size(), 2u);
  EXPECT_EQ(xbl->display_claims.xui[0].uhs, "u1");
  EXPECT_FALSE(json::from_str<XblResponse>(R"({"Token":"T"})").ok());

  // An optional field may be null. In the array form it still needs its place: one item fails,
  // while an explicit null in second place passes.
  auto err = json::from_str<MsErrorResponse>(R"({"error":"slow_down","error_description":null})");
  ASSERT_TRUE(err.ok());
  EXPECT_FALSE(err->error_description);
  EXPECT_FALSE(json::from_str<MsErrorResponse>(R"(["slow_down"])").ok());
  EXPECT_TRUE(json::from_str<MsErrorResponse>(R"(["slow_down",null])").ok());

  // A negative interval is read as it stands, and writing the record gives back the same text,
  // keys in the same order.
  auto dc = json::from_str<DeviceCode>(
      R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":-5,"message":"M"})");
  ASSERT_TRUE(dc.ok());
  EXPECT_EQ(
      json::dump_compact(dc->to_json()),
      R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":-5,"message":"M"})");
  // 5.0 equals 5 but is not written as an integer, so the whole record is refused.
  EXPECT_FALSE(
      json::from_str<DeviceCode>(
          R"({"device_code":"D","user_code":"U","verification_uri":"V","expires_in":900,"interval":5.0,"message":"M"})")
          .ok());
}
