/*
 * Ends the requests a page makes, either on a URI scheme or over the script message channel. The
 * scheme paths turn a status, headers and bytes into a WebKit response in finishWith, or end the
 * load with an error in failSchemeRequest. The channel path settles a script message with a value
 * or an error message instead. Each scheme object holds a reference to its request and a flag, so
 * that its destructor fails a request nothing has ended yet.
 */
#include "shell/gtk/page_replies.hpp"

#include <libsoup/soup.h>

namespace mirzu::shell::gtk {
namespace {

// Borrows `body`: the memory stream takes its own reference, so callers drop theirs as soon as
// this returns.
void finishWith(WebKitURISchemeRequest* request, int status,
                const std::vector<std::pair<std::string, std::string>>& headers, GBytes* body) {
  auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
  auto response = Ref<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(list, name.c_str(), value.c_str());
    // The type is set on the response as well as in the header list. Case is ignored, so
    // "content-type" counts too.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), list);  // takes the list
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void finishSchemeRequest(WebKitURISchemeRequest* request, int status,
                         const std::vector<std::pair<std::string, std::string>>& headers,
                         std::string_view body) {
  // Copies the bytes, because the engine may read the stream after the caller's view is gone.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  finishWith(request, status, headers, bytes);
  g_bytes_unref(bytes);
}

void failSchemeRequest(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

SchemeAssetRequest::SchemeAssetRequest(WebKitURISchemeRequest* request)
    : request_(Ref<WebKitURISchemeRequest>::retain(request)),
      url_(webkit_uri_scheme_request_get_uri(request)) {}

SchemeAssetRequest::~SchemeAssetRequest() {
  // Every request the web view made gets an end, even if the shell is going away.
  if (!finished_) failSchemeRequest(request_.get(), "the shell stopped");
}

void SchemeAssetRequest::finish(assets::HttpResponse response) {
  finished_ = true;
  // The body moves into a heap vector that the GBytes points into without copying. The free
  // function receives the vector itself, not its data, and deletes it once the last reference
  // goes, which may be after this object is gone.
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(
      new std::vector<std::uint8_t>(std::move(response.body)));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, bytes);
  finishWith(request_.get(), response.status, response.headers, body);
  g_bytes_unref(body);
}

SchemePageReply::SchemePageReply(WebKitURISchemeRequest* request, std::string allowedOrigin)
    : request_(Ref<WebKitURISchemeRequest>::retain(request)),
      allowedOrigin_(std::move(allowedOrigin)) {}

SchemePageReply::~SchemePageReply() {
  if (!finished_) failSchemeRequest(request_.get(), "unanswered");
}

void SchemePageReply::answer(const WireAnswer& answer) {
  finished_ = true;
  GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
  finishWith(request_.get(), answer.status,
             {{"Access-Control-Allow-Origin", allowedOrigin_},
              {"Content-Type", std::string(answer.contentType)}},
             body);
  g_bytes_unref(body);
}

void SchemePageReply::abandon() {
  // Without this the destructor would fail the same request a second time.
  finished_ = true;
  failSchemeRequest(request_.get(), "dropped");
}

// Holds its own reference to the reply, so it can outlive the ChannelIncoming that made it. The
// context is kept for building the answer's value.
ChannelReply::ChannelReply(JSCValue* message, WebKitScriptMessageReply* reply)
    : context_(Ref<JSCContext>::retain(jsc_value_get_context(message))),
      reply_(webkit_script_message_reply_ref(reply)) {}

ChannelReply::~ChannelReply() {
  if (reply_) webkit_script_message_reply_unref(reply_);
}

// Status 200 to 299 returns the body parsed as JSON; any other, such as 404, returns its text as
// an error message.
void ChannelReply::answer(const WireAnswer& answer) {
  if (!reply_) return;
  // Every answer is a value of JSON, never undefined, which is what the relay hears from a
  // message let go.
  if (answer.status >= 200 && answer.status < 300) {
    auto value = Ref<JSCValue>::adopt(jsc_value_new_from_json(context_.get(), answer.body.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  } else {
    webkit_script_message_reply_return_error_message(reply_, answer.body.c_str());
  }
}

void ChannelReply::abandon() {
  // The engine settles a reply released unanswered with no value; nothing is kept for it here.
  if (reply_) webkit_script_message_reply_unref(reply_);
  // Keeps the destructor from releasing the reference twice, and turns a later answer into a
  // no-op.
  reply_ = nullptr;
}

}  // namespace mirzu::shell::gtk
