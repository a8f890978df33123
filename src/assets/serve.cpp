/*
 * Turns one request address into a complete HTTP response. The address is resolved to a stored
 * file, HTML documents are brought to valid UTF-8 and may get a policy header, and the content
 * type is chosen last, from the bytes that will be sent. A missing file and a thrown
 * std::exception both become a plain-text 500 answer instead of reaching the caller.
 */
#include "assets/serve.hpp"

#include <exception>

#include "assets/content_type.hpp"
#include "assets/policy.hpp"
#include "assets/resolve.hpp"
#include "assets/utf8.hpp"

namespace mirzu::assets {
namespace {

HttpResponse failure(std::string_view origin, std::string_view message) {
  HttpResponse response;
  response.status = 500;
  response.headers = {{"Content-Type", "text/plain"},
                      {"Access-Control-Allow-Origin", std::string(origin)}};
  // Copies the text, since the message may view a temporary string or an exception's own text.
  response.body.assign(message.begin(), message.end());
  return response;
}

HttpResponse answer(const AssetService& service, const ServeSettings& settings,
                    std::string_view url) {
  ResolvedAsset resolved = resolveAsset(service.table, settings.origin, url);
  if (!resolved.found())
    return failure(settings.origin, "asset not found: " + resolved.requestedPath);

  HttpResponse response;
  std::string policyHeader;
  // The served key decides, not the requested path: "about" resolved to "/about.html" still counts
  // as a document.
  const bool isDocument = resolved.key.ends_with(".html");
  if (isDocument) {
    // Repair only what needs it: a valid document is sent as decoded, without another copy.
    if (!isValidUtf8(resolved.bytes)) {
      const std::string repaired = repairUtf8(resolved.bytes);
      resolved.bytes.assign(repaired.begin(), repaired.end());
    }
    if (settings.policy)
      policyHeader =
          buildPolicyHeader(service, *settings.policy, resolved.key, settings.connectSources);
  }
  response.headers.reserve(3);
  response.headers.emplace_back("Access-Control-Allow-Origin", settings.origin);
  // Needs the bytes, so it has to come before they are moved into the body.
  response.headers.emplace_back("Content-Type",
                                chooseContentType(resolved.bytes, resolved.requestedPath));
  if (isDocument && settings.policy) {
    response.headers.emplace_back("Content-Security-Policy", std::move(policyHeader));
  }
  response.body = std::move(resolved.bytes);
  return response;
}

}  // namespace

HttpResponse serveAsset(const AssetService& service, const ServeSettings& settings,
                        std::string_view url) {
  try {
    return answer(service, settings, url);
  } catch (const std::exception& error) {
    return failure(settings.origin, error.what());
  }
}

}  // namespace mirzu::assets
