#include "shell/win32/dialogs.hpp"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/system_library_windows.hpp"

namespace mirzu::shell::win32 {

namespace {

// Only Common Controls 6 has it; looked up at run time so that a missing manifest still gets the
// message box rather than a program that cannot load.
using TaskDialogIndirectFunction = HRESULT WINAPI(const TASKDIALOGCONFIG* config, int* button,
                                                  int* radioButton, BOOL* verification);

HRESULT CALLBACK onDialogEvent(HWND, UINT event, WPARAM, LPARAM, LONG_PTR) {
  if (event == TDN_HYPERLINK_CLICKED) {
    // Only the one link of this dialog exists; its address is ours, never the page's.
    ShellExecuteW(nullptr, L"open", std::wstring(kRuntimeDownloadPage).c_str(), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

std::wstring missingRuntimeText(bool withLink) {
  std::wstring text =
      L"The Microsoft Edge WebView2 Runtime was not found on this computer. Mirzu needs it to "
      L"show its window.\n\nDownload and install it from ";
  const std::wstring page(kRuntimeDownloadPage);
  text += withLink ? L"<a href=\"" + page + L"\">" + page + L"</a>" : page;
  text +=
      L", then start Mirzu again.\n\nIf the runtime is installed, it may have been installed for "
      L"another user account only.";
  return text;
}

void showMissingRuntimeDialog(HWND owner) {
  // The link opens through the shell, which needs COM on this thread.
  const HRESULT apartment =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct LeaveApartment {
    bool joined;
    ~LeaveApartment() {
      if (joined) CoUninitialize();
    }
  } leave{SUCCEEDED(apartment)};
  const std::wstring title(kErrorTitle);
  if (auto* taskDialog = platform::systemFunction<TaskDialogIndirectFunction>(
          L"comctl32.dll", "TaskDialogIndirect")) {
    const std::wstring content = missingRuntimeText(true);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = content.c_str();
    config.pfCallback = onDialogEvent;
    if (SUCCEEDED(taskDialog(&config, nullptr, nullptr, nullptr))) return;
  }
  MessageBoxW(owner, missingRuntimeText(false).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace mirzu::shell::win32
