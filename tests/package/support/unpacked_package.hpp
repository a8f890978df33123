#pragma once

#include <filesystem>

#include "package_facts.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {

// The Debian package under test, unpacked with `dpkg-deb -x` into a temporary root
// that goes with the object.
class UnpackedPackage {
 public:
  UnpackedPackage();
  const std::filesystem::path& root() const { return root_.path(); }
  // What users start: the launcher.
  std::filesystem::path program() const { return root() / "usr/bin/mirzu"; }
  // The program the launcher starts, a private executable of the package.
  std::filesystem::path privateProgram() const { return root() / "usr" / kInstalledProgram; }

 private:
  TempDir root_;
};

}  // namespace mirzu::e2e
