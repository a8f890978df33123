/*
 * Implements the WebView2 environment options as a small COM object that stores each value and
 * reads it back. Strings are kept as std::wstring and leave as fresh copies, so a caller never
 * holds a pointer into the object. Reference counting and QueryInterface come from ComObject.
 */
#include "shell/win32/com/environment_options.hpp"

#include <objbase.h>

#include <string>

#include "shell/win32/com/object.hpp"

namespace mirzu::shell::win32 {
namespace {

// A copy the caller frees with CoTaskMemFree, as the interface's getters promise.
HRESULT giveCopy(const std::wstring& text, LPWSTR* out) {
  // The size includes the terminator: "abc" needs room for four wide characters.
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!*out) return E_OUTOFMEMORY;
  // std::wstring::copy writes no terminator, so the next line adds it.
  text.copy(*out, text.size());
  (*out)[text.size()] = L'\0';
  return S_OK;
}

class EnvironmentOptions final : public ComObject<api::ICoreWebView2EnvironmentOptions> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return giveCopy(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null argument is stored as an empty string, since a std::wstring must not be assigned from
    // a null pointer.
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return giveCopy(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return giveCopy(targetVersion_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    targetVersion_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = singleSignOn_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    singleSignOn_ = allow;
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;  // empty: the system's
  // Starts out filled in, so the getter reports this version unless another is set.
  std::wstring targetVersion_ = api::kDeclaredRuntimeVersion;
  BOOL singleSignOn_ = FALSE;
};

}  // namespace

ComPtr<api::ICoreWebView2EnvironmentOptions> makeEnvironmentOptions() {
  // The object starts with a count of one, and adopt takes over that reference; an extra AddRef
  // would keep it alive for good.
  return ComPtr<api::ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions);
}

}  // namespace mirzu::shell::win32
