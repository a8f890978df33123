# How the test code is compiled in the host's presets: the tests' own files unoptimised, and the ones
# that use GoogleTest with one precompiled header of GoogleTest and the standard headers.
#
# Test programs mostly wait for a display, a child process or the engine, so their own code gains
# nothing from the optimiser, while parsing and optimising GoogleTest's templates was most of the
# build. The product's libraries they link keep the preset's flags: the release and sanitizer
# suites still test the product as that preset builds it.
#
# Called once, after every folder of tests/ is added: each C++ target defined there is test code.

# GCC takes a precompiled header only where the flags it was made with match the user's, and
# -Winvalid-pch with -Werror makes a mismatch an error rather than a silently slower build. The
# header is made once, in a target of its own whose flags are the test code's.
set(mirzu_test_pch_headers
  <gtest/gtest.h>
  <algorithm> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <expected> <filesystem>
  <fstream> <functional> <map> <memory> <optional> <set> <span> <sstream> <stdexcept> <string>
  <string_view> <thread> <utility> <vector>)

# Unoptimised, and therefore without _FORTIFY_SOURCE, which needs the optimiser (glibc warns, and
# the warning is an error); the hardening is the shipped program's, which is not test code.
# The GTK and X libraries' flags bring -pthread (it defines _REENTRANT), so every test file has it.
set(mirzu_test_compile_options "$<$<COMPILE_LANGUAGE:CXX>:-O0;-U_FORTIFY_SOURCE;-pthread>")

function(mirzu_test_targets_of directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    mirzu_test_targets_of(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(mirzu_compile_test_code)
  # The Windows cross build compiles its tests as the preset says. Unoptimised, mingw-w64's static
  # libstdc++ clashes with the out-of-line copy of std::type_info's operator== a file then emits;
  # through a precompiled header GCC 12 loses the system-header standing of mingw-w64's <wchar.h>
  # and reports its inline wmemcpy's copies (-Warray-bounds, -Wstringop-overread) as the test's.
  if(WIN32)
    return()
  endif()
  set(host_source ${CMAKE_BINARY_DIR}/test-pch/host.cpp)
  file(WRITE ${host_source} "// The translation unit the tests' precompiled header is made with.\n")
  add_library(mirzu_test_pch OBJECT ${host_source})
  # Position-independent as executables are (PIE, the compiler's default), not as shared
  # libraries (-fPIC): GCC refuses a header made with the other setting.
  set_target_properties(mirzu_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(mirzu_test_pch PRIVATE GTest::gtest)
  target_compile_options(mirzu_test_pch PRIVATE ${mirzu_test_compile_options})
  target_precompile_headers(mirzu_test_pch PRIVATE ${mirzu_test_pch_headers})

  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  set(targets)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND EXISTS ${folder}/CMakeLists.txt)
      mirzu_test_targets_of(${folder} found)
      list(APPEND targets ${found})
    endif()
  endforeach()

  # The tests' static libraries, and whatever links GoogleTest or one of them.
  set(libraries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${mirzu_test_compile_options})
    set(uses_gtest OFF)
    if(type STREQUAL "STATIC_LIBRARY")
      set(uses_gtest ON)
      # Linked into executables only, so PIE code as the header's.
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    elseif(type STREQUAL "EXECUTABLE")
      get_target_property(links ${target} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link MATCHES "^GTest::" OR link IN_LIST libraries)
          set(uses_gtest ON)
        endif()
      endforeach()
    endif()
    if(uses_gtest)
      target_precompile_headers(${target} REUSE_FROM mirzu_test_pch)
      # GoogleTest's definitions are part of the header's flags, for a library that does not
      # link GoogleTest itself too.
      target_compile_definitions(${target} PRIVATE
                                 $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${target} PRIVATE
                             $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
      target_include_directories(${target} SYSTEM PRIVATE
                                 $<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>)
      # The header is C++'s; a C file among the sources (generated protocol code) goes without.
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source MATCHES "\\.c$")
          set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
