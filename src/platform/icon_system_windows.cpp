/*
 * Loads icons from the running executable's resources and turns them into raw pixels through GDI.
 * Control runs down a chain: the icon system gives the module, the module loads an icon at a size,
 * the icon splits into colour and mask bitmaps, and a bitmap copies out its rows. Icons and
 * bitmaps own their handles separately, so a bitmap stays usable after its icon is gone. Failures
 * travel as SystemError values, except in the pixel copy, which reports 0 rows.
 */
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/icon_system.hpp"

namespace mirzu::platform {

namespace {

std::unexpected<SystemError> lastError(const char* what) {
  // Read before anything else, because a later system call could overwrite the thread's last
  // error.
  const DWORD code = GetLastError();
  return std::unexpected(
      SystemError{static_cast<std::uint32_t>(HRESULT_FROM_WIN32(code)),
                  std::string(what) + " failed (error " + std::to_string(code) + ")"});
}

// A screen device context for GetDIBits, released when done.
class ScreenContext {
 public:
  ScreenContext() : context_(GetDC(nullptr)) {}
  ~ScreenContext() {
    if (context_) ReleaseDC(nullptr, context_);
  }
  // A copy would release the same device context twice.
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC get() const { return context_; }

 private:
  HDC context_;
};

struct DeleteBitmap {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
struct DestroyIconHandle {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};

class GdiBitmap final : public Bitmap {
 public:
  explicit GdiBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}

  std::uint32_t readTopDown32(std::uint32_t width, std::uint32_t height,
                              std::span<std::uint8_t> out) const override {
    // Four bytes a pixel: a 32 by 32 image needs 4096 bytes. The product is widened to size_t
    // first, and a shorter buffer is refused because GDI writes without knowing its size.
    if (out.size() < static_cast<std::size_t>(width) * height * 4) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // Negative: the rows come top-down.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ScreenContext screen;
    if (!screen.get()) return 0;
    const int lines =
        GetDIBits(screen.get(), bitmap_.get(), 0, height, out.data(), &info, DIB_RGB_COLORS);
    return lines > 0 ? static_cast<std::uint32_t>(lines) : 0;
  }

 private:
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap> bitmap_;
};

class GdiIcon final : public Icon {
 public:
  explicit GdiIcon(HICON icon) : icon_(icon) {}

  std::expected<IconParts, SystemError> parts() const override {
    ICONINFO info{};
    // GetIconInfo creates new bitmaps that the caller must delete, so each goes straight into an
    // owning GdiBitmap. A monochrome icon has no colour bitmap, which leaves `colour` empty.
    if (!GetIconInfo(icon_.get(), &info)) return lastError("GetIconInfo");
    IconParts parts;
    if (info.hbmColor) parts.colour = std::make_unique<GdiBitmap>(info.hbmColor);
    if (info.hbmMask) parts.mask = std::make_unique<GdiBitmap>(info.hbmMask);
    return parts;
  }

 private:
  std::unique_ptr<std::remove_pointer_t<HICON>, DestroyIconHandle> icon_;
};

class ExecutableModule final : public Module {
 public:
  explicit ExecutableModule(HMODULE module) : module_(module) {}

  std::expected<std::unique_ptr<Icon>, SystemError> loadIcon(std::uint16_t resourceId, int width,
                                                             int height) const override {
    // LR_DEFAULTCOLOR: the image in its own colours, never turned monochrome.
    HANDLE icon = LoadImageW(module_, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, width, height,
                             LR_DEFAULTCOLOR);
    if (!icon) return lastError("LoadImageW");
    // Loaded without LR_SHARED, the icon belongs to the caller, and GdiIcon destroys it.
    return std::unique_ptr<Icon>(std::make_unique<GdiIcon>(static_cast<HICON>(icon)));
  }

 private:
  // The executable's own handle: never freed.
  HMODULE module_;
};

class Win32IconSystem final : public IconSystem {
 public:
  int metric(SystemMetric which) const override {
    return GetSystemMetrics(which == SystemMetric::IconWidth ? SM_CXICON : SM_CYICON);
  }

  std::expected<std::unique_ptr<Module>, SystemError> ownModule() const override {
    HMODULE module = GetModuleHandleW(nullptr);
    if (!module) return lastError("GetModuleHandleW");
    return std::unique_ptr<Module>(std::make_unique<ExecutableModule>(module));
  }
};

}  // namespace

std::unique_ptr<IconSystem> makeIconSystem() {
  return std::make_unique<Win32IconSystem>();
}

}  // namespace mirzu::platform
