/*
 * Turns one page request into a decision to run, answer or drop it, and carries nothing out
 * itself. The key is screened first; then the permission check and the sender's origin settle
 * whether the page gets any reply. Only after that do body size, verdict, operation and arguments
 * lead to an error answer or to Run.
 */
#include "shell/page_route.hpp"

#include "url/url.hpp"

namespace mirzu::shell {
namespace {

PageDecision dropWith(std::string diagnostic) {
  PageDecision decision;
  decision.kind = PageDecision::Kind::Drop;
  decision.diagnostic = std::move(diagnostic);
  return decision;
}

}  // namespace

std::optional<PageDecision> screenRequestKey(const RouteSettings& settings,
                                             const std::optional<std::string>& key,
                                             std::string_view command) {
  // An absent key is passed on as nullopt rather than as an empty string, so the two cases stay
  // distinct.
  auto problem = permissions::keyProblem(
      settings.key, key ? std::optional<std::string_view>(*key) : std::nullopt, command);
  if (!problem) return std::nullopt;
  return dropWith(std::move(*problem));
}

PageDecision decidePageRequest(const RouteSettings& settings, const WireCall& call,
                               const RequestSource& source) {
  if (auto dropped = screenRequestKey(settings, call.key, call.command)) return std::move(*dropped);
  return decideKeyedRequest(settings, call, source);
}

PageDecision decideKeyedRequest(const RouteSettings& settings, const WireCall& call,
                                const RequestSource& source) {
  permissions::PageRequest request;
  if (call.key) request.key = *call.key;
  request.command = call.command;
  request.documentUrl = source.documentUrl;
  request.windowLabel = source.windowLabel;
  request.webviewLabel = source.webviewLabel;

  const permissions::CheckSettings check{settings.key, settings.localOrigins, settings.grants};
  permissions::CheckResult result = permissions::checkKeyedRequest(check, request);

  // Both drops come before the first answer, so a sender of another origin gets no reply at all,
  // not even a 403 or 404.
  if (result.verdict == permissions::Verdict::Drop) return dropWith(std::move(result.message));
  // Judged by the window's document, so it must be that document that sent it.
  if (url::originOf(source.senderUrl) != url::originOf(source.documentUrl)) {
    return dropWith("page request '" + permissions::printableText(call.command) +
                    "' dropped: it was not sent by the window's current document");
  }

  // The kind starts as Answer, so the early returns below only fill in `answer`; Run is set once
  // nothing more can fail.
  PageDecision decision;
  // Size goes before the verdict: an oversized request gets 413 even where the verdict would give
  // 403 or 404.
  if (call.bodyTooLarge) {
    decision.answer = errorAnswer(413, "Command " + call.command + ": the request body exceeds " +
                                           std::to_string(kMaxRequestBody) + " bytes");
    return decision;
  }
  switch (result.verdict) {
    case permissions::Verdict::Drop:
      break;
    case permissions::Verdict::NotFound:
      decision.answer = errorAnswer(404, std::move(result.message));
      return decision;
    case permissions::Verdict::Refuse:
      decision.answer = errorAnswer(403, std::move(result.message));
      return decision;
    case permissions::Verdict::Allow:
      break;
  }
  // This also guards the dereference of `result.op` further down.
  if (!result.op) {
    decision.answer = errorAnswer(500, "Command " + call.command + " has no operation");
    return decision;
  }
  auto args = readArguments(call.args);
  if (!args) {
    decision.answer = errorAnswer(400, "Command " + call.command + ": invalid arguments");
    return decision;
  }
  decision.kind = PageDecision::Kind::Run;
  decision.op = *result.op;
  decision.targetLabel = std::move(args->label);
  return decision;
}

}  // namespace mirzu::shell
