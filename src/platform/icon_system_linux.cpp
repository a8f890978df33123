/*
 * Serves icons from icon files held in memory. A lookup runs from the icon system to its module,
 * which finds the group by id, picks the entry for the requested size and decodes it into an icon
 * holding its own pixels. PNG entries and bitmap entries take separate paths, but both end as
 * 32-bit pixels plus a mask at exactly the requested size. Failures travel back as SystemError
 * values. The system and its modules only view the icon groups, so those must outlive both.
 */
#include "platform/icon_system_linux.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ico_file.hpp"

namespace mirzu::platform {

namespace {

// HRESULTs of the failures, as the system on which the icon services are modelled gives them.
constexpr std::uint32_t kInvalidData = 0x8007000D;
constexpr std::uint32_t kInvalidParameter = 0x80070057;
constexpr std::uint32_t kResourceNotFound = 0x80070716;

constexpr int kDefaultIconSide = 32;

// Gives up one reference. unique_ptr skips its deleter for null, so g_object_unref never sees a
// null pointer here.
struct GObjectRelease {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

struct GErrorRelease {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

// Takes ownership of `error`, which may be null: the steps that fail without filling in a GError
// then report "no image". The text is copied into the result before `owned` frees it.
std::unexpected<SystemError> decodeFailure(GError* error) {
  GErrorPtr owned(error);
  return std::unexpected(SystemError{kInvalidData, std::string("icon image unreadable: ") +
                                                       (owned ? owned->message : "no image")});
}

// Decodes a PNG stream at the requested size into straight-alpha BGRA.
std::expected<std::vector<std::uint8_t>, SystemError> decodePng(
    std::span<const std::uint8_t> stream, std::uint32_t width, std::uint32_t height) {
  GError* error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &error));
  if (!loader) return decodeFailure(error);
  if (!gdk_pixbuf_loader_write(loader.get(), stream.data(), stream.size(), &error)) {
    // A loader has to be closed before its last reference goes. Passing null for the error keeps
    // the write's own error as the one reported.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return decodeFailure(error);
  }
  if (!gdk_pixbuf_loader_close(loader.get(), &error)) return decodeFailure(error);
  // Borrowed: the loader owns this pixbuf, so it is not wrapped in a GObjectPtr and must not be
  // used after the loader is gone.
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded) return decodeFailure(nullptr);

  // Makes a new pixbuf that has four channels whether or not the PNG had alpha; the `x * 4` step
  // in the copy below depends on that. FALSE means no colour is turned transparent.
  GObjectPtr<GdkPixbuf> withAlpha(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!withAlpha) return decodeFailure(nullptr);
  GObjectPtr<GdkPixbuf> sized;
  if (static_cast<std::uint32_t>(gdk_pixbuf_get_width(withAlpha.get())) == width &&
      static_cast<std::uint32_t>(gdk_pixbuf_get_height(withAlpha.get())) == height) {
    sized = std::move(withAlpha);
  } else {
    sized.reset(gdk_pixbuf_scale_simple(withAlpha.get(), static_cast<int>(width),
                                        static_cast<int>(height), GDK_INTERP_HYPER));
    if (!sized) return decodeFailure(nullptr);
  }

  const guint8* rows = gdk_pixbuf_read_pixels(sized.get());
  // Rows may be padded, so the source advances by its rowstride while the output is packed at
  // width * 4.
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(sized.get()));
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Swaps red and blue and keeps green and alpha: the RGBA bytes 10, 20, 30, 255 are written
      // as 30, 20, 10, 255.
      const guint8* rgba = rows + y * stride + x * 4;
      std::uint8_t* out = bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      out[0] = rgba[2];
      out[1] = rgba[1];
      out[2] = rgba[0];
      out[3] = rgba[3];
    }
  }
  return bgra;
}

class MemoryBitmap final : public Bitmap {
 public:
  MemoryBitmap(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}

  // Copies the top left part common to both sizes, without scaling, and returns the number of
  // lines written. Output lines are spaced by the requested width, source lines by the bitmap's
  // own. A 16x16 bitmap read as 32x32 into 4096 bytes writes 64 bytes at every 128 and returns 16;
  // the rest of `out` is left untouched.
  std::uint32_t readTopDown32(std::uint32_t width, std::uint32_t height,
                              std::span<std::uint8_t> out) const override {
    const std::uint32_t lines = std::min(height, height_);
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(width, width_)) * 4;
    const std::size_t outStride = static_cast<std::size_t>(width) * 4;
    std::uint32_t copied = 0;
    // Stops before a line that would not fit whole: with 128-byte lines, an `out` of 1000 bytes
    // takes 7.
    for (; copied < lines && (copied + 1) * outStride <= out.size(); ++copied) {
      std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(std::size_t{copied} * width_ * 4),
                  rowBytes, out.begin() + static_cast<std::ptrdiff_t>(copied * outStride));
    }
    return copied;
  }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<std::uint8_t> pixels_;
};

class MemoryIcon final : public Icon {
 public:
  explicit MemoryIcon(DecodedIcon image) : image_(std::move(image)) {}

  std::expected<IconParts, SystemError> parts() const override {
    IconParts parts;
    if (image_.colour) {
      // The pixels are copied, so the parts do not depend on the icon's lifetime and can be asked
      // for repeatedly. An image without colour yields just its mask.
      parts.colour = std::make_unique<MemoryBitmap>(image_.width, image_.height, *image_.colour);
    }
    parts.mask = std::make_unique<MemoryBitmap>(image_.width, image_.height, image_.mask);
    return parts;
  }

 private:
  DecodedIcon image_;
};

std::expected<DecodedIcon, SystemError> decodeEntry(const IcoEntry& entry, std::uint32_t width,
                                                    std::uint32_t height) {
  if (isPngStream(entry.data)) {
    std::expected<std::vector<std::uint8_t>, SystemError> colour =
        decodePng(entry.data, width, height);
    if (!colour.has_value()) return std::unexpected(colour.error());
    // Must be derived before the colour pixels are moved into the result on the next line.
    std::vector<std::uint8_t> mask = maskFromAlpha(colour.value());
    return DecodedIcon{width, height, std::move(colour.value()), std::move(mask)};
  }
  std::optional<DecodedIcon> bitmap = decodeIcoBitmap(entry.data);
  if (!bitmap)
    return std::unexpected(SystemError{kInvalidData, "icon image unreadable: unsupported bitmap"});
  // A bitmap already at the requested size is handed on without resampling. Otherwise mask and
  // colour go through the same nearest-pixel scaling, so they stay aligned.
  if (bitmap->width == width && bitmap->height == height) return std::move(*bitmap);
  DecodedIcon scaled{width, height, std::nullopt,
                     scaleNearest(bitmap->mask, bitmap->width, bitmap->height, width, height)};
  if (bitmap->colour) {
    scaled.colour = scaleNearest(*bitmap->colour, bitmap->width, bitmap->height, width, height);
  }
  return scaled;
}

class EmbeddedModule final : public Module {
 public:
  explicit EmbeddedModule(std::span<const IconGroupResource> groups) : groups_(groups) {}

  std::expected<std::unique_ptr<Icon>, SystemError> loadIcon(std::uint16_t resourceId, int width,
                                                             int height) const override {
    // Checked before the casts to unsigned below, where -1 would turn into 4294967295.
    if (width < 1 || height < 1) {
      return std::unexpected(SystemError{kInvalidParameter, "icon size must be positive"});
    }
    // With duplicate ids the first group wins.
    const auto group = std::find_if(groups_.begin(), groups_.end(),
                                    [&](const IconGroupResource& g) { return g.id == resourceId; });
    if (group == groups_.end()) {
      return std::unexpected(SystemError{
          kResourceNotFound, "icon resource " + std::to_string(resourceId) + " not found"});
    }
    std::optional<std::vector<IcoEntry>> entries = parseIcoFile(group->iconFile);
    const std::optional<std::size_t> chosen =
        entries ? chooseIcoEntry(*entries, static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height))
                : std::nullopt;
    // An unparseable file and a file without a usable entry give the same error. `entries` is
    // tested first, as it is dereferenced below.
    if (!entries || !chosen) {
      return std::unexpected(SystemError{
          kInvalidData, "icon resource " + std::to_string(resourceId) + " holds no icon image"});
    }
    std::expected<DecodedIcon, SystemError> image = decodeEntry(
        (*entries)[*chosen], static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (!image.has_value()) return std::unexpected(image.error());
    return std::unique_ptr<Icon>(std::make_unique<MemoryIcon>(std::move(image.value())));
  }

 private:
  std::span<const IconGroupResource> groups_;
};

class EmbeddedIconSystem final : public IconSystem {
 public:
  EmbeddedIconSystem(std::span<const IconGroupResource> groups, int iconSide)
      : groups_(groups), iconSide_(iconSide) {}

  // Gives the same side length whichever metric is asked for.
  int metric(SystemMetric) const override { return iconSide_; }

  std::expected<std::unique_ptr<Module>, SystemError> ownModule() const override {
    return std::unique_ptr<Module>(std::make_unique<EmbeddedModule>(groups_));
  }

 private:
  std::span<const IconGroupResource> groups_;
  int iconSide_;
};

}  // namespace

std::unique_ptr<IconSystem> makeEmbeddedIconSystem(std::span<const IconGroupResource> groups,
                                                   int iconSide) {
  return std::make_unique<EmbeddedIconSystem>(groups, iconSide);
}

std::unique_ptr<IconSystem> makeIconSystem() {
  return makeEmbeddedIconSystem(embeddedIconGroups(), kDefaultIconSide);
}

}  // namespace mirzu::platform
