/*
 * Turns finished answers into what the web view control expects, by one of two routes. An
 * intercepted request is held by a DeferredRequest, whose deferral doubles as the mark that it is
 * still unanswered; asset and IPC replies both end in its complete(), which sets the response and
 * then lets the control go on. A reply on the message channel holds no request open and posts JSON
 * to the page instead.
 */
#include "shell/win32/page_replies.hpp"

#include "assets/reason_phrase.hpp"
#include "platform/wide_text_windows.hpp"

namespace mirzu::shell::win32 {

HRESULT setResponse(api::ICoreWebView2Environment* environment,
                    api::ICoreWebView2WebResourceRequestedEventArgs* args, int status,
                    const HeaderList& headers, const std::string* body) {
  // The stream owns its memory (the TRUE below), so the copied bytes live until the last reference
  // to the stream goes.
  ComPtr<IStream> content;
  if (body) {
    // A stream of its own copy of the bytes, which the control reads from the start.
    HRESULT made = CreateStreamOnHGlobal(nullptr, TRUE, content.out());
    if (FAILED(made)) return made;
    ULONG written = 0;
    made = content->Write(body->data(), static_cast<ULONG>(body->size()), &written);
    if (FAILED(made)) return made;
    // Write leaves the position behind the last byte; without this seek the control would find
    // nothing left to read.
    made = content->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    if (FAILED(made)) return made;
  }
  const std::wstring reason = platform::toWide(assets::reasonPhrase(status));
  const std::wstring headerText = platform::toWide(headerBlock(headers));
  ComPtr<api::ICoreWebView2WebResourceResponse> response;
  HRESULT result = environment->CreateWebResourceResponse(content.get(), status, reason.c_str(),
                                                          headerText.c_str(), response.out());
  if (FAILED(result)) return result;
  return args->put_Response(response.get());
}

DeferredRequest::DeferredRequest(ComPtr<api::ICoreWebView2Environment> environment,
                                 ComPtr<api::ICoreWebView2WebResourceRequestedEventArgs> args)
    : environment_(std::move(environment)), args_(std::move(args)) {
  if (FAILED(args_->GetDeferral(deferral_.out()))) deferral_.reset();
}

DeferredRequest::~DeferredRequest() {
  // Every request the control handed over gets an answer; one left to the control would go on to
  // the network.
  if (open()) {
    const std::string body = "the shell stopped before answering";
    complete(500, {{"Content-Type", "text/plain"}}, &body);
  }
}

void DeferredRequest::complete(int status, const HeaderList& headers, const std::string* body) {
  if (!open()) return;
  setResponse(environment_.get(), args_.get(), status, headers, body);
  // The response must be set by now, since Complete() lets the control go on with it. Moving the
  // deferral out makes open() false, so a second call returns at the check above.
  auto deferral = std::move(deferral_);
  deferral->Complete();
}

WebViewAssetRequest::~WebViewAssetRequest() = default;

void WebViewAssetRequest::finish(assets::HttpResponse response) {
  const std::string body(response.body.begin(), response.body.end());
  request_.complete(response.status, response.headers, &body);
}

// Runs before request_ is destroyed: an unanswered page request gets kUnansweredStatus and no
// body, not the 500 with text that DeferredRequest's own destructor would send.
WebViewPageReply::~WebViewPageReply() {
  if (request_.open()) abandon();
}

void WebViewPageReply::answer(const WireAnswer& answer) {
  request_.complete(answer.status, pageAnswerHeaders(allowedOrigin_, answer), &answer.body);
}

void WebViewPageReply::abandon() {
  request_.complete(kUnansweredStatus, {}, nullptr);
}

void ChannelPageReply::answer(const WireAnswer& answer) {
  const std::wstring json = platform::toWide(channelReplyJson(id_, answer));
  webView_->PostWebMessageAsJson(json.c_str());
}

}  // namespace mirzu::shell::win32
