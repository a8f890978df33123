#pragma once

// What the build knows of the package under test, from the configuration file (compile definitions
// of the support library).
namespace mirzu::e2e {

inline constexpr const char* kPackageFile = MIRZU_PACKAGE_FILE;
inline constexpr const char* kPackageVersion = MIRZU_PACKAGE_VERSION;
inline constexpr const char* kConfigVersion = MIRZU_CONFIG_VERSION;
inline constexpr const char* kIdentifier = MIRZU_IDENTIFIER;
inline constexpr const char* kSourceDir = MIRZU_SOURCE_DIR;
// Where the package puts the program that its launcher, /usr/bin/mirzu, starts (under /usr).
inline constexpr const char* kInstalledProgram = MIRZU_INSTALLED_PROGRAM;

}  // namespace mirzu::e2e
