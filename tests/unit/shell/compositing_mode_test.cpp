/*
 * Hands chooseCompositing one set of machine facts per table row and compares the mode it picks,
 * then checks which start variables startVariablesFor returns for either mode. The facts come in
 * as plain values built by facts(), so a row spells out just the drivers and settings it is about.
 */
#include "shell/gtk/compositing_mode.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell::gtk {
namespace {

constexpr auto kAccelerated = Compositing::Accelerated;
constexpr auto kSoftware = Compositing::Software;

// Arguments go by position, so a later setting needs "" for those before it: facts({"i915"}, "",
// "", "Software") sets the override alone.
GraphicsFacts facts(std::vector<std::string> drivers, std::string alwaysSoftware = "",
                    std::string gallium = "", std::string override = "") {
  return {std::move(drivers), std::move(alwaysSoftware), std::move(gallium), std::move(override)};
}

TEST(ChooseCompositing, FromTheMachinesFacts) {
  struct Case {
    const char* name;
    GraphicsFacts facts;
    Compositing expected;
  };
  // An empty list and an unnamed driver differ: {} expects software, {""} expects accelerated.
  const Case cases[] = {
      {"no render node: software OpenGL only", facts({}), kSoftware},
      {"a GPU", facts({"i915"}), kAccelerated},
      {"a GPU whose driver is unknown", facts({""}), kAccelerated},
      {"only a virtual render node", facts({"vgem"}), kSoftware},
      {"virtual nodes beside a GPU", facts({"amdgpu", "vkms"}), kAccelerated},
      {"a GPU, Mesa told to render in software", facts({"i915"}, "1"), kSoftware},
      {"Mesa's boolean in words", facts({"i915"}, "True"), kSoftware},
      {"software rendering turned off explicitly", facts({"i915"}, "0"), kAccelerated},
      {"a software Gallium driver", facts({"amdgpu"}, "", "llvmpipe"), kSoftware},
      {"a hardware Gallium driver", facts({"amdgpu"}, "", "radeonsi"), kAccelerated},
      {"override to accelerated without a GPU", facts({}, "", "", "accelerated"), kAccelerated},
      {"override to software with a GPU", facts({"i915"}, "", "", "Software"), kSoftware},
      {"an unknown override is ignored", facts({"i915"}, "", "", "fast"), kAccelerated},
  };
  for (const auto& c : cases) EXPECT_EQ(chooseCompositing(c.facts), c.expected) << c.name;
}

// Compositing off is off for the engine and for GTK's own OpenGL, in every process the program
// starts; GTK's switch leaves a value the user set, the engine's does not. The default asks for
// nothing.
TEST(StartVariablesFor, OnlyCompositingOffSetsTheSwitches) {
  // Vectors compare in order and length, so a third switch or a swapped pair fails. The last
  // member is true for the switch that leaves a user's value alone.
  const std::vector<StartVariable> off = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1", false},
                                          {"GDK_GL", "disable", true}};
  EXPECT_EQ(startVariablesFor(kSoftware), off);
  EXPECT_TRUE(startVariablesFor(kAccelerated).empty());
}

}  // namespace
}  // namespace mirzu::shell::gtk
