// A library in the runtime client library's place that lacks its entry point, as a damaged or
// foreign installation would.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironment() {
  return E_NOTIMPL;
}
