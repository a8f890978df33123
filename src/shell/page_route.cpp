#include "shell/page_route.hpp"

namespace mirzu::shell {

PageDecision decidePageRequest(const RouteSettings& settings, const WireCall& call,
                               const RequestSource& source) {
  permissions::PageRequest request;
  if (call.key) request.key = *call.key;
  request.command = call.command;
  request.documentUrl = source.documentUrl;
  request.windowLabel = source.windowLabel;
  request.webviewLabel = source.webviewLabel;

  const permissions::CheckSettings check{settings.key, settings.localOrigins, settings.grants};
  permissions::CheckResult result = permissions::checkRequest(check, request);

  PageDecision decision;
  switch (result.verdict) {
    case permissions::Verdict::Drop:
      decision.kind = PageDecision::Kind::Drop;
      decision.diagnostic = std::move(result.message);
      return decision;
    case permissions::Verdict::NotFound:
      decision.answer = errorAnswer(404, std::move(result.message));
      return decision;
    case permissions::Verdict::Refuse:
      decision.answer = errorAnswer(403, std::move(result.message));
      return decision;
    case permissions::Verdict::Allow:
      break;
  }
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
