# mirzu_json: the JSON library (Debian's nlohmann-json3-dev, header-only), built without exceptions
# to match the host's abort policy. Only its own folder goes on the include path, through a link in
# the build tree, so a cross build can use the same header without the build machine's /usr/include.
find_path(MIRZU_JSON_INCLUDE_DIR nlohmann/json.hpp HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT MIRZU_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps)")
endif()
set(mirzu_json_dir ${CMAKE_BINARY_DIR}/include-json)
file(MAKE_DIRECTORY ${mirzu_json_dir})
file(CREATE_LINK ${MIRZU_JSON_INCLUDE_DIR}/nlohmann ${mirzu_json_dir}/nlohmann SYMBOLIC)

add_library(mirzu_json INTERFACE)
target_include_directories(mirzu_json SYSTEM INTERFACE ${mirzu_json_dir})
# Every user sees the same inline code: a throw would be std::abort(), and no value converts
# implicitly (each read checks the type first).
target_compile_definitions(mirzu_json INTERFACE JSON_NOEXCEPTION JSON_USE_IMPLICIT_CONVERSIONS=0)
