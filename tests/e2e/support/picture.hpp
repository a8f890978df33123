#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "x_connection.hpp"

namespace mirzu::e2e {

// An RGB picture in memory, (0, 0) at its top-left: a shot of the real window or a picture
// Chromium rendered.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height);
  static Picture ofShot(const Shot& shot);
  // Throws when the file cannot be read as a picture.
  static Picture readPng(const std::filesystem::path& path);
  void writePng(const std::filesystem::path& path) const;

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb colour);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace mirzu::e2e
