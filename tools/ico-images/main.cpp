// ico-images ICON_FILE FOLDER: writes each image of an icon file, which must all be PNG streams,
// into FOLDER as "<width>x<height>.png", byte for byte. The Linux package takes its hicolor icons
// from the executable's icon group this way, so both always show the same pictures.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/ico_file.hpp"

namespace {

namespace fs = std::filesystem;

int fail(const std::string& message) {
  std::cerr << "ico-images: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: ico-images ICON_FILE FOLDER");
  const fs::path iconFile = argv[1];
  const fs::path folder = argv[2];

  std::ifstream in(iconFile, std::ios::binary);
  if (!in) return fail(iconFile.string() + ": cannot be read");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  const auto entries = mirzu::platform::parseIcoFile(bytes);
  if (!entries || entries->empty()) return fail(iconFile.string() + ": not an icon file");

  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(folder.string() + ": " + error.message());
  std::set<std::string> written;
  for (const auto& entry : *entries) {
    const std::string name =
        std::to_string(entry.width) + "x" + std::to_string(entry.height) + ".png";
    // A bitmap image would need encoding first; the icon set stores every image as PNG.
    if (!mirzu::platform::isPngStream(entry.data)) {
      return fail(iconFile.string() + ": the " + name + " image is not a PNG stream");
    }
    if (!written.insert(name).second) {
      return fail(iconFile.string() + ": two images of " + name);
    }
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(entry.data.data()),
              static_cast<std::streamsize>(entry.data.size()));
    if (!out.flush()) return fail((folder / name).string() + ": cannot be written");
  }
  return 0;
}
