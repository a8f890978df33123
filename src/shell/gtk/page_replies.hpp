#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/backend.hpp"
#include "shell/gtk/gobject_ref.hpp"

namespace mirzu::shell::gtk {

// A request of the web view on the asset origin.
class SchemeAssetRequest final : public AssetRequest {
 public:
  explicit SchemeAssetRequest(WebKitURISchemeRequest* request);
  ~SchemeAssetRequest() override;
  const std::string& url() const override { return url_; }
  void finish(assets::HttpResponse response) override;

 private:
  Ref<WebKitURISchemeRequest> request_;
  std::string url_;
  bool finished_ = false;
};

// The answer to a POST on the IPC scheme.
class SchemePageReply final : public PageReply {
 public:
  SchemePageReply(WebKitURISchemeRequest* request, std::string allowedOrigin);
  ~SchemePageReply() override;
  void answer(const WireAnswer& answer) override;
  // The request ends as a failed load: no status, no headers, no body reach the page.
  void abandon() override;

 private:
  Ref<WebKitURISchemeRequest> request_;
  std::string allowedOrigin_;
  bool finished_ = false;
};

// The answer to a message on the fallback channel.
class ChannelReply final : public PageReply {
 public:
  ChannelReply(JSCValue* message, WebKitScriptMessageReply* reply);
  ~ChannelReply() override;
  void answer(const WireAnswer& answer) override;
  // Lets the message go without an answer: the relay hears no value, tells the page nothing and
  // sends the next message in its place; the page's promise stays pending while its document
  // lasts.
  void abandon() override;

 private:
  Ref<JSCContext> context_;
  WebKitScriptMessageReply* reply_;
};

// Ends a scheme request with a response: `status`, the headers (a Content-Type among them sets
// the response's type) and `body`.
void finishSchemeRequest(WebKitURISchemeRequest* request, int status,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         std::string_view body);

// Ends a scheme request as a failed load.
void failSchemeRequest(WebKitURISchemeRequest* request, const char* why);

}  // namespace mirzu::shell::gtk
