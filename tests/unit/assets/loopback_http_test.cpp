// The development server: request parsing, and a live server on a free loopback port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>
#include <variant>

#include "assets/serve.hpp"
#include "http.hpp"
#include "server.hpp"

namespace mirzu::tools {
namespace {

// One input for parseRequestHead and its expected outcome. A status of 0 expects a RequestHead and
// compares keepAlive; another status expects a RequestError carrying that number, and keepAlive is
// then not looked at.
struct HeadCase {
  const char* name;
  std::string_view head;
  int status;  // 0: parsed
  bool keepAlive = true;
};

// Without a Connection field, HTTP/1.1 keeps the connection and HTTP/1.0 closes it. The field
// overrides both, also when close is one item of a list. A well-formed but unsupported version
// gives 505, while a word that is no HTTP version gives 400.
const HeadCase kHeadCases[] = {
    {"plain GET", "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 0, true},
    {"bare LF lines", "GET / HTTP/1.1\nHost: x\n\n", 0, true},
    {"leading empty line", "\r\nGET / HTTP/1.1\r\n\r\n", 0, true},
    {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", 0, false},
    {"HTTP/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, true},
    {"close asked", "GET / HTTP/1.1\r\nConnection: foo, close\r\n\r\n", 0, false},
    {"garbage", "garbage\r\n\r\n", 400},
    {"empty", "\r\n\r\n", 400},
    {"two words", "GET /\r\n\r\n", 400},
    {"space in target", "GET /a b HTTP/1.1\r\n\r\n", 400},
    {"control byte in target", "GET /a\x01 HTTP/1.1\r\n\r\n", 400},
    {"bad method token", "G(T / HTTP/1.1\r\n\r\n", 400},
    {"unknown version", "GET / HTTP/2.0\r\n\r\n", 505},
    {"not a version", "GET / HTTX/1.1\r\n\r\n", 400},
    {"field without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
    {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
    {"folded field", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
    {"bad length", "GET / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
};

TEST(RequestHead, ParsesOrRefusesWithTheRightStatus) {
  for (const HeadCase& c : kHeadCases) {
    // The rows share one set of assertions, so this trace tells which one failed. A failed ASSERT
    // ends the test and leaves the later rows unrun.
    SCOPED_TRACE(c.name);
    const auto parsed = parseRequestHead(c.head);
    if (c.status == 0) {
      // Asserted before std::get, which throws when the variant holds the other alternative.
      ASSERT_TRUE(std::holds_alternative<RequestHead>(parsed));
      EXPECT_EQ(std::get<RequestHead>(parsed).keepAlive, c.keepAlive);
    } else {
      ASSERT_TRUE(std::holds_alternative<RequestError>(parsed));
      EXPECT_EQ(std::get<RequestError>(parsed).status, c.status);
    }
  }
}

TEST(RequestHead, FindsTheEndOfTheHead) {
  // The result is the offset just past the empty line, where the body starts: 14 characters and
  // CRLF make 16, "A: b" and CRLF make 22, and the empty line makes 24. With bare LF it is 14 + 1
  // + 1 = 16.
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nA: b\r\n\r\nrest"), 24u);
  EXPECT_EQ(headEnd("GET / HTTP/1.1\n\nrest"), 16u);
  // The last field line is ended, but no empty line follows, so the head is still incomplete.
  EXPECT_EQ(headEnd("GET / HTTP/1.1\r\nA: b\r\n"), std::nullopt);
}

// A connected client socket with helpers to talk raw HTTP.
class Client {
 public:
  // Fatal gtest assertions cannot be used in a constructor, so the outcome of connect is kept for
  // connected() and the test asserts on it.
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Five seconds without data make recv return -1. A server that never answers then yields an
    // empty answer and a failed expectation instead of a hung test.
    timeval timeout{5, 0};
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  bool connected() const { return connected_; }
  void send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the whole test program. A failed ASSERT here leaves only this method, and the
    // calling test goes on.
    ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Reads one answer: its head, then Content-Length bytes of body.
  std::pair<std::string, std::string> answer() {
    // The optional lives within one turn of the loop: clang-tidy 16's optional-access analysis,
    // given one carried across the turns, at times does not finish.
    std::size_t end = 0;
    while (true) {
      // The buffer is searched before the socket is read, because an earlier call may already have
      // received this answer along with its own. Reading first would then wait for bytes that
      // never come.
      if (const std::optional<std::size_t> found = headEnd(buffer_)) {
        end = *found;
        break;
      }
      // A close, an error or a timeout gives two empty strings, which the callers' checks on the
      // head then reject.
      if (!readMore()) return {};
    }
    std::string head = buffer_.substr(0, end);
    const std::size_t at = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoul stops at the CR after the digits. A head
    // without the field counts as having no body. The search is case-sensitive.
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    // The answer to a HEAD request states a length but carries no body. Waiting for those bytes
    // would run into the receive timeout.
    const bool isHead = lastWasHead_;
    buffer_.erase(0, end);
    const std::size_t bodyLength = isHead ? 0 : length;
    while (buffer_.size() < bodyLength) {
      if (!readMore()) return {};
    }
    std::string body = buffer_.substr(0, bodyLength);
    // Just this answer's bytes are removed; what follows is the start of the next pipelined
    // answer.
    buffer_.erase(0, bodyLength);
    return {head, body};
  }
  // Call it before answer(). The setting stays for later answers until it is changed again.
  void expectHeadOnly(bool isHead) { lastWasHead_ = isHead; }

  // True when the server has closed the connection (after any unread bytes).
  bool closedByServer() {
    char c;
    // Exactly 0 means an orderly close by the peer. A timeout or a reset gives -1 and counts as
    // not closed, and so does a byte that arrives. Bytes already in buffer_ are not considered.
    return ::recv(fd_.get(), &c, 1, 0) == 0;
  }

 private:
  // One recv may bring part of an answer or several answers, so the bytes are appended and
  // answer() does the splitting. False covers close, error and timeout alike.
  bool readMore() {
    char chunk[65536];
    const ssize_t got = ::recv(fd_.get(), chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  UniqueFd fd_;
  bool connected_ = false;
  bool lastWasHead_ = false;
  std::string buffer_;
};

// Runs the server on its own thread for the length of one test. The handler echoes the URL it was
// given, so a body shows which request it answers.
class LiveServer : public ::testing::Test {
 protected:
  LiveServer()
      : server_(0,
                [](std::string_view origin, std::string_view url) {
                  assets::HttpResponse response;
                  response.headers = {{"Access-Control-Allow-Origin", std::string(origin)},
                                      {"Content-Type", "text/plain"}};
                  response.body.assign(url.begin(), url.end());  // echo the address it was given
                  return response;
                }),
        loop_([this] { server_.run(); }) {}
  ~LiveServer() override {
    // The order matters: join waits for run() to return, and stop() is what ends it. The thread
    // must be joined before its destructor runs, or the program terminates.
    server_.stop();
    loop_.join();
  }

  LoopbackServer server_;
  // Declared after server_ because the thread starts using server_ as soon as it is constructed.
  std::thread loop_;
};

TEST_F(LiveServer, AnswersSeveralRequestsOnOneConnectionInOrder) {
  Client client(server_.port());
  ASSERT_TRUE(client.connected());
  // Two pipelined requests, then a HEAD.
  client.send("GET /a.js HTTP/1.1\r\nHost: h\r\n\r\nGET /b?q=1 HTTP/1.1\r\nHost: h\r\n\r\n");
  // Both requests went out in one send, so the order of the echoed paths shows that the answers
  // keep the order of the requests.
  auto [head1, body1] = client.answer();
  EXPECT_TRUE(head1.starts_with("HTTP/1.1 200 OK\r\n"));
  // The searched text spans the handler's two headers and the start of Content-Length, so it also
  // fixes their order and the lack of anything between them.
  EXPECT_NE(head1.find("Access-Control-Allow-Origin: " + server_.origin() +
                       "\r\nContent-Type: "
                       "text/plain\r\nContent-Length: "),
            std::string::npos);
  EXPECT_NE(head1.find("Connection: keep-alive\r\n"), std::string::npos);
  EXPECT_EQ(body1, server_.origin() + "/a.js");
  EXPECT_EQ(client.answer().second, server_.origin() + "/b?q=1");

  client.expectHeadOnly(true);
  client.send("HEAD /c HTTP/1.1\r\n\r\n");
  auto [head3, body3] = client.answer();
  // The length is that of the body a GET would get: the origin plus the 2 characters of "/c". An
  // origin of 22 characters gives 24.
  EXPECT_NE(head3.find("Content-Length: " + std::to_string(server_.origin().size() + 2)),
            std::string::npos);
  EXPECT_TRUE(body3.empty());
}

// The sv suffix keeps the bytes after the NUL in the first input, which a conversion from a plain
// C string would cut off.
TEST_F(LiveServer, RefusesGarbageAndClosesTheConnection) {
  using namespace std::string_view_literals;
  // A TLS hello, a foreign protocol, a broken field.
  for (std::string_view garbage : {"\x16\x03\x01\x02\x00\r\n\r\n"sv, "GET / SPDY/3\r\n\r\n"sv,
                                   "GET / HTTP/1.1\r\nbroken header\r\n\r\n"sv}) {
    // A new client for each input, since the server closes the connection after refusing one.
    Client client(server_.port());
    client.send(garbage);
    EXPECT_TRUE(client.answer().first.starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_TRUE(client.closedByServer());
  }
}

TEST_F(LiveServer, RefusesAnOversizedHead) {
  Client client(server_.port());
  // No empty line is ever sent, so the refusal has to come from the size alone, while the head is
  // still unfinished.
  client.send("GET / HTTP/1.1\r\nX: " + std::string(kMaxHeadSize + 10, 'a'));
  EXPECT_TRUE(client.answer().first.starts_with("HTTP/1.1 431 "));
}

TEST_F(LiveServer, AnswersEveryMethodAlikeAndHonoursClose) {
  Client client(server_.port());
  // Bodies are read past, so the connection goes on after each.
  client.send("POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  client.send("OPTIONS /o HTTP/1.1\r\n\r\n");
  // The three body bytes go out in a send of their own, so the server may have to wait for them
  // after it has parsed the head. Were they left unread, "abc" would be taken for the start of the
  // next request.
  client.send("PROPFIND /f HTTP/1.1\r\nContent-Length: 3\r\n\r\n");
  client.send("abc");
  for (const char* path : {"/p", "/o", "/f"}) {
    auto [head, body] = client.answer();
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_NE(head.find("Connection: keep-alive\r\n"), std::string::npos) << head;
    EXPECT_EQ(body, server_.origin() + path);
  }
  client.send("GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  auto [head, body] = client.answer();
  EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(client.closedByServer());
}

TEST_F(LiveServer, ABodyOfUnknownLengthEndsTheConnectionAfterTheAnswer) {
  Client client(server_.port());
  // The request is still answered, but the connection is not kept for another one, and the
  // answer's Connection field says so.
  client.send("PUT /u HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
  auto [head, body] = client.answer();
  EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos) << head;
  EXPECT_EQ(body, server_.origin() + "/u");
  EXPECT_TRUE(client.closedByServer());
}

TEST_F(LiveServer, ServesManyConnectionsAtOnce) {
  // Idle connections must not hold up the others.
  constexpr int kIdle = 8;
  constexpr int kAsking = 16;
  std::vector<std::unique_ptr<Client>> idle;
  idle.reserve(kIdle);
  // These clients send nothing and stay connected until the test ends, so the sixteen askers are
  // served beside eight silent connections.
  for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<Client>(server_.port()));
  std::vector<std::future<std::string>> answers;
  answers.reserve(kAsking);
  for (int i = 0; i < kAsking; ++i) {
    // launch::async gives each client its own thread. The default policy may put off the work
    // until get(), which would run the requests one after another.
    answers.push_back(std::async(std::launch::async, [this, i] {
      Client client(server_.port());
      client.send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
      return client.answer().second;
    }));
  }
  for (int i = 0; i < kAsking; ++i)
    EXPECT_EQ(answers[i].get(), server_.origin() + "/" + std::to_string(i));
}

// build/serve-assets as a child process, listening on a port of its own choosing.
class ServeAssetsProcess {
 public:
  // Spawns the tool with its stdout on a pipe and blocks until the first line has arrived or the
  // pipe ends. After a failure pid_ is 0 and the line is empty.
  ServeAssetsProcess() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv takes pointers to non-const char, hence writable arrays rather than literals.
    char port[] = "--port";
    char zero[] = "0";
    char program[] = MIRZU_SERVE_ASSETS;
    char* argv[] = {program, port, zero, nullptr};
    // pid_ is put back to 0 because its content is unspecified after a failed spawn, and 0 keeps
    // the destructor from calling stop(). A kill with pid 0 would signal the test's own process
    // group.
    if (posix_spawn(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now, so a child that exits without printing ends the
    // loop instead of blocking it. Reading single bytes stops exactly at the newline, which is not
    // stored.
    char c;
    while (pid_ != 0 && ::read(out[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
    ::close(out[0]);
  }
  ~ServeAssetsProcess() {
    if (pid_ != 0) stop();
  }
  ServeAssetsProcess(const ServeAssetsProcess&) = delete;
  ServeAssetsProcess& operator=(const ServeAssetsProcess&) = delete;

  const std::string& firstLine() const { return firstLine_; }
  // Drops the final slash, giving the form in which the server states its origin.
  std::string origin() const { return firstLine_.substr(0, firstLine_.size() - 1); }
  std::uint16_t port() const {
    return firstLine_.size() > 17 ? static_cast<std::uint16_t>(std::stoi(firstLine_.substr(17)))
                                  : 0;
  }

  // SIGTERM, then the wait status.
  int stop() {
    int status = 0;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status, 0);
    // Marks the child as already waited for, so the destructor does not signal a process id that
    // may since belong to another process.
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  std::string firstLine_;
};

TEST(ServeAssetsTool, PrintsItsAddressServesTheDocumentAndStopsOnSigterm) {
  ServeAssetsProcess tool;
  const std::string& line = tool.firstLine();
  ASSERT_TRUE(line.starts_with("http://127.0.0.1:")) << line;
  ASSERT_TRUE(line.ends_with("/"));
  EXPECT_NE(tool.port(), 0);

  Client client(tool.port());
  ASSERT_TRUE(client.connected());
  client.send("GET /nowhere HTTP/1.1\r\nHost: h\r\n\r\n");
  auto [head, body] = client.answer();
  // A path that names no asset gets the HTML document with status 200, not a 404.
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: " + tool.origin() +
                               "\r\nContent-Type: text/html\r\n"))
      << head;
  EXPECT_NE(body.find("<div id=\"root\">"), std::string::npos);

  // With a connection still open, SIGTERM ends it cleanly.
  const int status = tool.stop();
  // True when the tool ended by exiting itself; death from an unhandled SIGTERM would make this
  // false.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

std::string headerOf(const std::string& head, std::string_view name) {
  // The leading CRLF ties the name to the start of a line, so "Type" does not match inside
  // "Content-Type". Case must match, and a missing header gives the same empty string as an empty
  // one.
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = head.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return head.substr(from, head.find("\r\n", from) - from);
}

// Looks the name up in the build output rather than fixing it in the test. Directory order is
// unspecified, so with several matches any of them may be returned; with none the result is empty.
std::string firstAssetEndingIn(std::string_view suffix) {
  for (const auto& entry : std::filesystem::directory_iterator(MIRZU_DIST_DIR "/assets")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(suffix) && name.starts_with("index-")) return "/assets/" + name;
  }
  return {};
}

// What a browser gets from the real tool over the real table for the addresses that matter.
TEST(ServeAssetsTool, AnswersTheAddressesThatMatterFromTheEmbeddedTable) {
  ServeAssetsProcess tool;
  ASSERT_NE(tool.port(), 0) << tool.firstLine();
  const std::string bundle = firstAssetEndingIn(".js");
  ASSERT_FALSE(bundle.empty());
  // The first dash is the one after "index", as "/assets/" has none: "/assets/index-abc.js"
  // becomes "/assets/index%2Dabc.js".
  const std::size_t dash = bundle.find('-');
  const std::string bundleWithEscapedDash =
      bundle.substr(0, dash) + "%2D" + bundle.substr(dash + 1);
  std::string backslashed = bundle;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // The first slash is restored so that the target still begins with one, as in
  // "/assets\index-abc.js".
  backslashed[0] = '/';

  struct Case {
    std::string target;
    std::string_view contentType;
    bool isDocument;
  };
  const Case cases[] = {
      {"/", "text/html", true},
      {"/index.html", "text/html", true},
      {"/index.html?theme=dark#inbox", "text/html", true},
      {"/no/such/page", "text/html", true},
      {bundle, "text/javascript", false},
      {bundle + "/", "text/javascript", false},
      {bundleWithEscapedDash, "text/javascript", false},
      {backslashed, "text/javascript", false},
      {firstAssetEndingIn(".css"), "text/css", false},
      {"/assets/inter-latin-wght-normal-Dx4kXJAl.woff2", "application/font-woff", false},
  };
  Client client(tool.port());
  ASSERT_TRUE(client.connected());
  for (const Case& c : cases) {
    client.send("GET " + c.target + " HTTP/1.1\r\nHost: h\r\n\r\n");
    const auto [head, body] = client.answer();
    SCOPED_TRACE(c.target);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    EXPECT_EQ(headerOf(head, "Access-Control-Allow-Origin"), tool.origin());
    EXPECT_EQ(headerOf(head, "Content-Type"), c.contentType);
    const std::string policy = headerOf(head, "Content-Security-Policy");
    // The policy header must be present for documents and absent for other assets.
    EXPECT_EQ(policy.empty(), !c.isDocument) << policy;
    if (!c.isDocument) continue;
    // The configured directives stay as they are; script-src gains 'self' and the two hashes.
    EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
    const std::size_t scripts = policy.find("script-src ");
    ASSERT_NE(scripts, std::string::npos);
    // If script-src is the last directive, find gives npos and the count still reaches past the
    // end, so substr takes the rest.
    const std::string scriptSrc = policy.substr(scripts, policy.find(';', scripts) - scripts);
    // A SHA-256 digest is 32 bytes, which base64 writes as 43 characters and one "=". regex_match
    // covers the whole directive, so a third source or a missing hash fails.
    EXPECT_TRUE(
        std::regex_match(scriptSrc, std::regex("script-src 'self' 'sha256-[A-Za-z0-9+/]{43}=' "
                                               "'sha256-[A-Za-z0-9+/]{43}='")))
        << scriptSrc;
    EXPECT_NE(body.find("<div id=\"root\"></div>"), std::string::npos);
  }
}

}  // namespace
}  // namespace mirzu::tools
