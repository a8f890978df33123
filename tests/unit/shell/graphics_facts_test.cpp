/*
 * Reads graphics facts from a small imitation of /dev/dri and /sys/class/drm in a temporary
 * folder. Each test adds the nodes it needs and calls read(), which passes the folder's places and
 * a lookup over a map instead of the real environment. One test carries the facts on into
 * chooseCompositing().
 */
#include "shell/gtk/graphics_facts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace mirzu::shell::gtk {
namespace {

namespace fs = std::filesystem;

class GraphicsFactsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp() puts the final name into it.
    char pattern[] = "/tmp/mirzu-graphics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    places = {root / "dev/dri", root / "sys/class/drm"};
    fs::create_directories(places.devices);
  }
  void TearDown() override { fs::remove_all(root); }

  // A device node (a plain file stands in) and, when a driver is named, its sysfs driver link.
  void addNode(const std::string& name, const std::string& driver) {
    std::ofstream(places.devices / name).put('\0');
    if (driver.empty()) return;
    const fs::path device = places.drmClasses / name / "device";
    fs::create_directories(device);
    // The link's target does not exist in the tree, so the driver's name can only come from the
    // text of the link.
    fs::create_symlink("../../../../bus/pci/drivers/" + driver, device / "driver");
  }

  GraphicsFacts read(std::map<std::string, std::string> variables = {}) {
    return readGraphicsFacts(places, [&](const char* name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      // A variable missing from the map is reported as unset, not as empty.
      if (found == variables.end()) return std::nullopt;
      return found->second;
    });
  }

  fs::path root;
  GraphicsPlaces places;
};

TEST_F(GraphicsFactsTree, RenderNodesWithTheirDrivers) {
  addNode("card0", "i915");  // a display node, not a render node
  addNode("renderD129", "vgem");
  addNode("renderD128", "i915");
  addNode("renderD130", "");  // no driver link to read
  // The list is ordered by driver name, not by node: renderD130, without a driver, comes first as
  // "". A single "i915" shows that card0 was left out.
  EXPECT_EQ(read().renderNodeDrivers, (std::vector<std::string>{"", "i915", "vgem"}));
}

TEST_F(GraphicsFactsTree, NoDeviceFolderMeansNoRenderNode) {
  // Removes the folder SetUp() made, so that listing it fails instead of finding it empty.
  fs::remove_all(places.devices);
  const GraphicsFacts facts = read();
  EXPECT_TRUE(facts.renderNodeDrivers.empty());
  EXPECT_EQ(chooseCompositing(facts), Compositing::Software);
}

TEST_F(GraphicsFactsTree, TheVariablesItReads) {
  const GraphicsFacts facts = read({{"LIBGL_ALWAYS_SOFTWARE", "1"},
                                    {"GALLIUM_DRIVER", "llvmpipe"},
                                    {"MIRZU_COMPOSITING", "accelerated"}});
  EXPECT_EQ(facts.libglAlwaysSoftware, "1");
  EXPECT_EQ(facts.galliumDriver, "llvmpipe");
  EXPECT_EQ(facts.override, "accelerated");
}

}  // namespace
}  // namespace mirzu::shell::gtk
