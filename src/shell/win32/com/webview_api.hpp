#pragma once

// The system web view control's COM interfaces, as far as this backend uses them. Written from the
// control's public Win32 reference; no file of its SDK is used. Each interface is declared with
// every slot up to the last method we call, in the published order; slots we never call carry a
// neutral name `slotNN` (NN: the slot's index in the vtable, IUnknown's three included). A wrong
// slot would only show on a real machine, so webview_api_test.cpp pins every used slot's index.
//
// The order of each interface is that of the first published release that has it; an interface is
// never changed after release (later versions add a new interface with a number), so the release
// named beside each one is where its order comes from. The unnumbered interfaces are those of the
// 1.0 line's first release, 1.0.622.22, whose interface ids they carry.

#include <objidl.h>
#include <windows.h>

#include <cstdint>

namespace mirzu::shell::win32::api {

struct EventToken {
  std::int64_t value = 0;
};

struct Color {
  BYTE a;
  BYTE r;
  BYTE g;
  BYTE b;
};

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT
enum class ResourceContext : int { All = 0 };
// COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS: a set of flags; All is every kind there is or
// will be (documents with their frames and dedicated workers, shared workers, service workers).
enum class RequestSourceKinds : unsigned {
  Document = 0x1,
  SharedWorker = 0x2,
  ServiceWorker = 0x4,
  All = 0xffffffff,
};
// COREWEBVIEW2_MOVE_FOCUS_REASON
enum class MoveFocusReason : int { Programmatic = 0 };

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

// ICoreWebView2Deferral, release 1.0.622.22.
struct ICoreWebView2Deferral : IUnknown {
  static constexpr GUID iid{
      0xc10e7f7b, 0xb585, 0x46f0, {0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0}};
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;  // 3
};

// ICoreWebView2HttpRequestHeaders, release 1.0.622.22.
struct ICoreWebView2HttpRequestHeaders : IUnknown {
  static constexpr GUID iid{
      0xe86cac0e, 0x5523, 0x465c, {0xb5, 0x36, 0x8f, 0xb9, 0xfc, 0x8c, 0x8c, 0x60}};
  // `value` is allocated with CoTaskMemAlloc; a missing header is an error result.
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;  // 3
};

// ICoreWebView2WebResourceRequest, release 1.0.622.22.
struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr GUID iid{
      0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;            // 3
  virtual HRESULT STDMETHODCALLTYPE slot4() = 0;                         // put_Uri
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE slot6() = 0;                         // put_Method
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE slot8() = 0;                         // put_Content
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** out) = 0;  // 9
};

// ICoreWebView2WebResourceResponse, release 1.0.622.22. Made by the environment and handed back
// whole; none of its own methods is called.
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID iid{
      0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
};

// ICoreWebView2WebResourceRequestedEventArgs, release 1.0.622.22.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
  virtual HRESULT STDMETHODCALLTYPE
  get_Request(ICoreWebView2WebResourceRequest** request) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE slot4() = 0;               // get_Response
  virtual HRESULT STDMETHODCALLTYPE
  put_Response(ICoreWebView2WebResourceResponse* response) = 0;                         // 5
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;  // 6
};

// ICoreWebView2WebMessageReceivedEventArgs, release 1.0.622.22.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
  // The address of the document that sent the message, as the control knows it.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;          // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;  // 4
};

// ICoreWebView2NewWindowRequestedEventArgs, release 1.0.622.22.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
  virtual HRESULT STDMETHODCALLTYPE slot3() = 0;                    // get_Uri
  virtual HRESULT STDMETHODCALLTYPE slot4() = 0;                    // put_NewWindow
  virtual HRESULT STDMETHODCALLTYPE slot5() = 0;                    // get_NewWindow
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;  // 6
};

// COREWEBVIEW2_KEY_EVENT_KIND
enum class KeyEventKind : int { KeyDown = 0, KeyUp = 1, SystemKeyDown = 2, SystemKeyUp = 3 };

// ICoreWebView2AcceleratorKeyPressedEventArgs, release 1.0.622.22.
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x9f760f8a, 0xfb79, 0x42be, {0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7}};
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(KeyEventKind* kind) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE slot5() = 0;                               // get_KeyEventLParam
  virtual HRESULT STDMETHODCALLTYPE slot6() = 0;                    // get_PhysicalKeyStatus
  virtual HRESULT STDMETHODCALLTYPE slot7() = 0;                    // get_Handled
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;  // 8
};

// ICoreWebView2NavigationStartingEventArgs, release 1.0.622.22.
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID iid{
      0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
  // The address asked for, allocated with CoTaskMemAlloc.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;     // 3
  virtual HRESULT STDMETHODCALLTYPE slot4() = 0;                  // get_IsUserInitiated
  virtual HRESULT STDMETHODCALLTYPE slot5() = 0;                  // get_IsRedirected
  virtual HRESULT STDMETHODCALLTYPE slot6() = 0;                  // get_RequestHeaders
  virtual HRESULT STDMETHODCALLTYPE slot7() = 0;                  // get_Cancel
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;  // 8
};

// ICoreWebView2NavigationCompletedEventArgs, release 1.0.622.22.
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* succeeded) = 0;  // 3
};

// ICoreWebView2ProcessFailedEventArgs, release 1.0.622.22. Whichever process failed, the page
// may never report its frame; its kind is not asked for.
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID iid{
      0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
};

// The completion and event handlers, each one Invoke after IUnknown; all release 1.0.622.22.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  static constexpr GUID iid{
      0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* made) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID iid{
      0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* made) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID iid{
      0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID iid{
      0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid{
      0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  static constexpr GUID iid{
      0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID iid{
      0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr GUID iid{
      0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID iid{
      0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// Never implemented here: scripts are run without waiting for their result.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID iid{
      0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// ICoreWebView2Settings, release 1.0.622.22.
struct ICoreWebView2Settings : IUnknown {
  static constexpr GUID iid{
      0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
  virtual HRESULT STDMETHODCALLTYPE slot3() = 0;                            // get_IsScriptEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE slot5() = 0;  // get_IsWebMessageEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE slot7() = 0;  // get_AreDefaultScriptDialogsEnabled
  virtual HRESULT STDMETHODCALLTYPE slot8() = 0;  // put_AreDefaultScriptDialogsEnabled
  virtual HRESULT STDMETHODCALLTYPE slot9() = 0;  // get_IsStatusBarEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE slot11() = 0;  // get_AreDevToolsEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE slot13() = 0;  // get_AreDefaultContextMenusEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE slot15() = 0;  // get_AreHostObjectsAllowed
  virtual HRESULT STDMETHODCALLTYPE slot16() = 0;  // put_AreHostObjectsAllowed
  virtual HRESULT STDMETHODCALLTYPE slot17() = 0;  // get_IsZoomControlEnabled
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE slot19() = 0;  // get_IsBuiltInErrorPageEnabled
  virtual HRESULT STDMETHODCALLTYPE slot20() = 0;  // put_IsBuiltInErrorPageEnabled
};

// ICoreWebView2Settings2, release 1.0.864.35: the user agent.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  static constexpr GUID iid{
      0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
  virtual HRESULT STDMETHODCALLTYPE slot21() = 0;                          // get_UserAgent
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;  // 22
};

// ICoreWebView2Settings3, release 1.0.864.35: the browser's own accelerator keys.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  static constexpr GUID iid{
      0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
  virtual HRESULT STDMETHODCALLTYPE slot23() = 0;  // get_AreBrowserAcceleratorKeysEnabled
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;  // 24
};

// ICoreWebView2, release 1.0.622.22.
struct ICoreWebView2 : IUnknown {
  static constexpr GUID iid{
      0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  // The address of the top document, allocated with CoTaskMemAlloc.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;    // 5
  virtual HRESULT STDMETHODCALLTYPE slot6() = 0;                  // NavigateToString

  // The top document is about to move: the handler may cancel it.
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;   // 7
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;  // 8

  virtual HRESULT STDMETHODCALLTYPE slot9() = 0;   // add_ContentLoading
  virtual HRESULT STDMETHODCALLTYPE slot10() = 0;  // remove_ContentLoading
  virtual HRESULT STDMETHODCALLTYPE slot11() = 0;  // add_SourceChanged
  virtual HRESULT STDMETHODCALLTYPE slot12() = 0;  // remove_SourceChanged
  virtual HRESULT STDMETHODCALLTYPE slot13() = 0;  // add_HistoryChanged
  virtual HRESULT STDMETHODCALLTYPE slot14() = 0;  // remove_HistoryChanged
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) = 0;   // 15
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;  // 16
  virtual HRESULT STDMETHODCALLTYPE slot17() = 0;  // add_FrameNavigationStarting
  virtual HRESULT STDMETHODCALLTYPE slot18() = 0;  // remove_FrameNavigationStarting
  virtual HRESULT STDMETHODCALLTYPE slot19() = 0;  // add_FrameNavigationCompleted
  virtual HRESULT STDMETHODCALLTYPE slot20() = 0;  // remove_FrameNavigationCompleted
  virtual HRESULT STDMETHODCALLTYPE slot21() = 0;  // add_ScriptDialogOpening
  virtual HRESULT STDMETHODCALLTYPE slot22() = 0;  // remove_ScriptDialogOpening
  virtual HRESULT STDMETHODCALLTYPE slot23() = 0;  // add_PermissionRequested
  virtual HRESULT STDMETHODCALLTYPE slot24() = 0;  // remove_PermissionRequested
  virtual HRESULT STDMETHODCALLTYPE
  add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) = 0;  // 25
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;               // 26
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;  // 27
  virtual HRESULT STDMETHODCALLTYPE slot28() = 0;  // RemoveScriptToExecuteOnDocumentCreated
  // The handler may be null.
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
  virtual HRESULT STDMETHODCALLTYPE slot30() = 0;                            // CapturePreview
  virtual HRESULT STDMETHODCALLTYPE slot31() = 0;                            // Reload
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;  // 32
  virtual HRESULT STDMETHODCALLTYPE slot33() = 0;  // PostWebMessageAsString
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) = 0;   // 34
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;  // 35
  virtual HRESULT STDMETHODCALLTYPE slot36() = 0;  // CallDevToolsProtocolMethod
  virtual HRESULT STDMETHODCALLTYPE slot37() = 0;  // get_BrowserProcessId
  virtual HRESULT STDMETHODCALLTYPE slot38() = 0;  // get_CanGoBack
  virtual HRESULT STDMETHODCALLTYPE slot39() = 0;  // get_CanGoForward
  virtual HRESULT STDMETHODCALLTYPE slot40() = 0;  // GoBack
  virtual HRESULT STDMETHODCALLTYPE slot41() = 0;  // GoForward
  virtual HRESULT STDMETHODCALLTYPE slot42() = 0;  // GetDevToolsProtocolEventReceiver
  virtual HRESULT STDMETHODCALLTYPE slot43() = 0;  // Stop
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) = 0;   // 44
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;  // 45
  virtual HRESULT STDMETHODCALLTYPE slot46() = 0;  // add_DocumentTitleChanged
  virtual HRESULT STDMETHODCALLTYPE slot47() = 0;  // remove_DocumentTitleChanged
  virtual HRESULT STDMETHODCALLTYPE slot48() = 0;  // get_DocumentTitle
  virtual HRESULT STDMETHODCALLTYPE slot49() = 0;  // AddHostObjectToScript
  virtual HRESULT STDMETHODCALLTYPE slot50() = 0;  // RemoveHostObjectFromScript
  virtual HRESULT STDMETHODCALLTYPE slot51() = 0;  // OpenDevToolsWindow
  virtual HRESULT STDMETHODCALLTYPE slot52() = 0;  // add_ContainsFullScreenElementChanged
  virtual HRESULT STDMETHODCALLTYPE slot53() = 0;  // remove_ContainsFullScreenElementChanged
  virtual HRESULT STDMETHODCALLTYPE slot54() = 0;  // get_ContainsFullScreenElement
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;   // 55
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;  // 56
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri,
                                ResourceContext context) = 0;  // 57
};

// ICoreWebView2_22, release 1.0.2365.46: request filters that also cover the requests of shared
// and service workers and of frames of another origin, which the older filter leaves out. Its
// chain (ICoreWebView2_2 to _21) adds slots 58 to 122, none of which is called.
struct ICoreWebView2_22 : ICoreWebView2 {
  static constexpr GUID iid{
      0xdb75dfc7, 0xa857, 0x4632, {0xa3, 0x98, 0x69, 0x69, 0xdd, 0xe2, 0x6c, 0x0a}};
  virtual HRESULT STDMETHODCALLTYPE slot58() = 0;   // RemoveWebResourceRequestedFilter
  virtual HRESULT STDMETHODCALLTYPE slot59() = 0;   // add_WindowCloseRequested
  virtual HRESULT STDMETHODCALLTYPE slot60() = 0;   // remove_WindowCloseRequested
  virtual HRESULT STDMETHODCALLTYPE slot61() = 0;   // add_WebResourceResponseReceived
  virtual HRESULT STDMETHODCALLTYPE slot62() = 0;   // remove_WebResourceResponseReceived
  virtual HRESULT STDMETHODCALLTYPE slot63() = 0;   // NavigateWithWebResourceRequest
  virtual HRESULT STDMETHODCALLTYPE slot64() = 0;   // add_DOMContentLoaded
  virtual HRESULT STDMETHODCALLTYPE slot65() = 0;   // remove_DOMContentLoaded
  virtual HRESULT STDMETHODCALLTYPE slot66() = 0;   // get_CookieManager
  virtual HRESULT STDMETHODCALLTYPE slot67() = 0;   // get_Environment
  virtual HRESULT STDMETHODCALLTYPE slot68() = 0;   // TrySuspend
  virtual HRESULT STDMETHODCALLTYPE slot69() = 0;   // Resume
  virtual HRESULT STDMETHODCALLTYPE slot70() = 0;   // get_IsSuspended
  virtual HRESULT STDMETHODCALLTYPE slot71() = 0;   // SetVirtualHostNameToFolderMapping
  virtual HRESULT STDMETHODCALLTYPE slot72() = 0;   // ClearVirtualHostNameToFolderMapping
  virtual HRESULT STDMETHODCALLTYPE slot73() = 0;   // add_FrameCreated
  virtual HRESULT STDMETHODCALLTYPE slot74() = 0;   // remove_FrameCreated
  virtual HRESULT STDMETHODCALLTYPE slot75() = 0;   // add_DownloadStarting
  virtual HRESULT STDMETHODCALLTYPE slot76() = 0;   // remove_DownloadStarting
  virtual HRESULT STDMETHODCALLTYPE slot77() = 0;   // add_ClientCertificateRequested
  virtual HRESULT STDMETHODCALLTYPE slot78() = 0;   // remove_ClientCertificateRequested
  virtual HRESULT STDMETHODCALLTYPE slot79() = 0;   // OpenTaskManagerWindow
  virtual HRESULT STDMETHODCALLTYPE slot80() = 0;   // PrintToPdf
  virtual HRESULT STDMETHODCALLTYPE slot81() = 0;   // add_IsMutedChanged
  virtual HRESULT STDMETHODCALLTYPE slot82() = 0;   // remove_IsMutedChanged
  virtual HRESULT STDMETHODCALLTYPE slot83() = 0;   // get_IsMuted
  virtual HRESULT STDMETHODCALLTYPE slot84() = 0;   // put_IsMuted
  virtual HRESULT STDMETHODCALLTYPE slot85() = 0;   // add_IsDocumentPlayingAudioChanged
  virtual HRESULT STDMETHODCALLTYPE slot86() = 0;   // remove_IsDocumentPlayingAudioChanged
  virtual HRESULT STDMETHODCALLTYPE slot87() = 0;   // get_IsDocumentPlayingAudio
  virtual HRESULT STDMETHODCALLTYPE slot88() = 0;   // add_IsDefaultDownloadDialogOpenChanged
  virtual HRESULT STDMETHODCALLTYPE slot89() = 0;   // remove_IsDefaultDownloadDialogOpenChanged
  virtual HRESULT STDMETHODCALLTYPE slot90() = 0;   // get_IsDefaultDownloadDialogOpen
  virtual HRESULT STDMETHODCALLTYPE slot91() = 0;   // OpenDefaultDownloadDialog
  virtual HRESULT STDMETHODCALLTYPE slot92() = 0;   // CloseDefaultDownloadDialog
  virtual HRESULT STDMETHODCALLTYPE slot93() = 0;   // get_DefaultDownloadDialogCornerAlignment
  virtual HRESULT STDMETHODCALLTYPE slot94() = 0;   // put_DefaultDownloadDialogCornerAlignment
  virtual HRESULT STDMETHODCALLTYPE slot95() = 0;   // get_DefaultDownloadDialogMargin
  virtual HRESULT STDMETHODCALLTYPE slot96() = 0;   // put_DefaultDownloadDialogMargin
  virtual HRESULT STDMETHODCALLTYPE slot97() = 0;   // add_BasicAuthenticationRequested
  virtual HRESULT STDMETHODCALLTYPE slot98() = 0;   // remove_BasicAuthenticationRequested
  virtual HRESULT STDMETHODCALLTYPE slot99() = 0;   // CallDevToolsProtocolMethodForSession
  virtual HRESULT STDMETHODCALLTYPE slot100() = 0;  // add_ContextMenuRequested
  virtual HRESULT STDMETHODCALLTYPE slot101() = 0;  // remove_ContextMenuRequested
  virtual HRESULT STDMETHODCALLTYPE slot102() = 0;  // add_StatusBarTextChanged
  virtual HRESULT STDMETHODCALLTYPE slot103() = 0;  // remove_StatusBarTextChanged
  virtual HRESULT STDMETHODCALLTYPE slot104() = 0;  // get_StatusBarText
  virtual HRESULT STDMETHODCALLTYPE slot105() = 0;  // get_Profile
  virtual HRESULT STDMETHODCALLTYPE slot106() = 0;  // add_ServerCertificateErrorDetected
  virtual HRESULT STDMETHODCALLTYPE slot107() = 0;  // remove_ServerCertificateErrorDetected
  virtual HRESULT STDMETHODCALLTYPE slot108() = 0;  // ClearServerCertificateErrorActions
  virtual HRESULT STDMETHODCALLTYPE slot109() = 0;  // add_FaviconChanged
  virtual HRESULT STDMETHODCALLTYPE slot110() = 0;  // remove_FaviconChanged
  virtual HRESULT STDMETHODCALLTYPE slot111() = 0;  // get_FaviconUri
  virtual HRESULT STDMETHODCALLTYPE slot112() = 0;  // GetFavicon
  virtual HRESULT STDMETHODCALLTYPE slot113() = 0;  // Print
  virtual HRESULT STDMETHODCALLTYPE slot114() = 0;  // ShowPrintUI
  virtual HRESULT STDMETHODCALLTYPE slot115() = 0;  // PrintToPdfStream
  virtual HRESULT STDMETHODCALLTYPE slot116() = 0;  // PostSharedBufferToScript
  virtual HRESULT STDMETHODCALLTYPE slot117() = 0;  // add_LaunchingExternalUriScheme
  virtual HRESULT STDMETHODCALLTYPE slot118() = 0;  // remove_LaunchingExternalUriScheme
  virtual HRESULT STDMETHODCALLTYPE slot119() = 0;  // get_MemoryUsageTargetLevel
  virtual HRESULT STDMETHODCALLTYPE slot120() = 0;  // put_MemoryUsageTargetLevel
  virtual HRESULT STDMETHODCALLTYPE slot121() = 0;  // get_FrameId
  virtual HRESULT STDMETHODCALLTYPE slot122() = 0;  // ExecuteScriptWithResult
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, ResourceContext context, RequestSourceKinds kinds) = 0;  // 123
};

// ICoreWebView2Controller, release 1.0.622.22.
struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID iid{
      0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
  virtual HRESULT STDMETHODCALLTYPE slot3() = 0;                         // get_IsVisible
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;     // 4
  virtual HRESULT STDMETHODCALLTYPE slot5() = 0;                         // get_Bounds
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;         // 6
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) = 0;   // 8
  virtual HRESULT STDMETHODCALLTYPE slot9() = 0;                         // add_ZoomFactorChanged
  virtual HRESULT STDMETHODCALLTYPE slot10() = 0;                        // remove_ZoomFactorChanged
  virtual HRESULT STDMETHODCALLTYPE slot11() = 0;                        // SetBoundsAndZoomFactor
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE slot13() = 0;  // add_MoveFocusRequested
  virtual HRESULT STDMETHODCALLTYPE slot14() = 0;  // remove_MoveFocusRequested
  virtual HRESULT STDMETHODCALLTYPE slot15() = 0;  // add_GotFocus
  virtual HRESULT STDMETHODCALLTYPE slot16() = 0;  // remove_GotFocus
  virtual HRESULT STDMETHODCALLTYPE slot17() = 0;  // add_LostFocus
  virtual HRESULT STDMETHODCALLTYPE slot18() = 0;  // remove_LostFocus
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventToken* token) = 0;   // 19
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;  // 20
  virtual HRESULT STDMETHODCALLTYPE slot21() = 0;                             // get_ParentWindow
  virtual HRESULT STDMETHODCALLTYPE slot22() = 0;                             // put_ParentWindow
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;  // 23
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                              // 24
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) = 0;  // 25
};

// ICoreWebView2Controller2, release 1.0.774.44: the default background colour.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  static constexpr GUID iid{
      0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
  virtual HRESULT STDMETHODCALLTYPE slot26() = 0;  // get_DefaultBackgroundColor
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color colour) = 0;  // 27
};

// ICoreWebView2Controller3, release 1.0.774.44: the rasterization scale, by default the monitor's
// DPI scale times the user's text scale.
struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  static constexpr GUID iid{
      0xf9614724, 0x5d2b, 0x41dc, {0xae, 0xf7, 0x73, 0xd6, 0x2b, 0x51, 0x54, 0x3b}};
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;  // 28
  virtual HRESULT STDMETHODCALLTYPE slot29() = 0;  // put_RasterizationScale
  virtual HRESULT STDMETHODCALLTYPE slot30() = 0;  // get_ShouldDetectMonitorScaleChanges
  virtual HRESULT STDMETHODCALLTYPE slot31() = 0;  // put_ShouldDetectMonitorScaleChanges
  virtual HRESULT STDMETHODCALLTYPE slot32() = 0;  // add_RasterizationScaleChanged
  virtual HRESULT STDMETHODCALLTYPE slot33() = 0;  // remove_RasterizationScaleChanged
  virtual HRESULT STDMETHODCALLTYPE slot34() = 0;  // get_BoundsMode
  virtual HRESULT STDMETHODCALLTYPE slot35() = 0;  // put_BoundsMode
};

// ICoreWebView2Controller4, release 1.0.1185.39: whether the control opens what is dropped on it
// from another program.
struct ICoreWebView2Controller4 : ICoreWebView2Controller3 {
  static constexpr GUID iid{
      0x97d418d5, 0xa426, 0x4e49, {0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e}};
  virtual HRESULT STDMETHODCALLTYPE slot36() = 0;                           // get_AllowExternalDrop
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) = 0;  // 37
};

// ICoreWebView2Environment, release 1.0.622.22.
struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID iid{
      0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) = 0;  // 3
  // `headers`: "Name: value" lines joined by CR LF.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;  // 4
};

// ICoreWebView2EnvironmentOptions, release 1.0.622.22: implemented by us and handed to the
// runtime, which reads it through the getters.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID iid{
      0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;      // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                        // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                        // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  // 9
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
  // 10
};

// The installed runtime's own entry point, exported by its client library. The first argument is
// passed as a full int: read as a byte or as an int, 1 is 1.
using CreateWebViewEnvironment = HRESULT(STDMETHODCALLTYPE*)(
    int checkRunningInstance, int runtimeKind, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);
inline constexpr char kCreateEnvironmentEntry[] = "CreateWebViewEnvironmentWithOptionsInternal";
// The runtime kind that names the installed (evergreen) runtime.
inline constexpr int kInstalledRuntime = 0;
// The client library below the runtime's version folder.
inline constexpr wchar_t kClientLibrary[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// The runtime these declarations were checked against: the first of the 1.0 line, which every
// interface above without a release of its own comes from. Older runtimes lack them.
inline constexpr wchar_t kDeclaredRuntimeVersion[] = L"86.0.616.0";

}  // namespace mirzu::shell::win32::api
