/*
 * Sends page requests through the intake and checks how each one ends: dropped with a diagnostic
 * line, admitted with its body, or admitted with the body marked too large. Every send builds a
 * new request and sink, but their results gather in the fixture's logs, so counts and indexes run
 * on over the sends of one test. The fixture's tests run once for each route; the last test covers
 * how a request head is made from method and address.
 */
#include "shell/admission.hpp"

#include <gtest/gtest.h>

#include "fake_engine.hpp"
#include "shell/address.hpp"

namespace mirzu::shell {
namespace {

using testing::EngineLog;
using testing::FakeIncoming;
using testing::ReplyLog;

constexpr const char* kKey = "0123456789abcdefghij";

// The core's intake against a fake engine: what reaches the verdict, and what the engine was asked.
class AdmissionTest : public ::testing::TestWithParam<PageRoute> {
 protected:
  std::string document_ = std::string(kAssetOrigin) + "/index.html";

  // Puts one request through the intake. A std::nullopt key or command stands for one the request
  // lacks; `failReads` and `knownSize` set how the fake engine presents the body. The tests look
  // at the logs as soon as this returns, so the fake has to finish its reads within the call.
  void send(std::optional<std::string> key, std::string body, bool failReads = false,
            std::optional<std::size_t> knownSize = std::nullopt,
            std::optional<std::string> command = "window|minimize") {
    auto request = std::make_unique<FakeIncoming>(replies_, engine_, std::move(body), document_);
    request->failReads = failReads;
    request->knownSize = knownSize;
    auto sink = std::make_shared<AdmissionSink>();
    sink->admitted = [this](WireCall call, const std::string& document, const std::string& sender,
                            std::unique_ptr<PageReply> reply) {
      admitted_.push_back(std::move(call));
      documents_.push_back(document + " " + sender);
      reply->answer(successAnswer());
    };
    sink->diagnostic = [this](std::string_view line) { diagnostics_.emplace_back(line); };
    // The head always carries the "not a POST" reason, which matters only when the command is
    // missing.
    admitPageRequest(
        kKey, GetParam(),
        RequestHead{std::move(command), std::move(key), {}, document_, "it is not a POST"},
        std::move(request), sink);
  }

  ReplyLog replies_;
  EngineLog engine_;
  std::vector<WireCall> admitted_;
  std::vector<std::string> documents_;
  std::vector<std::string> diagnostics_;
};

TEST_P(AdmissionTest, AMissingOrWrongKeyIsDroppedBeforeAnyOfTheBodyIsRead) {
  send(std::nullopt, "null");
  // The wrong key has the right length, so a comparison of lengths alone would let it through.
  send("ABCDEFGHIJ0123456789", std::string(1 << 20, 'x'));
  EXPECT_EQ(engine_.reads, 0);
  EXPECT_TRUE(admitted_.empty());
  EXPECT_EQ(replies_.abandoned, 2);
  ASSERT_EQ(diagnostics_.size(), 2u);
  // The expected key must not leak into a diagnostic line.
  for (const auto& line : diagnostics_) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST_P(AdmissionTest, TheBodyIsReadInPiecesUpToTheLimitAndNoFurther) {
  const std::string exact(kMaxRequestBody, 'a');
  send(kKey, exact);
  ASSERT_EQ(admitted_.size(), 1u);
  EXPECT_FALSE(admitted_[0].bodyTooLarge);
  EXPECT_EQ(admitted_[0].args, exact);

  // Clears the first body's count, so that `bytesRead` below is the second body's alone;
  // `admitted_` is kept and grows to two.
  engine_ = {};
  send(kKey, std::string(64 << 20, 'b'));
  ASSERT_EQ(admitted_.size(), 2u);
  EXPECT_TRUE(admitted_[1].bodyTooLarge);
  EXPECT_TRUE(admitted_[1].args.empty());
  // One byte past the limit is enough to tell a body that is too large from one that just fits;
  // the rest of the 64 MiB stays unread.
  EXPECT_EQ(engine_.bytesRead, kMaxRequestBody + 1);
}

TEST_P(AdmissionTest, ABodyKnownToBeTooLargeIsNeverRead) {
  // The body is really empty: the size stated beforehand decides alone, with no read to confirm
  // it.
  send(kKey, "", false, kMaxRequestBody + 1);
  ASSERT_EQ(admitted_.size(), 1u);
  EXPECT_TRUE(admitted_[0].bodyTooLarge);
  EXPECT_EQ(engine_.reads, 0);
  // A known size within the limit is read as usual.
  send(kKey, "null", false, 4);
  ASSERT_EQ(admitted_.size(), 2u);
  EXPECT_EQ(admitted_[1].args, "null");
}

TEST_P(AdmissionTest, AnUnreadableBodyOrHeadIsDroppedWithALine) {
  // Both requests have the right key, so the first is dropped for its failing read and the second
  // for its missing command, each with its own reason in the line.
  send(kKey, "null", true);
  send(kKey, "null", false, std::nullopt, std::nullopt);
  EXPECT_TRUE(admitted_.empty());
  EXPECT_EQ(replies_.abandoned, 2);
  ASSERT_EQ(diagnostics_.size(), 2u);
  EXPECT_NE(diagnostics_[0].find("its body could not be read"), std::string::npos);
  EXPECT_NE(diagnostics_[1].find("it is not a POST"), std::string::npos);
}

TEST_P(AdmissionTest, TheVerdictGetsTheWindowsDocumentAndTheEnginesSender) {
  send(kKey, R"({"label":"main"})");
  ASSERT_EQ(admitted_.size(), 1u);
  EXPECT_EQ(documents_[0], document_ + " " + document_);
  // The answer is readable by the window document's origin alone.
  ASSERT_EQ(replies_.allowedOrigins.size(), 1u);
  EXPECT_EQ(replies_.allowedOrigins[0], std::string(kAssetOrigin));
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, AdmissionTest,
                         ::testing::Values(PageRoute::Ipc, PageRoute::Channel));

TEST(IpcRequestHead, OnlyTheBridgesPostNamesACommand) {
  // %7C is the escaped "|", which has to be decoded before the command is compared.
  const std::string url = std::string(kIpcOrigin) + "/window%7Cclose";
  EXPECT_EQ(ipcRequestHead("POST", url, kKey, "").command, "window|close");
  // The address still names a good command here; the method alone rules it out.
  const auto get = ipcRequestHead("GET", url, kKey, "");
  EXPECT_FALSE(get.command);
  EXPECT_EQ(get.unreadable, "it is not a POST");
  const auto nothing = ipcRequestHead("POST", std::string(kIpcOrigin) + "/", kKey, "");
  EXPECT_FALSE(nothing.command);
  EXPECT_EQ(nothing.unreadable, "its address names no readable command");
}

}  // namespace
}  // namespace mirzu::shell
