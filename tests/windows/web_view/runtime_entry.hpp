#pragma once

#include <windows.h>

namespace mirzu::windows_tests {

// The per-user entry that the web view runtime's installer writes, present while this object
// lives. Under Wine no runtime is installed; the other suites of the prefix must find none.
class RuntimeEntry {
 public:
  RuntimeEntry() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kClientKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return;
    const wchar_t version[] = L"120.0.2210.91";
    written_ = RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                              sizeof version) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~RuntimeEntry() { RegDeleteTreeW(HKEY_CURRENT_USER, kClientKey); }
  RuntimeEntry(const RuntimeEntry&) = delete;
  RuntimeEntry& operator=(const RuntimeEntry&) = delete;

  bool written() const { return written_; }

 private:
  static constexpr const wchar_t* kClientKey =
      L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  bool written_ = false;
};

}  // namespace mirzu::windows_tests
