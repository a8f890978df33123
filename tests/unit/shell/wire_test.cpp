#include "shell/wire.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

// An address below this platform's IPC origin.
std::string ipc(std::string_view rest) {
  return std::string(kIpcOrigin) + std::string(rest);
}

TEST(CommandFromIpcUrl, ReadsTheEncodedCommand) {
  struct Case {
    std::string url;
    std::optional<std::string> command;
  };
  // "%7C" decodes to "|", so the encoded and the plain form both give a window command. The query
  // and fragment are cut off, as "/greet?x=1#f" shows. An empty path, a foreign origin or a broken
  // escape such as "%zz" gives no command.
  const Case cases[] = {
      {ipc("/window%7Cminimize"), "window|minimize"},
      {ipc("/window|close"), "window|close"},
      {ipc("/greet?x=1#f"), "greet"},
      {ipc("/"), std::nullopt},
      {ipc(""), std::nullopt},
      {"ipc://elsewhere/window%7Cminimize", std::nullopt},
      {"mirzu://localhost/window%7Cminimize", std::nullopt},
      {ipc("/bad%zz"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(commandFromIpcUrl(c.url), c.command) << c.url;
}

TEST(ParseChannelMessage, ReadsCommandKeyAndArguments) {
  auto call = parseChannelMessage(R"({"cmd":"window|minimize","key":"k","args":{"label":"main"}})");
  if (!call) FAIL() << "the message is not read";
  EXPECT_EQ(call->command, "window|minimize");
  EXPECT_EQ(call->key, "k");
  EXPECT_EQ(call->args, R"({"label":"main"})");

  EXPECT_EQ(call->senderDocument, std::nullopt);

  auto keyless = parseChannelMessage(R"({"cmd":"window|close","document":"mirzu://localhost/"})");
  if (!keyless) FAIL() << "the message without a key is not read";
  EXPECT_EQ(keyless->key, std::nullopt);
  EXPECT_EQ(keyless->senderDocument, "mirzu://localhost/");
  EXPECT_EQ(keyless->args, "");

  // The arguments go on as JSON text that reads back to the same value.
  auto nested = parseChannelMessage(R"({"cmd":"c","args":{"label":"a","x":[1,{"y":null}]}})");
  if (!nested) FAIL() << "the message with nested arguments is not read";
  EXPECT_EQ(nested->args, R"({"label":"a","x":[1,{"y":null}]})");

  // The bridge's request id, when it is one; text that is none is no id at all.
  auto withId = parseChannelMessage(R"({"cmd":"c","request":"k2.x9-3"})");
  if (!withId) FAIL() << "the message with a request id is not read";
  EXPECT_EQ(withId->requestId, "k2.x9-3");
  EXPECT_EQ(call->requestId, std::nullopt);
  auto notAnId = parseChannelMessage(R"({"cmd":"c","request":"a b"})");
  if (!notAnId) FAIL() << "the message with a malformed request id is not read";
  EXPECT_EQ(notAnId->requestId, std::nullopt);
}

TEST(ParseChannelMessage, RefusesUnreadableMessages) {
  // The command must be a non-empty string, and the optional fields must be strings when present:
  // a null document is refused although a missing one is fine.
  for (const char* text : {"null", "\"window|close\"", R"({"key":"k"})", R"({"cmd":""})",
                           R"({"cmd":3})", R"({"cmd":"x","key":7})",
                           R"({"cmd":"x","document":null})", R"({"cmd":"x","request":1})", "{"})
    EXPECT_FALSE(parseChannelMessage(text)) << text;
}

TEST(ReadArguments, LabelOrNothing) {
  struct Case {
    const char* json;
    bool ok;
    std::optional<std::string> label;
  };
  // `ok` tells arguments without a label from arguments that cannot be read. Blank text, null and
  // an object without a label are all fine and name no window. With a repeated label the last one
  // wins, and a lone surrogate is read as U+FFFD, the bytes EF BF BD. A label that is not a string
  // spoils the whole.
  const Case cases[] = {
      {"", true, std::nullopt},
      {"  ", true, std::nullopt},
      {"null", true, std::nullopt},
      {" null ", true, std::nullopt},
      {"{}", true, std::nullopt},
      {R"({"label":"main"})", true, "main"},
      {R"({"other":[1,2],"label":"main"})", true, "main"},
      {R"({"label":"other","label":"main"})", true, "main"},
      // JSON.stringify escapes a lone surrogate; JSON.parse takes it, and so does the shell.
      {R"({"label":"main","note":"\ud800"})", true, "main"},
      {R"({"label":"\ud83d"})", true, "\xEF\xBF\xBD"},
      {R"({"label":3})", false, std::nullopt},
      {"[1]", false, std::nullopt},
      {"nul", false, std::nullopt},
      {"\"main\"", false, std::nullopt},
      {"{\"label\":\"main\"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto args = readArguments(c.json);
    ASSERT_EQ(args.has_value(), c.ok) << c.json;
    if (args) {
      EXPECT_EQ(args->label, c.label) << c.json;
    }
  }
}

// A success still has a body, the JSON text null, so that a reader expecting JSON can parse it.
TEST(WireAnswers, SuccessIsJsonNullErrorsAreText) {
  const WireAnswer ok = successAnswer();
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.contentType, "application/json");
  EXPECT_EQ(ok.body, "null");
  const WireAnswer refused = errorAnswer(403, "Command x not allowed by ACL");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.contentType, "text/plain");
  EXPECT_EQ(refused.body, "Command x not allowed by ACL");
}

}  // namespace
}  // namespace mirzu::shell
