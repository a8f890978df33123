// Reads the resources of the built mirzu.exe back with the system's own resource functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "program_under_test.hpp"

namespace mirzu::windows_tests {
namespace {

// Checks the icon, version block and manifest built into the executable by reading them back as
// raw bytes. The fixture maps the file as data for each test, and its helpers copy out one
// resource or list the languages a type comes in. The version bytes go through a small recursive
// parser, whose tree is compared with the expected strings; another test asks the system's version
// functions about the same path. Lookups ask for one exact language, so the listings are what
// reveal a copy in another one.
constexpr WORD kEnglishUnitedStates = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class ExecutableResources : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = programPath(L"MIRZU_EXE");
    // A fatal assertion here skips the test body but not TearDown, which is why the handle starts
    // as null and is tested before it is freed.
    ASSERT_FALSE(path_.empty()) << "MIRZU_EXE names the executable";
    // Mapped as data and image resource, the executable's code never runs; the handle serves
    // resource lookups only.
    module_ = LoadLibraryExW(path_.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // The bytes of one resource in English (United States); empty when there is none.
  std::vector<std::uint8_t> resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceExW(module_, type, name, kEnglishUnitedStates);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    // The bytes are copied, so the result does not depend on the module staying loaded.
    return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module_, found));
  }

  // Every language that each resource of `type` comes in, as name/language pairs.
  std::vector<std::pair<std::uintptr_t, WORD>> namesAndLanguages(LPCWSTR type) const {
    // The callbacks are captureless lambdas, as plain function pointers must be, so their state
    // travels through the LONG_PTR argument. Pointers to locals suffice because both enumerations
    // finish before they return.
    struct Walk {
      HMODULE module;
      LPCWSTR type;
      std::vector<std::pair<std::uintptr_t, WORD>> seen;
    } walk{module_, type, {}};
    EnumResourceNamesW(
        module_, type,
        [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR data) -> BOOL {
          auto* walk = reinterpret_cast<Walk*>(data);
          struct Named {
            Walk* walk;
            // A resource named by a string has no number and is listed as 0.
            std::uintptr_t id;
          } named{walk, IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 0};
          EnumResourceLanguagesW(
              module, type, name,
              [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR data) -> BOOL {
                auto* named = reinterpret_cast<Named*>(data);
                named->walk->seen.emplace_back(named->id, language);
                // TRUE keeps the enumeration going; FALSE would end it after the first language.
                return TRUE;
              },
              reinterpret_cast<LONG_PTR>(&named));
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&walk));
    return walk.seen;
  }

  std::wstring path_;
  HMODULE module_ = nullptr;
};

std::uint16_t read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Little-endian: the bytes B0 04 give 0x04B0. There is no bounds check, so the caller makes sure
  // that at + 1 lies inside the vector.
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The cast comes before the shift because a 16-bit value promotes to a signed int, which a high
  // word of 0x8000 or more would overflow.
  return read16(bytes, at) | static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}
std::uint32_t readBigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // PNG stores its numbers high byte first: 00 00 01 00 is 256.
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
         bytes[at + 3];
}

TEST_F(ExecutableResources, TheIconGroupHoldsSixPngImagesOfThirtyTwoBits) {
  const auto group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
  ASSERT_GE(group.size(), 6u);
  EXPECT_EQ(read16(group, 0), 0);  // reserved
  EXPECT_EQ(read16(group, 2), 1);  // icons
  ASSERT_EQ(read16(group, 4), 6);
  // A 6-byte header and 14 bytes for each entry: 6 + 6 * 14 = 90. The loop's reads inside the
  // group rely on this size.
  ASSERT_EQ(group.size(), 6u + 6 * 14);
  const std::uint32_t sides[] = {16, 24, 32, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t entry = 6 + i * 14;
    // The width is one byte, which cannot hold 256; the format writes 0 for it.
    const std::uint32_t side = group[entry] == 0 ? 256 : group[entry];
    EXPECT_EQ(side, sides[i]);
    EXPECT_EQ(read16(group, entry + 6), 32) << "bits per pixel of image " << i;
    const std::uint16_t id = read16(group, entry + 12);
    EXPECT_EQ(id, i + 1);
    // The group holds only descriptions; the id in an entry's last two bytes leads to the image
    // itself, a resource of its own.
    const auto image = resource(RT_ICON, MAKEINTRESOURCEW(id));
    ASSERT_GE(image.size(), 24u);
    EXPECT_EQ(read32(group, entry + 8), image.size());
    EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0) << "image " << id;
    // The width follows the 8-byte signature and the first chunk's 4-byte length and 4-byte type,
    // hence offset 16; the height comes next, at 20.
    EXPECT_EQ(readBigEndian32(image, 16), sides[i]);  // the PNG header's width
    EXPECT_EQ(readBigEndian32(image, 20), sides[i]);
    EXPECT_EQ(image[24], 8);  // eight bits a channel
    EXPECT_EQ(image[25], 6);  // red, green, blue and alpha
  }
  EXPECT_EQ(namesAndLanguages(RT_GROUP_ICON),
            (std::vector<std::pair<std::uintptr_t, WORD>>{{32512, kEnglishUnitedStates}}));
  // One pair for each image and language, so a second language of any image would raise the count
  // above six.
  EXPECT_EQ(namesAndLanguages(RT_ICON).size(), 6u);
}

// One node of the version resource's tree: key, value and children.
struct VersionNode {
  std::wstring key;
  std::vector<std::uint8_t> value;
  // Decides the unit of the node's value length: characters when true, bytes when false.
  bool text = false;
  std::vector<VersionNode> children;
};

std::size_t alignTo4(std::size_t at) {
  // Rounds up to a multiple of 4 and leaves multiples alone: 38 becomes 40, 40 stays 40.
  return (at + 3) & ~static_cast<std::size_t>(3);
}

// Reads the node at `at` and, by recursion, everything below it. Offsets count from the start of
// the whole resource, which the padding is aligned to as well. For the root, the 15-character key
// ends at 36, its terminator at 38, the value starts at 40, and 52 bytes later, at 92, the first
// child begins.
VersionNode parseNode(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  VersionNode node;
  const std::size_t length = read16(bytes, at);
  const std::size_t valueLength = read16(bytes, at + 2);
  node.text = read16(bytes, at + 4) == 1;
  std::size_t cursor = at + 6;
  while (read16(bytes, cursor) != 0) {
    node.key += static_cast<wchar_t>(read16(bytes, cursor));
    cursor += 2;
  }
  cursor = alignTo4(cursor + 2);
  // "0.1.0" with its terminator has a value length of 6 and takes 12 bytes.
  const std::size_t valueBytes = node.text ? valueLength * 2 : valueLength;
  node.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cursor),
                    bytes.begin() + static_cast<std::ptrdiff_t>(cursor + valueBytes));
  cursor = alignTo4(cursor + valueBytes);
  // Whatever the node's length still covers after the value is children. Padding can carry the
  // cursor past the end, as with a length of 46 and a cursor of 48, so the test is "less than",
  // not "unequal".
  while (cursor < at + length) {
    VersionNode child = parseNode(bytes, cursor);
    // A node does not keep its length, so it is read again to find the next sibling.
    const std::size_t childLength = read16(bytes, cursor);
    node.children.push_back(std::move(child));
    cursor = alignTo4(cursor + childLength);
  }
  return node;
}

std::wstring textOf(const VersionNode& node) {
  std::wstring text;
  // Stops at the terminator, which the stored value includes, so that the result compares equal to
  // a plain literal.
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    const wchar_t c = static_cast<wchar_t>(node.value[i] | node.value[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

TEST_F(ExecutableResources, TheVersionBlockIsExactlyTheProducts) {
  const auto raw = resource(RT_VERSION, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(raw.empty());
  const VersionNode root = parseNode(raw, 0);
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");
  // Fatal on purpose: the copy below reads exactly this many bytes.
  ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, root.value.data(), sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00000001u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed.dwFileSubtype, 0u);

  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, L"StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  // Language 0000 and code page 04B0 (1200, UTF-16) in hexadecimal; the Translation value below
  // must name the same pair, because readers use it to find this table.
  EXPECT_EQ(strings.children[0].key, L"000004B0");
  std::vector<std::pair<std::wstring, std::wstring>> table;
  for (const VersionNode& entry : strings.children[0].children)
    table.emplace_back(entry.key, textOf(entry));
  // Compares order as well as content, so an extra, missing or moved string fails.
  EXPECT_EQ(table, (std::vector<std::pair<std::wstring, std::wstring>>{
                       {L"CompanyName", L"QuenLo"},
                       {L"FileDescription", L"Mirzu"},
                       {L"FileVersion", L"0.1.0"},
                       {L"LegalCopyright", L"Copyright QuenLo"},
                       {L"OriginalFilename", L"mirzu.exe"},
                       {L"ProductName", L"Mirzu"},
                       {L"ProductVersion", L"0.1.0"},
                   }));

  const VersionNode& variables = root.children[1];
  EXPECT_EQ(variables.key, L"VarFileInfo");
  ASSERT_EQ(variables.children.size(), 1u);
  EXPECT_EQ(variables.children[0].key, L"Translation");
  EXPECT_EQ(variables.children[0].value, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04}));
  // The resource's own language is separate from the neutral one its string table declares.
  EXPECT_EQ(namesAndLanguages(RT_VERSION),
            (std::vector<std::pair<std::uintptr_t, WORD>>{{1, kEnglishUnitedStates}}));
}

TEST_F(ExecutableResources, TheSystemsVersionQueriesAgree) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<std::uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  // The query returns a pointer into `block`, which therefore has to outlive every use of `value`.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<WORD*>(value)[0], 0x0000);
  EXPECT_EQ(static_cast<WORD*>(value)[1], 0x04B0);
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\StringFileInfo\\000004B0\\ProductName", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"Mirzu");
}

TEST_F(ExecutableResources, TheManifestAsksForCommonControlsSixAndNothingElse) {
  const auto bytes = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(bytes.empty());
  const std::string manifest(bytes.begin(), bytes.end());
  const auto count = [&](const std::string& what) {
    std::size_t found = 0;
    for (auto at = manifest.find(what); at != std::string::npos; at = manifest.find(what, at + 1))
      ++found;
    return found;
  };
  EXPECT_EQ(count("<dependency>"), 1u);
  // The dependency's identity is the only one; an identity for the program itself would make the
  // count two.
  EXPECT_EQ(count("<assemblyIdentity "), 1u);
  for (const char* attribute :
       {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    // The closing quote in each pattern ties the match to the whole value, not just its beginning.
    EXPECT_EQ(count(attribute), 1u) << attribute;
  }
  for (const char* absent :
       {"requestedExecutionLevel", "trustInfo", "dpiAware", "dpiAwareness", "compatibility"}) {
    EXPECT_EQ(count(absent), 0u) << absent;
  }
  EXPECT_EQ(namesAndLanguages(RT_MANIFEST),
            (std::vector<std::pair<std::uintptr_t, WORD>>{{1, kEnglishUnitedStates}}));
}

}  // namespace
}  // namespace mirzu::windows_tests
