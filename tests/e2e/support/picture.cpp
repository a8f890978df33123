/*
 * Keeps pixels as tightly packed RGB bytes and moves them between window shots and image files
 * through GdkPixbuf. Reading copies pixel by pixel into that layout, whatever the file's row
 * padding or alpha; writing lends the buffer to the library as it is.
 */
#include "picture.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <stdexcept>

namespace mirzu::e2e {

namespace {

struct Unref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

// Takes over the error and frees it, so it may be called once per error; the text is copied first.
std::string takeMessage(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

// Starts black, as the vector zero-fills its three bytes per pixel.
Picture::Picture(int width, int height)
    : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height * 3) {}

Picture Picture::ofShot(const Shot& shot) {
  Picture picture(shot.width(), shot.height());
  // A shot is addressed from its own left and top, a picture from (0, 0), hence the shift.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      picture.set(x, y, shot.at(shot.left() + x, shot.top() + y));
  return picture;
}

Picture Picture::readPng(const std::filesystem::path& path) {
  GError* error = nullptr;
  const Pixbuf pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (!pixbuf) throw std::runtime_error("cannot read " + path.string() + ": " + takeMessage(error));
  GdkPixbuf* p = pixbuf.get();
  if (gdk_pixbuf_get_bits_per_sample(p) != 8)
    throw std::runtime_error(path.string() + " is not an 8-bit picture");
  const int channels = gdk_pixbuf_get_n_channels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  const guchar* pixels = gdk_pixbuf_read_pixels(p);
  Picture picture(gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      // Rows may be padded, so they are a stride apart, not width × channels; a fourth channel,
      // alpha, is skipped.
      const guchar* px = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      picture.set(x, y, {px[0], px[1], px[2]});
    }
  return picture;
}

void Picture::writePng(const std::filesystem::path& path) const {
  // The pixbuf borrows rgb_ without copying or freeing it, so it must not outlive this picture.
  const Pixbuf pixbuf(gdk_pixbuf_new_from_data(rgb_.data(), GDK_COLORSPACE_RGB, FALSE, 8, width_,
                                               height_, width_ * 3, nullptr, nullptr));
  GError* error = nullptr;
  if (!gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &error, nullptr))
    throw std::runtime_error("cannot write " + path.string() + ": " + takeMessage(error));
}

// Pixels lie row by row: in a picture 4 wide, (2, 1) starts at byte (1 × 4 + 2) × 3 = 18.
// Coordinates are not checked and must lie inside the picture.
Rgb Picture::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

void Picture::set(int x, int y, Rgb colour) {
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  rgb_[i] = static_cast<std::uint8_t>(colour.red);
  rgb_[i + 1] = static_cast<std::uint8_t>(colour.green);
  rgb_[i + 2] = static_cast<std::uint8_t>(colour.blue);
}

}  // namespace mirzu::e2e
