// THTTP against web servers on loopback: bodies, redirects, the read loop,
// the error log and the URL splitting.
#include "update/http.h"

#include <sys/stat.h>

#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "rtl/SysUtils.h"
#include "testkit/TempDir.h"
#include "testkit/TestEnvironment.h"
#include "update/DateTimeText.h"
#include "update/LoopbackServer.h"
#include "update/UpdateTestKit.h"

namespace {

using updatetest::crlfLines;
using updatetest::LoopbackServer;
using updatetest::readFile;
using updatetest::RefusingPort;
using testkit::ScopedEnv;
using updatetest::writeFile;

const std::string SendFailedText = "Error occurred when HttpSendRequest. ErrorCode: ";
const std::string NotFoundPage =
    "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>";

// ---- SplitUrl ----

struct SplitCase {
  std::string url;
  std::string scheme, host;
  std::uint16_t port;
  std::string path;
};

class SplitUrlTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitUrlTest, SplitsSchemeHostPortAndPath) {
  const auto& c = GetParam();
  std::string scheme, host, path;
  std::uint16_t port = 1234;
  ASSERT_TRUE(THTTP::SplitUrl(c.url, scheme, host, port, path));
  EXPECT_EQ(scheme, c.scheme);
  EXPECT_EQ(host, c.host);
  EXPECT_EQ(port, c.port);
  EXPECT_EQ(path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, SplitUrlTest,
    testing::Values(SplitCase{"HTTPS://Example.com/a", "HTTPS", "Example.com", 0, "a"},
                    SplitCase{"http://example.com:8080/x/y?z=1", "http", "example.com", 8080, "x/y?z=1"},
                    SplitCase{"http://example.com", "http", "example.com", 0, ""},
                    SplitCase{"http://example.com/", "http", "example.com", 0, ""},
                    SplitCase{"ftp://example.com/pub/file", "ftp", "example.com", 0, "pub/file"},
                    SplitCase{"http://example.com:0/a", "http", "example.com", 0, "a"},
                    SplitCase{"http://example.com:65616/a", "http", "example.com", 80, "a"},
                    SplitCase{"http://example.com/a://b", "http", "example.com", 0, "a://b"}));

TEST(SplitUrl, WithoutSchemeSeparatorFailsAndLeavesTheOutValues) {
  std::string scheme = "s", host = "h", path = "p";
  std::uint16_t port = 7;
  EXPECT_FALSE(THTTP::SplitUrl("example.com/update.xml", scheme, host, port, path));
  EXPECT_EQ(scheme + host + path, "shp");
  EXPECT_EQ(port, 7);
}

TEST(SplitUrl, PortThatIsNoDecimalNumberRaises) {
  for (const char* url : {"http://example.com:8o/", "http://example.com:/", "http://user:secret@example.com/",
                          "http://example.com: 80/", "http://example.com:99999999999/"}) {
    std::string scheme, host, path;
    std::uint16_t port = 0;
    EXPECT_THROW(THTTP::SplitUrl(url, scheme, host, port, path), EConvertError) << url;
  }
}

// ---- Get ----

class HttpGetTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    updatetest::clearNetworkEnvironment();
    server_ = std::make_unique<LoopbackServer>();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { http_.Open(); }

  // Fetches url; EffectiveUrl starts as "unset".
  std::string get(const std::string& url) {
    effectiveUrl_ = "unset";
    std::string body = "stale";
    http_.Get(url, effectiveUrl_, body);
    return body;
  }
  std::filesystem::path logPath() const { return folder_ / "ErrorLog.txt"; }
  std::string log() const { return readFile(logPath()); }

  static std::unique_ptr<LoopbackServer> server_;
  testkit::TempDir folder_;
  THTTP http_{logPath().string()};
  std::string effectiveUrl_;
};

std::unique_ptr<LoopbackServer> HttpGetTest::server_;

TEST_F(HttpGetTest, ReturnsTheBodyAndTheUrlReached) {
  const std::string url = server_->replyUrl("Hello from loopback");
  EXPECT_EQ(get(url), "Hello from loopback");
  EXPECT_EQ(effectiveUrl_, url);
  EXPECT_EQ(http_.LastUrl, url);
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, ReturnsAnErrorPageAsTheBody) {
  EXPECT_EQ(get(server_->url("/no/such/file")), NotFoundPage);
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, FollowsRedirectsAndReportsTheFinalUrl) {
  const std::string target = server_->replyUrl("Arrived");
  const std::string twice =
      server_->url("/redirect?to=" + updatetest::percentEncode(server_->url("/redirect?to=" +
                                                                            updatetest::percentEncode(target))));
  EXPECT_EQ(get(twice), "Arrived");
  EXPECT_EQ(effectiveUrl_, target);
  EXPECT_EQ(http_.LastUrl, target);
}

TEST_F(HttpGetTest, SendsAPlainHttp10GetWithTheAgentNameOnly) {
  const std::string body = get(server_->url("/echo/x/y?z=1"));
  const std::string expected = "GET /echo/x/y?z=1 HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
                               "\nUser-Agent: Tovelko\n\n";
  EXPECT_EQ(body, expected);
}

TEST_F(HttpGetTest, EmptyPathAsksForTheRoot) {
  EXPECT_EQ(crlfLines(get("http://127.0.0.1:" + std::to_string(server_->port()))).front(), "GET / HTTP/1.0");
}

TEST_F(HttpGetTest, OtherSchemesAreRequestedAsPlainHttp) {
  EXPECT_EQ(crlfLines(get("ftp://127.0.0.1:" + std::to_string(server_->port()) + "/echo")).front(),
            "GET /echo HTTP/1.0");
}

TEST_F(HttpGetTest, PortAbove65535UsesItsLow16Bits) {
  EXPECT_EQ(crlfLines(get("http://127.0.0.1:" + std::to_string(server_->port() + 65536) + "/echo")).front(),
            "GET /echo HTTP/1.0");
}

TEST_F(HttpGetTest, NoPortOrPortZeroMeansTheSchemesDefault) {
  // Whatever answers on the default ports of loopback, the request names them.
  get("hTTpS://127.0.0.1/x");
  EXPECT_EQ(effectiveUrl_, "https://127.0.0.1/x");
  get("http://127.0.0.1:0/x");
  EXPECT_EQ(effectiveUrl_, "http://127.0.0.1/x");
}

TEST_F(HttpGetTest, ZeroByteCutsItsChunkAndReadingGoesOn) {
  EXPECT_EQ(get(server_->url("/zero")), std::string(10, 'A') + std::string(100, 'C'));
}

TEST_F(HttpGetTest, BodiesLongerThanOneChunkComeWhole) {
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += static_cast<char>('a' + i % 26);
  EXPECT_EQ(get(server_->url("/size?n=5000")), expected);
}

TEST_F(HttpGetTest, BodyIsCappedAtTheLimitWithoutLogEntry) {
  for (std::size_t size : {THTTP::MaxBodySize, THTTP::MaxBodySize + 1500}) {
    EXPECT_EQ(get(server_->url("/size?n=" + std::to_string(size))).size(), THTTP::MaxBodySize) << size;
  }
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, ReadFailingMidwayKeepsWhatArrivedWithoutLogEntry) {
  EXPECT_EQ(get(server_->url("/drop")), std::string(2000, 'D'));
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, RefusedConnectionLogsOneEntryOfFourLines) {
  RefusingPort refusing;
  const std::string url = refusing.url("/update.xml");
  EXPECT_EQ(get(url), "");
  EXPECT_EQ(effectiveUrl_, url);
  const auto lines = crlfLines(log());
  ASSERT_EQ(lines.size(), 4u) << log();
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << lines[1];
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[3], SendFailedText + "12029");  // ERROR_INTERNET_CANNOT_CONNECT
  EXPECT_EQ(log().substr(log().size() - 2), "\r\n");
}

TEST_F(HttpGetTest, FailuresAppendEntriesAndKeepWhatTheLogHeld) {
  writeFile(logPath(), "earlier entry\r\n");
  RefusingPort refusing;
  get(refusing.url("/a"));
  get(refusing.url("/b"));
  const std::string text = log();
  ASSERT_EQ(text.rfind("earlier entry\r\n\r\n", 0), 0u) << text;
  const auto lines = crlfLines(text);
  ASSERT_EQ(lines.size(), 9u) << text;
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[4], SendFailedText + "12029");
  EXPECT_EQ(lines[8], SendFailedText + "12029");
}

TEST_F(HttpGetTest, ReadOnlyLogGetsNothingAndChangesNoResult) {
  writeFile(logPath(), "kept\r\n");
  chmod(logPath().c_str(), 0444);
  RefusingPort refusing;
  const std::string url = refusing.url("/a");
  EXPECT_EQ(get(url), "");
  EXPECT_EQ(effectiveUrl_, url);
  EXPECT_EQ(readFile(logPath()), "kept\r\n");
}

TEST_F(HttpGetTest, LogInAFolderThatIsGoneIsSkipped) {
  THTTP http((folder_ / "missing/ErrorLog.txt").string());
  http.Open();
  RefusingPort refusing;
  std::string effectiveUrl, body = "x";
  http.Get(refusing.url("/a"), effectiveUrl, body);
  http.Close();
  EXPECT_EQ(body, "");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(HttpGetTest, UrlWithoutSchemeSeparatorMakesNoRequest) {
  EXPECT_EQ(get("127.0.0.1/update.xml"), "");
  EXPECT_EQ(effectiveUrl_, "unset");
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, NonNumericPortRaisesBeforeAnyRequest) {
  std::string effectiveUrl = "unset", body = "stale";
  EXPECT_THROW(http_.Get("http://127.0.0.1:http/", effectiveUrl, body), EConvertError);
  EXPECT_EQ(body, "");
  EXPECT_EQ(effectiveUrl, "unset");
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, ClosedClientReturnsNothing) {
  http_.Close();
  EXPECT_FALSE(http_.IsOpen());
  EXPECT_EQ(get(server_->replyUrl("x")), "");
  EXPECT_EQ(effectiveUrl_, "unset");
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

TEST_F(HttpGetTest, FollowsTheProxyEnvironment) {
  // 127.0.0.2:1 refuses; only the proxy (the loopback server) can answer.
  const std::string url = "http://127.0.0.2:1/update.xml";
  {
    ScopedEnv proxy("http_proxy", server_->url(""));
    EXPECT_EQ(get(url), "proxied " + url);
    ScopedEnv bypass("no_proxy", "127.0.0.2");
    EXPECT_EQ(get(url), "");
  }
  EXPECT_EQ(crlfLines(log()).back(), SendFailedText + "12029");
}

// ---- HTTPS ----

class HttpsGetTest : public HttpGetTest {
 protected:
  static void SetUpTestSuite() {
    updatetest::clearNetworkEnvironment();
    server_ = std::make_unique<LoopbackServer>(LoopbackServer::Tls::On);
  }
};

TEST_F(HttpsGetTest, TrustedServerAnswersAndRedirectsCrossSchemes) {
  ScopedEnv trust("SSL_CERT_FILE", server_->caFile());
  const std::string secure = server_->httpsUrl("valid", "/reply?body=Secure");
  EXPECT_EQ(get(secure), "Secure");
  EXPECT_EQ(get(server_->url("/redirect?to=" + updatetest::percentEncode(secure))), "Secure");
  EXPECT_EQ(effectiveUrl_, secure);
  const std::string plain = server_->replyUrl("Plain");
  EXPECT_EQ(get(server_->httpsUrl("valid", "/redirect?to=" + updatetest::percentEncode(plain))), "Plain");
  EXPECT_EQ(effectiveUrl_, plain);
  EXPECT_FALSE(std::filesystem::exists(logPath()));
}

struct RefusedCase {
  const char* name;
  const char* server;
  bool trustAuthority;
  DWORD error;  // logged
};

class HttpsRefusalTest : public HttpsGetTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpsRefusalTest, CertificateProblemFailsTheSendStep) {
  const auto& c = GetParam();
  ScopedEnv trust("SSL_CERT_FILE", c.trustAuthority ? std::optional(server_->caFile()) : std::nullopt);
  const std::string secure = server_->httpsUrl(c.server, "/reply?body=Forged");
  EXPECT_EQ(get(secure), "");
  EXPECT_EQ(get(server_->url("/redirect?to=" + updatetest::percentEncode(secure))), "");
  EXPECT_EQ(effectiveUrl_, secure);
  const auto lines = crlfLines(log());
  ASSERT_EQ(lines.size(), 8u) << log();
  EXPECT_EQ(lines[3], SendFailedText + std::to_string(c.error));
  EXPECT_EQ(lines[7], lines[3]);
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsRefusalTest,
                         testing::Values(RefusedCase{"UnknownAuthority", "valid", false, ERROR_INTERNET_INVALID_CA},
                                         RefusedCase{"OtherHost", "wronghost", true, ERROR_INTERNET_SEC_CERT_CN_INVALID},
                                         RefusedCase{"Expired", "expired", true, ERROR_INTERNET_SEC_CERT_DATE_INVALID}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Dates in the log ----

TEST(DateTimeText, MidnightLeavesTheTimeOff) {
  std::tm noon{};
  noon.tm_year = 2024 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 15;
  noon.tm_hour = 12;
  noon.tm_min = 30;
  noon.tm_isdst = -1;
  std::tm midnight = noon;
  midnight.tm_hour = 0;
  midnight.tm_min = 0;
  const std::string date = DateTimeToStr(std::mktime(&midnight));
  const std::string dateAndTime = DateTimeToStr(std::mktime(&noon));
  EXPECT_FALSE(date.empty());
  EXPECT_EQ(dateAndTime.rfind(date + " ", 0), 0u) << dateAndTime;
  EXPECT_GT(dateAndTime.size(), date.size() + 1);
  EXPECT_EQ(FormatLogStamp(std::mktime(&noon)), "2024-03-15 12:30:00");
  EXPECT_EQ(FormatLogStamp(std::mktime(&midnight)), "2024-03-15 00:00:00");
}

}  // namespace
