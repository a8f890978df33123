// serve-assets beside the window: the same answers, read from the web view and over HTTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/serve.hpp"
#include "config/context.hpp"
#include "integration_fixture.hpp"
#include "server.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {
namespace {

// One request over loopback HTTP: method, target and a short body for any method but GET and HEAD.
struct HttpAnswer {
  // Stays 0 when the connection fails or no complete head arrives. No HTTP answer carries that
  // status, so the comparison with the window's status then fails.
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Sends one request on a connection of its own and reads until the server closes it. The head is
// then split into status and headers, and whatever follows the blank line is the body.
HttpAnswer requestOverHttp(std::uint16_t port, const std::string& method,
                           const std::string& target) {
  HttpAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return answer;
  }
  // The body "x=1" is 3 bytes long, which is what Content-Length states, and it is the same body
  // the page's fetch sends for these methods.
  const bool withBody = method != "GET" && method != "HEAD";
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              (withBody ? "Content-Length: 3\r\n" : "") +
                              "Connection: close\r\n\r\n" + (withBody ? "x=1" : "");
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string received;
  char chunk[65536];
  // One recv may return any part of the answer, so the pieces are joined until recv gives 0 (the
  // server closed) or an error. This relies on "Connection: close": on a connection kept open the
  // loop would wait on.
  for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) received.append(chunk, got);
  ::close(fd);
  const std::size_t headEnd = received.find("\r\n\r\n");
  // The status code sits at offset 9, after "HTTP/1.1 ", and takes 3 characters, hence at least
  // 12.
  if (headEnd == std::string::npos || received.size() < 12) return answer;
  answer.status = std::stoi(received.substr(9, 3));
  std::size_t line = received.find("\r\n") + 2;
  // The last header's line end is the first half of the blank line, so `end` equals headEnd there
  // and `line` becomes headEnd + 2, which ends the loop.
  while (line < headEnd) {
    const std::size_t end = received.find("\r\n", line);
    const std::string field = received.substr(line, end - line);
    const std::size_t colon = field.find(':');
    std::string name = field.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  // Not cut to Content-Length: bytes sent after the head of a HEAD answer would show up here.
  answer.body = received.substr(headEnd + 4);
  return answer;
}

// The policy's directives, whose order changes from answer to answer, as a sorted list.
std::vector<std::string> directivesOf(const std::string& policy) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  while (start < policy.size()) {
    std::size_t end = policy.find("; ", start);
    // The last directive has no separator after it. For "a; b" the first round takes "a" and sets
    // start to 3; the second finds none, takes "b" up to 4 and sets start to 6, past the end.
    if (end == std::string::npos) end = policy.size();
    directives.push_back(policy.substr(start, end - start));
    start = end + 2;
  }
  std::sort(directives.begin(), directives.end());
  return directives;
}

// A short fingerprint of a body, computed alike in the page and here (FNV-1a, 32 bits).
std::uint32_t fingerprint(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  // The cast keeps bytes above 0x7f from being sign-extended into the upper bits, and the unsigned
  // product wraps at 32 bits, as Math.imul with >>> 0 does in the page.
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// serve-assets is the window's asset origin for a browser: for every method and address, the same
// status, headers (beyond its HTTP framing) and body as the web view receives.
TEST_F(ShellIntegration, ServeAssetsAnswersAsTheWindowDoes) {
  const assets::AssetService service = assets::embeddedAssets();
  const std::optional<std::string> policy = config::generateContext(service).config.security.csp;
  // The callback holds service and policy by reference and runs on the serving thread, so both
  // must outlive that thread.
  tools::LoopbackServer server(0, [&](std::string_view origin, std::string_view url) {
    return assets::serveAsset(service, {origin, policy, kIpcConnectSources}, url);
  });
  // A thread of its own, because requestOverHttp blocks the test's thread until the server has
  // answered.
  std::thread serving([&] { server.run(); });

  std::string bundle, sheet, font;
  for (const assets::Asset& asset : service.table.entries) {
    if (asset.key.ends_with(".js")) bundle = asset.key;
    if (asset.key.ends_with(".css")) sheet = asset.key;
    if (asset.key.ends_with(".woff2")) font = asset.key;
  }
  // The bundle's first dash is written as %2D in one of the paths, so "/a-b.js" is also asked for
  // as "/a%2Db.js", which tests that both sides treat the escape alike.
  const std::size_t dash = bundle.find('-');
  const std::vector<std::string> paths = {"/",
                                          "/index.html",
                                          "/index.html?theme=dark",
                                          "/no/such/page",
                                          bundle,
                                          bundle + "/",
                                          bundle.substr(0, dash) + "%2D" + bundle.substr(dash + 1),
                                          sheet,
                                          font};
  const std::vector<std::string> methods = {"GET", "HEAD",   "POST", "OPTIONS",
                                            "PUT", "DELETE", "PATCH"};

  runWith([&](gtk::MainWindow& window) {
    // The style sheet as a document: on the asset origin, without a policy that limits fetch.
    ASSERT_TRUE(navigate(window, "mirzu://localhost" + sheet));
    std::string cases = "[";
    for (const auto& method : methods)
      for (const auto& path : paths) cases += "[" + jsString(method) + "," + jsString(path) + "],";
    // Turns the trailing comma into the closing bracket of the array of [method, path] pairs.
    cases.back() = ']';
    // Yields one line per case, in the order of `cases`: status, headers, body length,
    // fingerprint. JSON.stringify escapes line breaks inside values, so splitting at newlines is
    // exact.
    const std::string seen =
        runInPage(window.webView(),
                  "const out = [];"
                  "for (const [method, path] of " +
                      cases +
                      ") {"
                      " const body = method === 'GET' || method === 'HEAD' ? undefined : 'x=1';"
                      " const r = await fetch(path, {method, body, cache: 'no-store'});"
                      " const bytes = new Uint8Array(await r.arrayBuffer());"
                      " let hash = 2166136261;"
                      " for (const b of bytes) hash = Math.imul(hash ^ b, 16777619) >>> 0;"
                      " out.push(JSON.stringify([r.status, [...r.headers].map((h) => h.join(': ')),"
                      " bytes.length, hash]));"
                      "} return out.join('\\n');");
    std::istringstream lines(seen);
    // Must nest as the loops that built `cases` do, since lines are matched to cases by position
    // alone.
    for (const auto& method : methods) {
      for (const auto& path : paths) {
        SCOPED_TRACE(testing::Message() << method << " " << path);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << seen;
        HttpAnswer answer = requestOverHttp(server.port(), method, path);
        // Framing, which only HTTP needs. The web view's answer to HEAD carries the whole body;
        // HTTP's carries its length alone.
        const std::string length = answer.headers["content-length"];
        answer.headers.erase("content-length");
        answer.headers.erase("connection");
        // The two origins differ by design. Once the HTTP one is confirmed, it is replaced by the
        // window's so that the header maps can be compared whole.
        ASSERT_EQ(answer.headers["access-control-allow-origin"], server.origin());
        answer.headers["access-control-allow-origin"] = "mirzu://localhost";
        // Asked with contains, because operator[] would add an empty entry to an answer without a
        // policy and make the maps differ.
        if (answer.headers.contains("content-security-policy")) {
          std::string sorted;
          for (const auto& d : directivesOf(answer.headers["content-security-policy"]))
            sorted += d + "|";
          answer.headers["content-security-policy"] = sorted;
        }
        // The window's answer, as the page read it.
        const auto window = nlohmann::json::parse(line, nullptr, false);
        // Parsing without exceptions gives a discarded value for bad input, which is no array, so
        // the failure shows the line.
        ASSERT_TRUE(window.is_array()) << line;
        std::map<std::string, std::string> windowHeaders;
        for (const auto& header : window[1]) {
          const std::string text = header.get<std::string>();
          // Splits at the first ": " only; a value holding another one stays whole.
          const std::size_t colon = text.find(": ");
          std::string value = text.substr(colon + 2);
          if (text.starts_with("content-security-policy")) {
            std::string sorted;
            for (const auto& d : directivesOf(value)) sorted += d + "|";
            value = sorted;
          }
          windowHeaders[text.substr(0, colon)] = value;
        }
        EXPECT_EQ(answer.status, window[0].get<int>());
        // Fails as well for a header that only one side sends.
        EXPECT_EQ(answer.headers, windowHeaders);
        EXPECT_EQ(length, std::to_string(window[2].get<std::size_t>()));
        if (method == "HEAD") {
          EXPECT_EQ(answer.body, "");
        } else {
          // Equal fingerprints count together with the equal lengths checked above.
          EXPECT_EQ(fingerprint(answer.body), window[3].get<std::uint32_t>());
        }
      }
    }
  });
  // A failed ASSERT inside the lambda returns from the lambda only, so these two lines still run.
  // The join has to come before the end of the test: destroying a joinable std::thread ends the
  // program.
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace mirzu::shell
