# The installer's file: build-windows/mirzu-<version>-setup.exe, the version as the configuration
# writes it.
string(JSON MIRZU_VERSION GET "${MIRZU_CONFIG}" version)
set(MIRZU_INSTALLER_FILE ${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${MIRZU_VERSION}-setup.exe)
