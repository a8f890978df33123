#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirzu::e2e {

struct Point {
  int x = 0;
  int y = 0;
};

// A window's place on the screen and its size, as the X server has it.
struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
  std::string describe() const;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
  int grey() const;  // luma, 0..255
  std::string hex() const;
};

// A copy of part of a window's contents, its pixels as 0xRRGGBB.
class Shot {
 public:
  // Takes the image over (and frees it).
  Shot(XImage* image, int left, int top);
  Shot(int left, int top, int width, int height, std::vector<std::uint32_t> pixels);
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // x and y in the window's coordinates.
  Rgb at(int x, int y) const;
  int darkest() const;
  // Counts the pixels that differ from another shot of the same size.
  long differingPixels(const Shot& other) const;
  // Every pixel the same as in another shot of the same size; fast enough to run on every sample.
  bool samePixels(const Shot& other) const;
  // Writes the shot as a binary PPM, for a person to look at when a test fails.
  void writePpm(const std::string& path) const;

 private:
  int left_;
  int top_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// A client connection to a display: window lookup, properties, pixels and synthetic input
// (XTest), all read from or sent to the X server directly.
class XConnection {
 public:
  // A display that refuses the connection throws, with what aboutServer tells when it is given.
  explicit XConnection(const std::string& displayName,
                       const std::function<std::string()>& aboutServer = {});
  // Whether no client holds the pointer grabbed (a window manager's move, a menu): tried by
  // grabbing it for a moment.
  bool pointerFree();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Window root() const;
  Geometry screen() const;

  // Viewable windows whose WM_NAME is exactly `name`, of the given process when one is given.
  std::vector<Window> viewableWindowsNamed(const std::string& name,
                                           std::optional<pid_t> process = std::nullopt);
  // Viewable windows whose _NET_WM_WINDOW_TYPE holds `typeAtom` (a tooltip's, say).
  std::vector<Window> viewableWindowsOfType(const std::string& typeAtom);
  std::optional<Geometry> geometry(Window window);
  std::optional<std::string> textProperty(Window window, const std::string& property);
  // A 32-bit property as a list of numbers; nullopt when the window does not carry it.
  std::optional<std::vector<long>> numbers(Window window, const std::string& property);
  std::vector<std::string> atomNames(Window window, const std::string& property);
  bool hasAtom(Window window, const std::string& property, const std::string& atom);
  std::optional<Point> minimumSize(Window window);
  std::optional<Shot> shot(Window window, int x, int y, int width, int height);
  std::optional<Shot> shot(Window window);

  // Window-manager requests, as a pager or a program would make them.
  void activate(Window window);
  std::optional<Window> activeWindow();
  void requestSize(Window window, int width, int height);

  // Synthetic input; root coordinates.
  void movePointer(Point to);
  void button(unsigned number, bool down);
  void key(const std::string& keysymName, bool down);
  // Presses the modifiers, then the key (with Shift when the symbol needs it), then lets go.
  void chord(const std::vector<std::string>& modifiers, const std::string& keysymName);

 private:
  Atom atom(const std::string& name);
  Display* display_;
};

}  // namespace mirzu::e2e
