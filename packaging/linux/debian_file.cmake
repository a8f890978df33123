# The Debian package's version, architecture and file: build/mirzu_<version>_<arch>.deb. A
# pre-release ("1.2.0-rc.1") becomes "1.2.0~rc.1", which Debian sorts before the release.
string(JSON mirzu_config_version GET "${MIRZU_CONFIG}" version)
string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+)-" "\\1~" MIRZU_DEB_VERSION
                     "${mirzu_config_version}")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE MIRZU_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(MIRZU_DEB_FILE ${CMAKE_BINARY_DIR}/${PROJECT_NAME}_${MIRZU_DEB_VERSION}_${MIRZU_DEB_ARCH}.deb)
