/*
 * Checks the values that generateContext puts into a Context: product identity, security policy,
 * main window, package data, default icon and permission table. The context is built once for the
 * suite from an empty AssetService, and the tests read it through a const accessor, so none
 * depends on another having run. The expected values are written out here, so a deliberate change
 * to the configuration has to be made in these tests as well.
 */
#include "config/context.hpp"

#include <gtest/gtest.h>

namespace mirzu::config {
namespace {

class GeneratedContext : public ::testing::Test {
 protected:
  // Built once for the whole suite and shared by its tests; the pointer is valid from here until
  // TearDownTestSuite deletes it.
  static void SetUpTestSuite() { context_ = new Context(generateContext(assets::AssetService{})); }
  static void TearDownTestSuite() { delete context_; }
  static const Context& context() { return *context_; }

 private:
  static inline Context* context_ = nullptr;
};

TEST_F(GeneratedContext, CarriesTheProductIdentityAndBuildSettings) {
  const Configuration& config = context().config;
  EXPECT_EQ(config.productName, "Mirzu");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_EQ(config.identifier, "dev.quenlo.mirzu");
  // The same address is checked whole and in its parsed parts, so the text, host and port have to
  // agree.
  EXPECT_EQ(config.devUrl.text, "http://localhost:1420/");
  EXPECT_EQ(config.devUrl.host, "localhost");
  EXPECT_EQ(config.devUrl.port, 1420);
  EXPECT_EQ(config.frontendDist, "../dist");
  // The outer parentheses keep the macro from taking the commas in the braces as argument
  // separators.
  EXPECT_EQ(config.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                    "icons/128x128@2x.png", "icons/icon.ico"}));
}

TEST_F(GeneratedContext, CarriesThePolicyAndSecuritySettings) {
  const SecurityConfig& security = context().config.security;
  // The adjacent literals join into one string that is compared exactly, so the space after each
  // semicolon counts.
  EXPECT_EQ(security.csp,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "img-src 'self' data:");
  EXPECT_FALSE(security.devCsp);
  EXPECT_FALSE(security.freezePrototype);
  EXPECT_FALSE(security.dangerousDisableAssetCspModification);
}

TEST_F(GeneratedContext, CarriesTheMainWindow) {
  // Fatal, because the next line takes element 0, which does not exist in an empty list.
  ASSERT_EQ(context().config.windows.size(), 1u);
  const WindowConfig& w = context().config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Mirzu");
  EXPECT_EQ(w.width, 1100.0);
  EXPECT_EQ(w.height, 700.0);
  EXPECT_EQ(w.minWidth, 760.0);
  EXPECT_EQ(w.minHeight, 480.0);
  EXPECT_FALSE(w.maxWidth);
  EXPECT_FALSE(w.maxHeight);
  EXPECT_FALSE(w.x);
  EXPECT_FALSE(w.y);
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.preventOverflow);
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.maximizable);
  EXPECT_TRUE(w.minimizable);
  EXPECT_TRUE(w.closable);
  EXPECT_FALSE(w.fullscreen);
  EXPECT_FALSE(w.maximized);
  EXPECT_TRUE(w.focus);
  EXPECT_TRUE(w.focusable);
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.shadow);
  EXPECT_FALSE(w.transparent);
  // The first and third values, 220 and 198, are 0xdc and 0xc6, the bytes that the icon test below
  // expects in the corner pixel.
  EXPECT_EQ(w.backgroundColor, (Rgba{220, 214, 198, 255}));
  EXPECT_FALSE(w.theme);
  EXPECT_FALSE(w.alwaysOnTop);
  EXPECT_FALSE(w.alwaysOnBottom);
  EXPECT_FALSE(w.visibleOnAllWorkspaces);
  EXPECT_FALSE(w.contentProtected);
  EXPECT_FALSE(w.skipTaskbar);
  EXPECT_FALSE(w.parent);
  EXPECT_FALSE(w.windowClassname);
  EXPECT_FALSE(w.noRedirectionBitmap);
  EXPECT_TRUE(w.windowEffects.empty());
  EXPECT_TRUE(w.dragDropEnabled);
  EXPECT_FALSE(w.zoomHotkeysEnabled);
  EXPECT_FALSE(w.incognito);
  EXPECT_FALSE(w.useHttpsScheme);
  EXPECT_FALSE(w.devtools);
  EXPECT_FALSE(w.javascriptDisabled);
  EXPECT_FALSE(w.browserExtensionsEnabled);
  EXPECT_TRUE(w.generalAutofillEnabled);
  EXPECT_FALSE(w.additionalBrowserArgs);
  EXPECT_FALSE(w.userAgent);
  EXPECT_FALSE(w.proxyUrl);
  EXPECT_FALSE(w.dataDirectory);
  EXPECT_FALSE(w.backgroundThrottling);
  EXPECT_EQ(w.scrollBarStyle, "default");
}

TEST_F(GeneratedContext, CarriesThePackageInformation) {
  const PackageInfo& info = context().packageInfo;
  EXPECT_EQ(info.name, "Mirzu");
  // The numeric form of the version string "0.1.0", with both text parts empty.
  EXPECT_EQ(info.version, (Version{0, 1, 0, "", ""}));
  EXPECT_EQ(info.authors, "");
  EXPECT_EQ(info.description, "");
  EXPECT_EQ(info.packageName, "mirzu");
}

TEST_F(GeneratedContext, CarriesTheThirtyTwoPixelIconAndTheGrantTable) {
  const std::optional<RgbaImage>& defaultIcon = context().defaultWindowIcon;
  // FAIL returns from the test, so the dereference below is reached just when there is an icon.
  if (!defaultIcon) FAIL() << "no default window icon";
  const RgbaImage& icon = *defaultIcon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 4096 bytes, four for each pixel. Fatal because the fixed offsets below rely on this size.
  ASSERT_EQ(icon.pixels.size(), 32u * 32 * 4);
  // Red first: paper in the corner, blue in the centre.
  EXPECT_EQ(icon.pixels[0], 0xdc);
  EXPECT_EQ(icon.pixels[2], 0xc6);
  EXPECT_EQ(icon.pixels[3], 0xff);
  // Row 16, column 16: pixel 528, which starts at byte 2112. Its blue value is two bytes further
  // on, at 2114.
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(icon.pixels[centre], 0x3d);
  EXPECT_EQ(icon.pixels[centre + 2], 0xa6);

  EXPECT_EQ(context().permissions.entries.size(), 4u);
  // Comparing the data pointers shows that the context refers to the compiled table's own entries
  // and not to a copy with equal content.
  EXPECT_EQ(context().permissions.entries.data(), permissions::compiledGrantTable().entries.data());
}

}  // namespace
}  // namespace mirzu::config
