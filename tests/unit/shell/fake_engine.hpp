/*
 * Stands in for a web engine so that request handling can be tested without one. A FakeIncoming
 * serves a body from memory and hands out FakeReply objects, and both write what happens to them
 * into logs owned by the test. The logs are held by reference and must outlive the requests and
 * replies.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/admission.hpp"
#include "shell/backend.hpp"

namespace mirzu::shell::testing {

// Kept apart from the reply, which belongs to whoever asked for it and may be gone when the test
// looks.
struct ReplyLog {
  std::vector<WireAnswer> answers;
  std::vector<std::string> allowedOrigins;
  int abandoned = 0;
};

class FakeReply : public PageReply {
 public:
  explicit FakeReply(ReplyLog& log) : log_(log) {}
  void answer(const WireAnswer& answer) override { log_.answers.push_back(answer); }
  void abandon() override { ++log_.abandoned; }

 private:
  ReplyLog& log_;
};

// What the fake engine was asked for.
struct EngineLog {
  // Counts only bytes handed over, while `reads` also counts failed reads.
  std::size_t bytesRead = 0;
  int reads = 0;
};

// A page request as an engine hands it over: its body served from memory in pieces no larger than
// `piece` (the engine's own chunking), answered at once.
class FakeIncoming : public IncomingRequest {
 public:
  FakeIncoming(ReplyLog& replies, EngineLog& engine, std::string body,
               std::optional<std::string> document, std::size_t piece = 7000)
      : replies_(replies),
        engine_(engine),
        body_(std::move(body)),
        document_(std::move(document)),
        piece_(piece) {}

  // Set by the test after construction; while true, a read reports std::nullopt and leaves the
  // offset alone.
  bool failReads = false;
  // Independent of the body, so a test can announce no size or a wrong one.
  std::optional<std::size_t> knownSize;

  void readBody(std::size_t most, BodyPiece done) override {
    ++engine_.reads;
    if (failReads) {
      done(std::nullopt);
      return;
    }
    // A body of 10000 bytes with the default piece arrives as 7000, then 3000, then an empty piece
    // that marks the end.
    const std::size_t take = std::min({most, piece_, body_.size() - offset_});
    const std::string piece = body_.substr(offset_, take);
    // Moved on before done() runs, because done() is called inside readBody() and may ask for the
    // next piece at once.
    offset_ += take;
    engine_.bytesRead += take;
    done(piece);
  }
  std::optional<std::size_t> knownBodySize() override { return knownSize; }
  std::optional<std::string> document() override { return document_; }
  std::unique_ptr<PageReply> reply(const std::string& allowedOrigin) override {
    replies_.allowedOrigins.push_back(allowedOrigin);
    return std::make_unique<FakeReply>(replies_);
  }

 private:
  ReplyLog& replies_;
  EngineLog& engine_;
  std::string body_;
  std::optional<std::string> document_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

}  // namespace mirzu::shell::testing
