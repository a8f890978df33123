// The declared interfaces against the published ones: every slot the backend calls sits where the
// control's documentation puts it, and every interface id reads as the documented text.
#include "shell/win32/com/webview_api.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace mirzu::shell::win32::api {
namespace {

// mingw-w64's g++ follows the Itanium C++ ABI: a pointer to a virtual member function holds one
// plus the byte offset of its slot in the vtable.
template <typename Method>
std::size_t slotOf(Method method) {
  // The two words that make up a pointer to member function under this ABI. Only the first is
  // read; the second, the adjustment of the object pointer, is declared so that the struct has the
  // full size of what is copied into it.
  struct Raw {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  // Stops the build where a pointer to member has another shape, since the arithmetic below would
  // then read something else as the slot. With 8-byte pointers both sides are 16 bytes; a compiler
  // that stores a single pointer for such a class fails here.
  static_assert(sizeof(Method) == sizeof(Raw));
  Raw raw;
  // A pointer to member cannot be cast to an integer, so its bytes are copied out. Copying also
  // avoids reading the object through a pointer of an unrelated type.
  std::memcpy(&raw, &method, sizeof raw);
  // The added one is what tells a slot from a plain function address: slot offsets are multiples
  // of the pointer size, so the remainder is exactly 1 for a virtual method. The check is
  // non-fatal because the fatal form of the macro needs a function returning void; a value is
  // still returned after a failure, and it then means nothing.
  EXPECT_EQ(raw.pointer % sizeof(void*), 1u) << "not a virtual member";
  // With 8-byte pointers, the fourth method of an interface is stored as 25: 25 % 8 is 1, and (25
  // - 1) / 8 gives slot 3.
  return (raw.pointer - 1) / sizeof(void*);
}

// A COM call goes through a position in the vtable, not through a name. A method left out, added
// or moved in the declarations would still compile, and the backend would then call a different
// function of the control with the wrong arguments. The compiler's own layout is therefore read
// with slotOf and compared with numbers written out by hand.
TEST(WebViewApi, EveryCalledMethodSitsInItsPublishedSlot) {
  // One method to check. The name is there for the failure message only; nothing compares it with
  // the method whose address is taken, so the two must be kept in step by hand.
  struct Case {
    const char* method;
    // Taken from the compiler through slotOf, so it follows any change to the declarations.
    std::size_t declared;
    // Counted from zero over the whole vtable, the inherited methods included. It must come from
    // the documentation and not from the declarations, or the comparison would prove nothing.
    std::size_t published;
  };
  // IUnknown fills slots 0 to 2 with QueryInterface, AddRef and Release, so an interface derived
  // directly from it has its first own method at 3. A derived interface carries on where its base
  // ends: Controller's get_CoreWebView2 is at 25, and Controller2's put_DefaultBackgroundColor is
  // at 27 rather than near 3. The order of the rows does not matter. A method that the backend
  // starts to call needs a row here and one in kPublishedParameters.
  const Case cases[] = {
      {"Environment::CreateCoreWebView2Controller",
       slotOf(&ICoreWebView2Environment::CreateCoreWebView2Controller), 3},
      {"Environment::CreateWebResourceResponse",
       slotOf(&ICoreWebView2Environment::CreateWebResourceResponse), 4},
      {"Controller::put_IsVisible", slotOf(&ICoreWebView2Controller::put_IsVisible), 4},
      {"Controller::put_Bounds", slotOf(&ICoreWebView2Controller::put_Bounds), 6},
      {"Controller::get_ZoomFactor", slotOf(&ICoreWebView2Controller::get_ZoomFactor), 7},
      {"Controller::put_ZoomFactor", slotOf(&ICoreWebView2Controller::put_ZoomFactor), 8},
      {"Controller::MoveFocus", slotOf(&ICoreWebView2Controller::MoveFocus), 12},
      {"Controller::add_AcceleratorKeyPressed",
       slotOf(&ICoreWebView2Controller::add_AcceleratorKeyPressed), 19},
      {"Controller::remove_AcceleratorKeyPressed",
       slotOf(&ICoreWebView2Controller::remove_AcceleratorKeyPressed), 20},
      {"KeyArgs::get_KeyEventKind",
       slotOf(&ICoreWebView2AcceleratorKeyPressedEventArgs::get_KeyEventKind), 3},
      {"KeyArgs::get_VirtualKey",
       slotOf(&ICoreWebView2AcceleratorKeyPressedEventArgs::get_VirtualKey), 4},
      {"KeyArgs::put_Handled", slotOf(&ICoreWebView2AcceleratorKeyPressedEventArgs::put_Handled),
       8},
      {"Controller::NotifyParentWindowPositionChanged",
       slotOf(&ICoreWebView2Controller::NotifyParentWindowPositionChanged), 23},
      {"Controller::Close", slotOf(&ICoreWebView2Controller::Close), 24},
      {"Controller::get_CoreWebView2", slotOf(&ICoreWebView2Controller::get_CoreWebView2), 25},
      {"Controller2::put_DefaultBackgroundColor",
       slotOf(&ICoreWebView2Controller2::put_DefaultBackgroundColor), 27},
      {"Controller4::put_AllowExternalDrop",
       slotOf(&ICoreWebView2Controller4::put_AllowExternalDrop), 37},
      {"WebView::get_Settings", slotOf(&ICoreWebView2::get_Settings), 3},
      {"WebView::get_Source", slotOf(&ICoreWebView2::get_Source), 4},
      {"WebView::Navigate", slotOf(&ICoreWebView2::Navigate), 5},
      {"WebView::add_NavigationStarting", slotOf(&ICoreWebView2::add_NavigationStarting), 7},
      {"WebView::remove_NavigationStarting", slotOf(&ICoreWebView2::remove_NavigationStarting), 8},
      {"WebView::AddScriptToExecuteOnDocumentCreated",
       slotOf(&ICoreWebView2::AddScriptToExecuteOnDocumentCreated), 27},
      {"WebView::PostWebMessageAsJson", slotOf(&ICoreWebView2::PostWebMessageAsJson), 32},
      {"WebView::add_WebMessageReceived", slotOf(&ICoreWebView2::add_WebMessageReceived), 34},
      {"WebView::remove_WebMessageReceived", slotOf(&ICoreWebView2::remove_WebMessageReceived), 35},
      {"WebView::add_NewWindowRequested", slotOf(&ICoreWebView2::add_NewWindowRequested), 44},
      {"WebView::remove_NewWindowRequested", slotOf(&ICoreWebView2::remove_NewWindowRequested), 45},
      {"WebView::add_WebResourceRequested", slotOf(&ICoreWebView2::add_WebResourceRequested), 55},
      {"WebView::remove_WebResourceRequested", slotOf(&ICoreWebView2::remove_WebResourceRequested),
       56},
      {"WebView::AddWebResourceRequestedFilter",
       slotOf(&ICoreWebView2::AddWebResourceRequestedFilter), 57},
      {"WebView::add_NavigationCompleted", slotOf(&ICoreWebView2::add_NavigationCompleted), 15},
      {"WebView::remove_NavigationCompleted", slotOf(&ICoreWebView2::remove_NavigationCompleted),
       16},
      {"WebView::add_ProcessFailed", slotOf(&ICoreWebView2::add_ProcessFailed), 25},
      {"WebView::remove_ProcessFailed", slotOf(&ICoreWebView2::remove_ProcessFailed), 26},
      {"WebView22::AddWebResourceRequestedFilterWithRequestSourceKinds",
       slotOf(&ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds), 123},
      {"NavigationCompletedArgs::get_IsSuccess",
       slotOf(&ICoreWebView2NavigationCompletedEventArgs::get_IsSuccess), 3},
      {"navigation handler Invoke", slotOf(&ICoreWebView2NavigationCompletedEventHandler::Invoke),
       3},
      {"process handler Invoke", slotOf(&ICoreWebView2ProcessFailedEventHandler::Invoke), 3},
      {"Settings::put_IsScriptEnabled", slotOf(&ICoreWebView2Settings::put_IsScriptEnabled), 4},
      {"Settings::put_IsWebMessageEnabled", slotOf(&ICoreWebView2Settings::put_IsWebMessageEnabled),
       6},
      {"Settings::put_IsStatusBarEnabled", slotOf(&ICoreWebView2Settings::put_IsStatusBarEnabled),
       10},
      {"Settings::put_AreDevToolsEnabled", slotOf(&ICoreWebView2Settings::put_AreDevToolsEnabled),
       12},
      {"Settings::put_AreDefaultContextMenusEnabled",
       slotOf(&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled), 14},
      {"Settings::put_IsZoomControlEnabled",
       slotOf(&ICoreWebView2Settings::put_IsZoomControlEnabled), 18},
      {"Settings2::put_UserAgent", slotOf(&ICoreWebView2Settings2::put_UserAgent), 22},
      {"Settings3::put_AreBrowserAcceleratorKeysEnabled",
       slotOf(&ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled), 24},
      {"ResourceRequestedArgs::get_Request",
       slotOf(&ICoreWebView2WebResourceRequestedEventArgs::get_Request), 3},
      {"ResourceRequestedArgs::put_Response",
       slotOf(&ICoreWebView2WebResourceRequestedEventArgs::put_Response), 5},
      {"ResourceRequestedArgs::GetDeferral",
       slotOf(&ICoreWebView2WebResourceRequestedEventArgs::GetDeferral), 6},
      {"ResourceRequest::get_Uri", slotOf(&ICoreWebView2WebResourceRequest::get_Uri), 3},
      {"ResourceRequest::get_Method", slotOf(&ICoreWebView2WebResourceRequest::get_Method), 5},
      {"ResourceRequest::get_Content", slotOf(&ICoreWebView2WebResourceRequest::get_Content), 7},
      {"ResourceRequest::get_Headers", slotOf(&ICoreWebView2WebResourceRequest::get_Headers), 9},
      {"RequestHeaders::GetHeader", slotOf(&ICoreWebView2HttpRequestHeaders::GetHeader), 3},
      {"Deferral::Complete", slotOf(&ICoreWebView2Deferral::Complete), 3},
      {"MessageArgs::get_Source", slotOf(&ICoreWebView2WebMessageReceivedEventArgs::get_Source), 3},
      {"MessageArgs::get_WebMessageAsJson",
       slotOf(&ICoreWebView2WebMessageReceivedEventArgs::get_WebMessageAsJson), 4},
      {"NewWindowArgs::put_Handled", slotOf(&ICoreWebView2NewWindowRequestedEventArgs::put_Handled),
       6},
      {"NavigationArgs::get_Uri", slotOf(&ICoreWebView2NavigationStartingEventArgs::get_Uri), 3},
      {"NavigationArgs::put_Cancel", slotOf(&ICoreWebView2NavigationStartingEventArgs::put_Cancel),
       8},
      {"NavigationStarting handler Invoke",
       slotOf(&ICoreWebView2NavigationStartingEventHandler::Invoke), 3},
      {"handler Invoke", slotOf(&ICoreWebView2WebResourceRequestedEventHandler::Invoke), 3},
      {"EnvironmentOptions::get_AdditionalBrowserArguments",
       slotOf(&ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments), 3},
      {"EnvironmentOptions::put_AdditionalBrowserArguments",
       slotOf(&ICoreWebView2EnvironmentOptions::put_AdditionalBrowserArguments), 4},
      {"EnvironmentOptions::get_Language", slotOf(&ICoreWebView2EnvironmentOptions::get_Language),
       5},
      {"EnvironmentOptions::put_Language", slotOf(&ICoreWebView2EnvironmentOptions::put_Language),
       6},
      {"EnvironmentOptions::get_TargetCompatibleBrowserVersion",
       slotOf(&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion), 7},
      {"EnvironmentOptions::put_TargetCompatibleBrowserVersion",
       slotOf(&ICoreWebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion), 8},
      {"EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount",
       slotOf(&ICoreWebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount), 9},
      {"EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount",
       slotOf(&ICoreWebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount), 10},
  };
  // Non-fatal, so one run lists each misplaced method. One method missing from a declaration moves
  // all the later ones of that interface, and of the interfaces derived from it, down by one; the
  // row with the lowest slot among the failures is the place to start looking.
  for (const auto& c : cases) EXPECT_EQ(c.declared, c.published) << c.method;
}

// The declarations as written, embedded at build time.
constexpr std::string_view kDeclaredText =
#include "declared_api_text.inc"
    ;

// The parameter list of `method` inside the declaration of `owner` in `text`, with its white
// space made single spaces; nothing when either is not there.
std::optional<std::string> parameterList(std::string_view text, std::string_view owner,
                                         std::string_view method) {
  // The space and colon after the name keep longer names and forward declarations out: a search
  // for ICoreWebView2 finds neither "struct ICoreWebView2Controller :" nor "struct
  // ICoreWebView2;". The declarations must therefore keep the base class on the line of the
  // struct's name, with one space before the colon.
  const std::string opening = "struct " + std::string(owner) + " :";
  const std::size_t start = text.find(opening);
  // An absent owner gives nothing rather than an empty string, because an empty string is a valid
  // answer for a method without parameters.
  if (start == std::string_view::npos) return std::nullopt;
  // The body ends at the first closing brace that stands at the start of a line. An indented brace
  // inside the struct does not end it, and a method of the next interface cannot be found by
  // mistake.
  const std::size_t end = text.find("\n};", start);
  // If no closing brace was found, end is the largest value of its type and substr cuts the length
  // to what is left, so the body runs to the end of the text. Methods that the owner inherits are
  // not in this range; they have to be looked up under the interface that declares them.
  const std::string_view body = text.substr(start, end - start);
  // The parenthesis belongs to the search text so that a longer name with the same beginning does
  // not match: "get_Uri(" is not found in "get_UriScheme(".
  const std::string call = std::string(method) + "(";
  // Each round resumes one character after the last hit, so a rejected match does not end the
  // search. The first whole-name match decides the result, which means overloads of one name in an
  // interface could not be told apart.
  for (std::size_t at = body.find(call); at != std::string_view::npos;
       at = body.find(call, at + 1)) {
    // A whole name: "Invoke(" but not "slotInvoke(".
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(body[at - 1])) || body[at - 1] == '_'))
      continue;
    // The name and its opening parenthesis are both in call, so adding its length lands on the
    // first character of the list.
    const std::size_t open = at + call.size();
    // The list ends at the first closing parenthesis. A parameter whose type has parentheses of
    // its own, such as a function pointer, would be cut short here.
    const std::size_t close = body.find(')', open);
    // A list that is never closed counts as not found, in the same way as a missing method.
    if (close == std::string_view::npos) return std::nullopt;
    std::string out;
    // Declarations are wrapped to the line width while the expected lists are single strings, so
    // line breaks and indentation must not count. "int statusCode,", a line break and 28 spaces
    // before "LPCWSTR" become "int statusCode, LPCWSTR".
    for (const char c : body.substr(open, close - open)) {
      const bool space = c == ' ' || c == '\n' || c == '\t';
      // A space is dropped at the very start and after another space, so a run of any length
      // leaves one. Spaces are not added or removed next to punctuation: "BOOL *allow" stays
      // different from "BOOL* allow".
      if (space && (out.empty() || out.back() == ' ')) continue;
      out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Empty for a method such as Close(), which the table expects as "".
    return out;
  }
  // Reached when the owner is there but no whole-name match is inside it.
  return std::nullopt;
}

// One expected signature, compared as text. The return type and the calling convention are not
// part of it.
struct PublishedParameters {
  // The interface that declares the method itself, since parameterList does not look into base
  // interfaces: get_Settings stands under ICoreWebView2, not under ICoreWebView2_22.
  const char* owner;
  const char* method;
  const char* parameters;  // as published: each type and name, in order
};

// Every method the backend calls or the double implements for it, with its published parameters.
// Two parameters of one type swapped keep the types the same, so the names are pinned as well.
constexpr PublishedParameters kPublishedParameters[] = {
    {"ICoreWebView2Environment", "CreateCoreWebView2Controller",
     "HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done"},
    {"ICoreWebView2Environment", "CreateWebResourceResponse",
     "IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers, "
     "ICoreWebView2WebResourceResponse** response"},
    {"ICoreWebView2Controller", "put_IsVisible", "BOOL visible"},
    {"ICoreWebView2Controller", "put_Bounds", "RECT bounds"},
    {"ICoreWebView2Controller", "get_ZoomFactor", "double* factor"},
    {"ICoreWebView2Controller", "put_ZoomFactor", "double factor"},
    {"ICoreWebView2Controller", "MoveFocus", "MoveFocusReason reason"},
    {"ICoreWebView2Controller", "add_AcceleratorKeyPressed",
     "ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2Controller", "remove_AcceleratorKeyPressed", "EventToken token"},
    {"ICoreWebView2AcceleratorKeyPressedEventArgs", "get_KeyEventKind", "KeyEventKind* kind"},
    {"ICoreWebView2AcceleratorKeyPressedEventArgs", "get_VirtualKey", "UINT* key"},
    {"ICoreWebView2AcceleratorKeyPressedEventArgs", "put_Handled", "BOOL handled"},
    {"ICoreWebView2AcceleratorKeyPressedEventHandler", "Invoke",
     "ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args"},
    {"ICoreWebView2Controller", "NotifyParentWindowPositionChanged", ""},
    {"ICoreWebView2Controller", "Close", ""},
    {"ICoreWebView2Controller", "get_CoreWebView2", "ICoreWebView2** webView"},
    {"ICoreWebView2Controller2", "put_DefaultBackgroundColor", "Color colour"},
    {"ICoreWebView2", "get_Settings", "ICoreWebView2Settings** settings"},
    {"ICoreWebView2", "get_Source", "LPWSTR* uri"},
    {"ICoreWebView2", "Navigate", "LPCWSTR uri"},
    {"ICoreWebView2", "AddScriptToExecuteOnDocumentCreated",
     "LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done"},
    {"ICoreWebView2", "PostWebMessageAsJson", "LPCWSTR json"},
    {"ICoreWebView2", "add_WebMessageReceived",
     "ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2", "remove_WebMessageReceived", "EventToken token"},
    {"ICoreWebView2", "add_NewWindowRequested",
     "ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2", "remove_NewWindowRequested", "EventToken token"},
    {"ICoreWebView2", "add_WebResourceRequested",
     "ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2", "remove_WebResourceRequested", "EventToken token"},
    {"ICoreWebView2", "AddWebResourceRequestedFilter", "LPCWSTR uri, ResourceContext context"},
    {"ICoreWebView2", "add_NavigationCompleted",
     "ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2", "remove_NavigationCompleted", "EventToken token"},
    {"ICoreWebView2", "add_ProcessFailed",
     "ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token"},
    {"ICoreWebView2", "remove_ProcessFailed", "EventToken token"},
    {"ICoreWebView2_22", "AddWebResourceRequestedFilterWithRequestSourceKinds",
     "LPCWSTR uri, ResourceContext context, RequestSourceKinds kinds"},
    {"ICoreWebView2NavigationCompletedEventArgs", "get_IsSuccess", "BOOL* succeeded"},
    {"ICoreWebView2NavigationCompletedEventHandler", "Invoke",
     "ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args"},
    {"ICoreWebView2ProcessFailedEventHandler", "Invoke",
     "ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args"},
    {"ICoreWebView2Settings", "put_IsScriptEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings", "put_IsWebMessageEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings", "put_IsStatusBarEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings", "put_AreDevToolsEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings", "put_AreDefaultContextMenusEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings", "put_IsZoomControlEnabled", "BOOL enabled"},
    {"ICoreWebView2Settings2", "put_UserAgent", "LPCWSTR userAgent"},
    {"ICoreWebView2Settings3", "put_AreBrowserAcceleratorKeysEnabled", "BOOL enabled"},
    {"ICoreWebView2WebResourceRequestedEventArgs", "get_Request",
     "ICoreWebView2WebResourceRequest** request"},
    {"ICoreWebView2WebResourceRequestedEventArgs", "put_Response",
     "ICoreWebView2WebResourceResponse* response"},
    {"ICoreWebView2WebResourceRequestedEventArgs", "GetDeferral",
     "ICoreWebView2Deferral** deferral"},
    {"ICoreWebView2WebResourceRequest", "get_Uri", "LPWSTR* uri"},
    {"ICoreWebView2WebResourceRequest", "get_Method", "LPWSTR* method"},
    {"ICoreWebView2WebResourceRequest", "get_Content", "IStream** content"},
    {"ICoreWebView2WebResourceRequest", "get_Headers", "ICoreWebView2HttpRequestHeaders** out"},
    {"ICoreWebView2HttpRequestHeaders", "GetHeader", "LPCWSTR name, LPWSTR* value"},
    {"ICoreWebView2Deferral", "Complete", ""},
    {"ICoreWebView2WebMessageReceivedEventArgs", "get_Source", "LPWSTR* source"},
    {"ICoreWebView2WebMessageReceivedEventArgs", "get_WebMessageAsJson", "LPWSTR* json"},
    {"ICoreWebView2NewWindowRequestedEventArgs", "put_Handled", "BOOL handled"},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", "Invoke",
     "HRESULT result, ICoreWebView2Environment* made"},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", "Invoke",
     "HRESULT result, ICoreWebView2Controller* made"},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", "Invoke",
     "HRESULT result, LPCWSTR id"},
    {"ICoreWebView2WebResourceRequestedEventHandler", "Invoke",
     "ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args"},
    {"ICoreWebView2WebMessageReceivedEventHandler", "Invoke",
     "ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args"},
    {"ICoreWebView2NewWindowRequestedEventHandler", "Invoke",
     "ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args"},
    {"ICoreWebView2EnvironmentOptions", "get_AdditionalBrowserArguments", "LPWSTR* value"},
    {"ICoreWebView2EnvironmentOptions", "put_AdditionalBrowserArguments", "LPCWSTR value"},
    {"ICoreWebView2EnvironmentOptions", "get_Language", "LPWSTR* value"},
    {"ICoreWebView2EnvironmentOptions", "put_Language", "LPCWSTR value"},
    {"ICoreWebView2EnvironmentOptions", "get_TargetCompatibleBrowserVersion", "LPWSTR* value"},
    {"ICoreWebView2EnvironmentOptions", "put_TargetCompatibleBrowserVersion", "LPCWSTR value"},
    {"ICoreWebView2EnvironmentOptions", "get_AllowSingleSignOnUsingOSPrimaryAccount",
     "BOOL* allow"},
    {"ICoreWebView2EnvironmentOptions", "put_AllowSingleSignOnUsingOSPrimaryAccount", "BOOL allow"},
};

// The slot test proves where a method sits but not what it takes. This one reads the declarations'
// source text, because parameter names are not part of a function's type and no compile-time check
// could see them. Renaming a parameter in the header therefore fails here until the table is
// changed too.
TEST(WebViewApi, EveryUsedMethodHasItsPublishedParameterList) {
  for (const auto& p : kPublishedParameters) {
    const auto declared = parameterList(kDeclaredText, p.owner, p.method);
    // Fatal, since the next line dereferences the optional. The test ends at the first method that
    // is not declared, and rows after it are not checked in that run.
    ASSERT_TRUE(declared) << p.owner << "::" << p.method << " is not declared";
    // An exact comparison of types, names and order after the white space has been evened out; a
    // mismatch is reported and the loop goes on.
    EXPECT_EQ(*declared, p.parameters) << p.owner << "::" << p.method;
  }
}

// Shows that the text comparison can fail at all: it is given a declaration that is wrong in just
// the way a type check would miss.
TEST(WebViewApi, ParameterListCheckSeesTwoSwappedParametersOfOneType) {
  // The response's reason and headers are both LPCWSTR: swapped, every type stays where it was.
  constexpr std::string_view swapped = R"(
struct ICoreWebView2Environment : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR headers,
                            LPCWSTR reasonPhrase, ICoreWebView2WebResourceResponse** response) = 0;
};
)";
  // The sample goes through the same function as the real header, wrapped line included. The
  // result has "LPCWSTR headers, LPCWSTR reasonPhrase" where the table has "LPCWSTR reasonPhrase,
  // LPCWSTR headers"; everything else is equal, so the inequality below can come only from the
  // swap.
  const auto declared =
      parameterList(swapped, "ICoreWebView2Environment", "CreateWebResourceResponse");
  // Without this, a sample that was not parsed would leave an empty optional to be dereferenced,
  // and the test would say nothing about swapped names.
  ASSERT_TRUE(declared);
  // Index 1 is the row for CreateWebResourceResponse. A row put before it in the table would make
  // this compare unrelated lists, which also differ, and the test would go on passing without
  // proving its point; the index must move with the row.
  EXPECT_NE(*declared, kPublishedParameters[1].parameters);
  // The types alone would pass.
  using Published = HRESULT (STDMETHODCALLTYPE ICoreWebView2Environment::*)(
      IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**);
  // Checked at compile time on the real declaration. The type written above names no parameters,
  // so it would fit the swapped order just as well: both have two LPCWSTR after the int.
  static_assert(
      std::is_same_v<decltype(&ICoreWebView2Environment::CreateWebResourceResponse), Published>);
}

// QueryInterface picks an interface by its id alone, so one wrong digit compiles and then makes a
// request for that interface fail at run time. The ids are compared as binary values, which leaves
// the parsing of the text and its byte order to the system.
TEST(WebViewApi, InterfaceIdsReadAsPublished) {
  // The id as the declarations hold it beside the text it must equal. There is no separate name:
  // the published text identifies the row in a failure message.
  struct Case {
    GUID declared;
    const wchar_t* published;
  };
  // Handler interfaces are listed as well as those the control implements, because the backend's
  // handlers are COM objects too and are asked for by id in the same way.
  const Case cases[] = {
      {ICoreWebView2Environment::iid, L"{B96D755E-0319-4E92-A296-23436F46A1FC}"},
      {ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::iid,
       L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
      {ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::iid,
       L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
      {ICoreWebView2Controller::iid, L"{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
      {ICoreWebView2Controller2::iid, L"{C979903E-D4CA-4228-92EB-47EE3FA96EAB}"},
      {ICoreWebView2Controller3::iid, L"{F9614724-5D2B-41DC-AEF7-73D62B51543B}"},
      {ICoreWebView2Controller4::iid, L"{97D418D5-A426-4E49-A151-E1A10F327D9E}"},
      {ICoreWebView2::iid, L"{76ECEACB-0462-4D94-AC83-423A6793775E}"},
      {ICoreWebView2_22::iid, L"{DB75DFC7-A857-4632-A398-6969DDE26C0A}"},
      {ICoreWebView2NavigationCompletedEventArgs::iid, L"{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}"},
      {ICoreWebView2NavigationCompletedEventHandler::iid,
       L"{D33A35BF-1C49-4F98-93AB-006E0533FE1C}"},
      {ICoreWebView2ProcessFailedEventArgs::iid, L"{8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}"},
      {ICoreWebView2ProcessFailedEventHandler::iid, L"{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}"},
      {ICoreWebView2Settings::iid, L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
      {ICoreWebView2Settings2::iid, L"{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}"},
      {ICoreWebView2Settings3::iid, L"{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"},
      {ICoreWebView2WebResourceRequestedEventHandler::iid,
       L"{AB00B74C-15F1-4646-80E8-E76341D25D71}"},
      {ICoreWebView2WebResourceRequestedEventArgs::iid, L"{453E667F-12C7-49D4-BE6D-DDBE7956F57A}"},
      {ICoreWebView2WebResourceRequest::iid, L"{97055CD4-512C-4264-8B5F-E3F446CEA6A5}"},
      {ICoreWebView2WebResourceResponse::iid, L"{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}"},
      {ICoreWebView2HttpRequestHeaders::iid, L"{E86CAC0E-5523-465C-B536-8FB9FC8C8C60}"},
      {ICoreWebView2Deferral::iid, L"{C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}"},
      {ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::iid,
       L"{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}"},
      {ICoreWebView2WebMessageReceivedEventHandler::iid, L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
      {ICoreWebView2WebMessageReceivedEventArgs::iid, L"{0F99A40C-E962-4207-9E92-E3D542EFF849}"},
      {ICoreWebView2NavigationStartingEventHandler::iid, L"{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}"},
      {ICoreWebView2NavigationStartingEventArgs::iid, L"{5B495469-E119-438A-9B18-7604F25F2E49}"},
      {ICoreWebView2NewWindowRequestedEventHandler::iid, L"{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}"},
      {ICoreWebView2NewWindowRequestedEventArgs::iid, L"{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}"},
      {ICoreWebView2EnvironmentOptions::iid, L"{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}"},
      {ICoreWebView2AcceleratorKeyPressedEventArgs::iid, L"{9F760F8A-FB79-42BE-9990-7B56900FA9C7}"},
      {ICoreWebView2AcceleratorKeyPressedEventHandler::iid,
       L"{B29C7E28-FA79-41A8-8E44-65811C76DCB2}"},
  };
  for (const auto& c : cases) {
    // Starts as all zeros in each round, so no row can pass on the value parsed for the row
    // before.
    GUID published{};
    // Needs the braces and hyphens of the registry form. A typing error in the table stops the
    // test here instead of being reported as a wrong declaration.
    ASSERT_EQ(IIDFromString(c.published, &published), S_OK);
    // The text is 38 characters long: 32 hexadecimal digits, 4 hyphens and 2 braces. It is
    // narrowed one character at a time for the message, which loses nothing because these are all
    // ASCII.
    EXPECT_TRUE(IsEqualGUID(c.declared, published)) << std::string(c.published, c.published + 38);
  }
}

// These types are passed by value or filled in across the DLL boundary, where both sides must
// agree on size and field order. A difference would not stop the build; it would show as wrong
// colours, tokens or flags at run time.
TEST(WebViewApi, ValueTypesHaveThePublishedLayout) {
  // COREWEBVIEW2_COLOR is four bytes, alpha first; an event token is one 64-bit value.
  EXPECT_EQ(sizeof(Color), 4u);
  // All four channels have the same type, so two swapped fields would still compile and merely
  // change the colour. Four one-byte offsets from 0 to 3 in a size of 4 also leave no room for
  // padding.
  EXPECT_EQ(offsetof(Color, a), 0u);
  EXPECT_EQ(offsetof(Color, r), 1u);
  EXPECT_EQ(offsetof(Color, g), 2u);
  EXPECT_EQ(offsetof(Color, b), 3u);
  // The add_ methods write the token through a pointer and the remove_ methods take it by value,
  // so a smaller type would let the control write past its end.
  EXPECT_EQ(sizeof(EventToken), 8u);
  // An enumeration with a narrower underlying type would no longer match the int-sized argument
  // that the filter calls take.
  EXPECT_EQ(sizeof(ResourceContext), sizeof(int));
  // The source kinds are flags of one 32-bit value; every kind at once is all bits set.
  EXPECT_EQ(sizeof(RequestSourceKinds), 4u);
  // The three named kinds are separate bits, so they combine with a bitwise or: Document with
  // ServiceWorker is 1 | 4, which is 5.
  EXPECT_EQ(static_cast<unsigned>(RequestSourceKinds::Document), 1u);
  EXPECT_EQ(static_cast<unsigned>(RequestSourceKinds::SharedWorker), 2u);
  EXPECT_EQ(static_cast<unsigned>(RequestSourceKinds::ServiceWorker), 4u);
  // More than the named kinds together, which would be 1 | 2 | 4, or 7. The cast to unsigned makes
  // the comparison independent of the sign of the underlying type.
  EXPECT_EQ(static_cast<unsigned>(RequestSourceKinds::All), 0xffffffffu);
}

}  // namespace
}  // namespace mirzu::shell::win32::api
