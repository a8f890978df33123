#include "url/url.hpp"

#include <gtest/gtest.h>

namespace mirzu::url {
namespace {

TEST(ParseUrl, ReadsAbsoluteAddresses) {
  struct Case {
    std::string_view text;
    std::string_view scheme, host;
    std::optional<std::uint16_t> port;
    std::string_view path, query, fragment, serialised;
  };
  const Case cases[] = {
      {"http://localhost:1420/", "http", "localhost", 1420, "/", "", "", "http://localhost:1420/"},
      {"HTTP://LocalHost:1420", "http", "localhost", 1420, "/", "", "", "http://localhost:1420/"},
      {"http://localhost:80/a", "http", "localhost", std::nullopt, "/a", "", "",
       "http://localhost/a"},
      {"https://example.com:443/a/b?x=1&y#top", "https", "example.com", std::nullopt, "/a/b",
       "x=1&y", "top", "https://example.com/a/b?x=1&y#top"},
      {"mirzu://localhost/index.html", "mirzu", "localhost", std::nullopt, "/index.html", "", "",
       "mirzu://localhost/index.html"},
      {"mirzu://localhost", "mirzu", "localhost", std::nullopt, "", "", "", "mirzu://localhost"},
      {"ipc://localhost/window%7Cclose", "ipc", "localhost", std::nullopt, "/window%7Cclose", "",
       "", "ipc://localhost/window%7Cclose"},
      {"http://[::1]:1420/", "http", "[::1]", 1420, "/", "", "", "http://[::1]:1420/"},
      {"http://127.0.0.1:/", "http", "127.0.0.1", std::nullopt, "/", "", "", "http://127.0.0.1/"},
      {"about:blank", "about", "", std::nullopt, "blank", "", "", "about:blank"},
      {"file:///tmp/x", "file", "", std::nullopt, "/tmp/x", "", "", "file:///tmp/x"},
      {"a:/b#x?y", "a", "", std::nullopt, "/b", "", "x?y", "a:/b#x?y"},
      // A scheme and a path, by the generic syntax: a host name without "//" is no host.
      {"localhost:1420", "localhost", "", std::nullopt, "1420", "", "", "localhost:1420"},
  };
  for (const Case& c : cases) {
    const std::optional<Url> url = parseUrl(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->query, c.query) << c.text;
    EXPECT_EQ(url->fragment, c.fragment) << c.text;
    EXPECT_EQ(url->text, c.serialised) << c.text;
  }
}

TEST(ParseUrl, RefusesWhatIsNotAnAbsoluteAddress) {
  for (std::string_view text : {"",
                                "/index.html",
                                "index.html",
                                "://x",
                                "1http://x/",
                                "ht tp://x/",
                                "http:",
                                "http:/x",
                                "http://",
                                "http://:1420/",
                                "http://localhost:65536/",
                                "http://localhost:14a0/",
                                "http://localhost:-1/",
                                "http://user@localhost/",
                                "http://user:pass@localhost/",
                                "http://local host/",
                                "http://localhost/a b",
                                "http://localhost/%zz",
                                "http://localhost/%4",
                                "http://[::1/",
                                "http://[zz]/",
                                "http://localhost\n/",
                                "http://a\\b/"}) {
    EXPECT_FALSE(parseUrl(text)) << text;
  }
}

TEST(OriginOf, ComparesSchemeHostAndEffectivePort) {
  EXPECT_EQ(originOf("http://localhost/"), originOf("http://localhost:80/x"));
  EXPECT_EQ(originOf("mirzu://localhost/a"), originOf("MIRZU://LOCALHOST"));
  EXPECT_NE(originOf("http://localhost/"), originOf("https://localhost/"));
  EXPECT_NE(originOf("http://localhost:1420/"), originOf("http://localhost/"));
  EXPECT_NE(originOf("mirzu://localhost/"), originOf("mirzu://localhost.evil.com/"));
  EXPECT_NE(originOf("mirzu://localhost:1/"), originOf("mirzu://localhost/"));
  // Hostless and unreadable addresses have no origin to share.
  EXPECT_FALSE(originOf("about:blank"));
  EXPECT_FALSE(originOf("file:///tmp/x"));
  EXPECT_FALSE(originOf("mirzu://localhost@evil/"));
  EXPECT_FALSE(originOf(""));
}

TEST(OriginText, WrittenAsTheWebViewWritesIt) {
  struct Case {
    const char* url;
    const char* text;
  };
  const Case cases[] = {
      {"mirzu://localhost/index.html", "mirzu://localhost"},
      {"MIRZU://LocalHost/x?y#z", "mirzu://localhost"},
      {"http://127.0.0.1:8080/page", "http://127.0.0.1:8080"},
      {"http://localhost:80/", "http://localhost"},
      {"https://example.com:443?q", "https://example.com"},
      {"ipc://localhost:7/a", "ipc://localhost:7"},
  };
  for (const auto& c : cases) {
    const std::optional<Origin> origin = originOf(c.url);
    ASSERT_TRUE(origin) << c.url;
    EXPECT_EQ(originText(*origin), c.text) << c.url;
    EXPECT_EQ(originTextOf(c.url), c.text) << c.url;
  }
  // An opaque origin is written "null".
  for (const char* url : {"about:blank", "data:text/html,x", "", "http://user@host/"})
    EXPECT_EQ(originTextOf(url), "null") << url;
}

}  // namespace
}  // namespace mirzu::url
