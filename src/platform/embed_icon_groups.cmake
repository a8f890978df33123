# Writes the icon file INPUT as the executable's icon group RESOURCE_ID into the C++ file OUTPUT.
file(READ ${INPUT} bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.
#include \"platform/icon_system_linux.hpp\"

namespace mirzu::platform {
namespace {
constexpr std::uint8_t kIconFile[] = {
${bytes}
};
constexpr IconGroupResource kGroups[] = {{${RESOURCE_ID}, kIconFile}};
}  // namespace

std::span<const IconGroupResource> embeddedIconGroups() { return kGroups; }

}  // namespace mirzu::platform
")
