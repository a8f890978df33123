# What the Windows cross build takes from elsewhere: the Brotli decoder built from Debian's source
# package, GoogleTest built from Debian's source, and the host build's generated sources (the
# packer and the configuration generator run natively, once, in the host build tree).
set(MIRZU_HOST_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build tree whose generated sources the cross build compiles")
set(MIRZU_BROTLI_SOURCE_DIR ${CMAKE_SOURCE_DIR}/.deps/brotli CACHE PATH "Debian's brotli source (scripts/fetch-brotli-source)")
set(MIRZU_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source (Debian package googletest)")

foreach(generated src/assets/generated/embedded_assets.cpp src/config/generated_context.cpp)
  if(NOT EXISTS ${MIRZU_HOST_BUILD_DIR}/${generated})
    message(FATAL_ERROR "${MIRZU_HOST_BUILD_DIR}/${generated} is missing: build the host tree first (make build)")
  endif()
endforeach()
set(MIRZU_HOST_ASSET_SOURCE ${MIRZU_HOST_BUILD_DIR}/src/assets/generated/embedded_assets.cpp)
set(MIRZU_HOST_CONTEXT_SOURCE ${MIRZU_HOST_BUILD_DIR}/src/config/generated_context.cpp)

# Unicode Win32 entry points, no min/max macros, Windows 10 declarations.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        WINVER=0x0A00)

if(NOT EXISTS ${MIRZU_BROTLI_SOURCE_DIR}/c/include/brotli/decode.h)
  message(FATAL_ERROR "no brotli source in ${MIRZU_BROTLI_SOURCE_DIR}: run scripts/install-deps")
endif()
file(GLOB brotli_decoder_sources ${MIRZU_BROTLI_SOURCE_DIR}/c/common/*.c
     ${MIRZU_BROTLI_SOURCE_DIR}/c/dec/*.c)
add_library(mirzu_brotli_decoder STATIC ${brotli_decoder_sources})
target_include_directories(mirzu_brotli_decoder SYSTEM PUBLIC ${MIRZU_BROTLI_SOURCE_DIR}/c/include)
# Third-party code: built as its authors wrote it, not under our warning set.
target_compile_options(mirzu_brotli_decoder PRIVATE -w)
add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
target_link_libraries(PkgConfig::BROTLI INTERFACE mirzu_brotli_decoder)
# The encoder only for the test fixtures that compress; the program itself never encodes.
file(GLOB brotli_encoder_sources ${MIRZU_BROTLI_SOURCE_DIR}/c/enc/*.c)
add_library(mirzu_brotli_encoder STATIC EXCLUDE_FROM_ALL ${brotli_encoder_sources})
target_link_libraries(mirzu_brotli_encoder PUBLIC mirzu_brotli_decoder)
target_compile_options(mirzu_brotli_encoder PRIVATE -w)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${MIRZU_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest's own list already names its targets GTest::gtest and the like.
foreach(library gtest gtest_main gmock gmock_main)
  target_compile_options(${library} PRIVATE -w)
endforeach()

find_package(Threads REQUIRED)
