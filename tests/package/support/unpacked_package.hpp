#pragma once

#include <filesystem>

#include "temp_dir.hpp"

namespace mirzu::e2e {

// The Debian package under test, unpacked with `dpkg-deb -x` into a temporary root
// that goes with the object.
class UnpackedPackage {
 public:
  UnpackedPackage();
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path program() const { return root() / "usr/bin/mirzu"; }

 private:
  TempDir root_;
};

}  // namespace mirzu::e2e
