#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mirzu::shell {

// The application builder with the shell's defaults: holds this run's request key and the bridge
// script completed with it.
class Builder {
 public:
  // Draws a new request key from the system's random source.
  static Builder withDefaults();
  explicit Builder(std::string requestKey);

  const std::string& requestKey() const { return requestKey_; }
  // The bridge for the web view of the window labelled `windowLabel`.
  std::string bridgeScriptFor(std::string_view windowLabel) const;
  std::string_view dragRegionScript() const;
  const std::string& channelRelayScript() const { return channelRelayScript_; }

 private:
  std::string requestKey_;
  std::string bridgeScript_;  // the key filled in, the window label still open
  std::string channelRelayScript_;
};

// `script` with its __MIRZU_APP_ORIGINS__ filled in: it then runs only in a document of one of
// `origins` (written "scheme://host[:port]"), whatever document the web view gives it.
std::string forDocumentsOf(std::span<const std::string> origins, std::string_view script);

// Replaces the one occurrence of `placeholder` in `script` with `value` as a JS string literal.
// A script without exactly one occurrence is a build fault, reported at once.
std::string fillPlaceholder(std::string_view script, std::string_view placeholder,
                            std::string_view value);

}  // namespace mirzu::shell
