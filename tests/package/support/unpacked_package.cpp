/*
 * Unpacks the package into the object's temporary root and throws with dpkg-deb's output on
 * failure, so a constructed object always holds a completed unpacking.
 */
#include "unpacked_package.hpp"

#include <stdexcept>

#include "command.hpp"
#include "package_facts.hpp"

namespace mirzu::e2e {

UnpackedPackage::UnpackedPackage() {
  const CommandOutcome unpacked = runCommand({"dpkg-deb", "-x", kPackageFile, root().string()});
  if (!unpacked.status.exitedWith(0))
    throw std::runtime_error(std::string("dpkg-deb -x ") + kPackageFile + ": " +
                             unpacked.status.describe() + "\n" + unpacked.output);
}

}  // namespace mirzu::e2e
