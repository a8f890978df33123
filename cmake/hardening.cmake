# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on: the
# stack protector, _FORTIFY_SOURCE, format-string checks, full RELRO with immediate binding, and
# position-independent executables. Only the hardening part is taken (the flags that "hardening=+all"
# adds to "hardening=-all"), so each build type keeps its own optimisation and debug flags.
#
# _FORTIFY_SOURCE needs an optimised build, so the flags apply to the optimised build types only.
# The sanitizer and fuzz presets turn MIRZU_HARDENING off: ASan and TSan replace the functions that
# fortification swaps for their checked forms.
option(MIRZU_HARDENING "Build with Debian's hardening flags (optimised build types)" ON)
if(WIN32 OR NOT MIRZU_HARDENING)
  return()
endif()

find_program(MIRZU_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# The words of `dpkg-buildflags --get <flag>` with the given DEB_BUILD_MAINT_OPTIONS.
function(mirzu_dpkg_buildflags flag maint_options out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint_options}
            --unset=DEB_CFLAGS_APPEND --unset=DEB_CXXFLAGS_APPEND --unset=DEB_CPPFLAGS_APPEND
            --unset=DEB_LDFLAGS_APPEND ${MIRZU_DPKG_BUILDFLAGS} --get ${flag}
    OUTPUT_VARIABLE words OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(words UNIX_COMMAND "${words}")
  set(${out} ${words} PARENT_SCOPE)
endfunction()

function(mirzu_hardening_flags flag out)
  mirzu_dpkg_buildflags(${flag} hardening=+all with)
  mirzu_dpkg_buildflags(${flag} hardening=-all without)
  list(REMOVE_ITEM with ${without})
  set(${out} ${with} PARENT_SCOPE)
endfunction()

mirzu_hardening_flags(CXXFLAGS hardening_compile)
mirzu_hardening_flags(CPPFLAGS hardening_preprocess)
mirzu_hardening_flags(LDFLAGS hardening_link)
if(NOT "-fstack-protector-strong" IN_LIST hardening_compile
   OR NOT "-D_FORTIFY_SOURCE=2" IN_LIST hardening_preprocess
   OR NOT "-Wl,-z,now" IN_LIST hardening_link)
  message(FATAL_ERROR "dpkg-buildflags gave no full set of hardening flags: compile "
                      "'${hardening_compile}', preprocess '${hardening_preprocess}', link "
                      "'${hardening_link}'")
endif()

set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options("$<${optimised}:${hardening_compile};${hardening_preprocess}>")
add_link_options("$<${optimised}:${hardening_link}>")

# Position-independent code everywhere and PIE executables, whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening (optimised builds): ${hardening_compile} ${hardening_preprocess} "
               "${hardening_link}, PIE")
