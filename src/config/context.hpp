/*
 * Plain data types that describe one configured run. Window, security and product settings are
 * gathered in Configuration, which Context holds beside the asset service, the default icon, the
 * package details and the grants. The types carry no logic beyond default values and a colour
 * comparison, so a field that the construction leaves alone keeps the initial value written here.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "config/version.hpp"
#include "permissions/grant_table.hpp"
#include "url/url.hpp"

namespace mirzu::config {

struct Rgba {
  // Alpha starts at 255, so a colour given by its three channels alone is opaque.
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;

  bool operator==(const Rgba&) const = default;
};

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // For images read by readIconAt the top row comes first, so pixel (x, y) starts at byte (y *
  // width + x) * 4; a 32 by 32 image takes 4096 bytes.
  std::vector<std::uint8_t> pixels;  // width * height * 4, red-green-blue-alpha
};

// Every setting of one window; "none" settings are empty optionals.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 800.0;
  double height = 600.0;
  // Each limit is optional by itself: a minimum width can be set without a minimum height or any
  // maximum.
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<double> x, y;
  bool center = false;
  bool preventOverflow = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  std::vector<std::string> windowEffects;  // empty: no backdrop effect
  std::optional<Rgba> backgroundColor;
  std::optional<std::string> theme;  // "light" / "dark"; none follows the system
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> parent;
  std::optional<std::string> windowClassname;
  bool noRedirectionBitmap = false;
  bool dragDropEnabled = true;
  bool zoomHotkeysEnabled = false;
  bool incognito = false;
  bool useHttpsScheme = false;
  // Has three states: unset is distinct from an explicit false.
  std::optional<bool> devtools;
  bool javascriptDisabled = false;
  bool browserExtensionsEnabled = false;
  bool generalAutofillEnabled = true;
  std::optional<std::string> additionalBrowserArgs;
  std::optional<std::string> userAgent;
  std::optional<std::string> proxyUrl;
  std::optional<std::string> dataDirectory;
  std::optional<std::string> backgroundThrottling;
  std::string scrollBarStyle = "default";
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> devCsp;
  bool freezePrototype = false;
  bool dangerousDisableAssetCspModification = false;
};

struct Configuration {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  // Held in parsed form, unlike the version above, which stays text here and is a parsed Version
  // in PackageInfo.
  url::Url devUrl;
  std::string frontendDist;
  std::vector<std::string> icons;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string packageName;
};

// Built once per run on the context thread, then owned by the shell.
struct Context {
  Configuration config;
  assets::AssetService assets;
  // Code that uses the icon must cope with none: loadDefaultWindowIcon gives an empty optional on
  // any failure.
  std::optional<RgbaImage> defaultWindowIcon;
  PackageInfo packageInfo;
  permissions::GrantTable permissions;
};

// The generated construction (from the configuration file, at build time).
Context generateContext(assets::AssetService assets);

}  // namespace mirzu::config
