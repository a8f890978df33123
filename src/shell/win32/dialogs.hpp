#pragma once

#include <windows.h>

#include <string_view>

namespace mirzu::shell::win32 {

// The texts of the missing-runtime dialog.
inline constexpr std::wstring_view kErrorTitle = L"Error";
inline constexpr std::wstring_view kRuntimeDownloadPage =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

// The dialog's content: the runtime was not found, where to get it (a link), and that an
// installation for another user account does not count.
std::wstring missingRuntimeText(bool withLink);

// Shows the "Error" task dialog (error icon, OK) and returns when it has been dismissed. A press
// on the link opens the download page in the user's browser. Where the system has no task
// dialog, a message box says the same.
void showMissingRuntimeDialog(HWND owner);

}  // namespace mirzu::shell::win32
