// The asset packer: turns the front-end output directory into the compiled-in tables.
// Usage: mirzu-packer <output directory> <generated .cpp>
#include <cstdio>
#include <fstream>

#include "assets/packer/pack.hpp"

namespace {

namespace fs = std::filesystem;

// Writes through a temporary file, so an interrupted build never leaves half a table behind.
void writeAtomically(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw mirzu::assets::packer::PackError("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <front-end output directory> <generated source>\n", argv[0]);
    return 2;
  }
  try {
    namespace packer = mirzu::assets::packer;
    const packer::PackedTables tables = packer::packFiles(packer::readDirectory(argv[1]));
    writeAtomically(argv[2], packer::generateSource(tables));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "asset packer: %s\n", error.what());
    return 1;
  }
  return 0;
}
