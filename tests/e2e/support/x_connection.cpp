/*
 * Talks to an X server through Xlib and XTest, and turns the answers into plain values:
 * geometries, property lists and pixel copies. Window searches walk the tree from the root and
 * filter by properties, which are read through numbers() and textProperty(). A window that
 * vanishes midway yields nullopt or is passed over, because protocol errors are swallowed by a
 * handler the constructor installs. Pictures are converted once into Shot, which then needs no
 * server. Requests and input events are flushed but not awaited, so callers poll for their effect.
 */
#include "x_connection.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <ranges>
#include <stdexcept>

namespace mirzu::e2e {

namespace {

// Windows come and go under the tests' feet (a closing app, a menu); a request about a window that
// is gone must fail that request, not end the test program as Xlib's default handler would.
int ignoreProtocolError(Display*, XErrorEvent*) {
  // Xlib ignores this value; the failed call tells its caller through its own result, which is why
  // the results below are checked.
  return 0;
}

template <class T>
using XPointer = std::unique_ptr<T, std::function<void(T*)>>;

// Takes ownership of memory that Xlib allocated, so that it is freed on every way out, early
// returns and loop continues included.
template <class T>
XPointer<T> own(T* pointer) {
  return XPointer<T>(pointer, [](T* p) {
    if (p != nullptr) XFree(p);
  });
}

}  // namespace

std::string Geometry::describe() const {
  return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
         std::to_string(y);
}

int Rgb::grey() const {
  // The weights add up to 1000, so white stays 255; pure green gives 587 * 255 / 1000 = 149,
  // rounded down.
  return (299 * red + 587 * green + 114 * blue) / 1000;
}

std::string Rgb::hex() const {
  // Room for the hash sign, six digits and the closing null, which holds while each channel is
  // within 0..255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
  return text;
}

namespace {

// The image's pixels as 0xRRGGBB: rows copied whole in the usual 32-bit layout, else pixel by
// pixel through the masks.
std::vector<std::uint32_t> pixelsOf(XImage* image) {
  const auto width = static_cast<std::size_t>(image->width);
  std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(image->height));
  const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                     image->byte_order == LSBFirst;
  for (int y = 0; y < image->height; ++y) {
    std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    if (plain) {
      // Rows are copied one at a time because bytes_per_line may include padding beyond the
      // visible width.
      std::memcpy(row, image->data + std::ptrdiff_t{y} * image->bytes_per_line, width * 4);
      // The fourth byte carries no colour; it is cleared so that whole-value comparisons of pixels
      // see colour only.
      for (std::size_t x = 0; x < width; ++x) row[x] &= 0xFFFFFF;
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Brings one channel to 0..255 whatever its width: the mask's lowest set bit gives the
      // shift, and the shifted mask is the channel's maximum. With mask 0x7E0 the shift is 5 and
      // the maximum 63, so a raw value of 32 becomes 32 * 255 / 63 = 129.
      auto channel = [pixel](unsigned long mask) -> std::uint32_t {
        // Without a set bit the search for the shift below would never find its end.
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
      };
      row[x] = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
               channel(image->blue_mask);
    }
  }
  return pixels;
}

}  // namespace

Shot::Shot(XImage* image, int left, int top)
    : left_(left),
      top_(top),
      width_(image->width),
      height_(image->height),
      pixels_(pixelsOf(image)) {
  // The pixels were copied in the initializer list, so the image is no longer needed; the caller
  // must not use or free it afterwards.
  XDestroyImage(image);
}

Shot::Shot(int left, int top, int width, int height, std::vector<std::uint32_t> pixels)
    : left_(left), top_(top), width_(width), height_(height), pixels_(std::move(pixels)) {}

// Subtracts the shot's own corner, then indexes row by row: with left 10, top 20 and width 100,
// at(12, 21) reads index 1 * 100 + 2 = 102. Nothing checks the range, so the point must lie inside
// the shot.
Rgb Shot::at(int x, int y) const {
  const std::uint32_t pixel =
      pixels_[static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_) +
              static_cast<std::size_t>(x - left_)];
  return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

int Shot::darkest() const {
  // Starts at the brightest value, which is also the answer for a shot without pixels.
  int darkest = 255;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) darkest = std::min(darkest, at(left_ + x, top_ + y).grey());
  return darkest;
}

long Shot::differingPixels(const Shot& other) const {
  // Shots of unequal size cannot be matched up, so every pixel of this one counts as different.
  if (width() != other.width() || height() != other.height()) return long{width()} * height();
  long count = 0;
  for (std::size_t i = 0; i < pixels_.size(); ++i) count += pixels_[i] != other.pixels_[i] ? 1 : 0;
  return count;
}

// Compares size and colours only; two shots taken at different places can still be the same.
bool Shot::samePixels(const Shot& other) const {
  return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

void Shot::writePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width() << " " << height() << "\n255\n";
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const Rgb pixel = at(left_ + x, top_ + y);
      out.put(static_cast<char>(pixel.red))
          .put(static_cast<char>(pixel.green))
          .put(static_cast<char>(pixel.blue));
    }
  }
}

XConnection::XConnection(const std::string& displayName,
                         const std::function<std::string()>& aboutServer)
    : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr)
    throw std::runtime_error("cannot open display " + displayName +
                             (aboutServer ? "; " + aboutServer() : std::string()));
  // The handler applies to the whole process, not just to this connection.
  XSetErrorHandler(ignoreProtocolError);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    // The destructor does not run when a constructor throws, so the display is closed by hand.
    XCloseDisplay(display_);
    throw std::runtime_error("display " + displayName + " has no XTEST extension");
  }
}

bool XConnection::pointerFree() {
  // The server refuses the grab while another client holds one; any result but success counts as
  // not free.
  const int result = XGrabPointer(display_, root(), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(display_, CurrentTime);
  // Waits until the server has handled the ungrab, so that input sent after this call does not
  // meet our own grab.
  XSync(display_, False);
  return result == GrabSuccess;
}

XConnection::~XConnection() {
  XCloseDisplay(display_);
}

Window XConnection::root() const {
  return DefaultRootWindow(display_);
}

Geometry XConnection::screen() const {
  return {0, 0, DisplayWidth(display_, DefaultScreen(display_)),
          DisplayHeight(display_, DefaultScreen(display_))};
}

Atom XConnection::atom(const std::string& name) {
  // False makes the server create an atom it does not know yet, so a new name still gives a usable
  // atom.
  return XInternAtom(display_, name.c_str(), False);
}

// Walks the whole window tree with a stack instead of recursion. Children are pushed before the
// window itself is judged, so a match is found even below a parent that does not match, such as a
// window manager's frame. The server lists siblings from bottom to top and the stack takes the
// last first, so upper siblings are visited earlier.
std::vector<Window> XConnection::viewableWindowsNamed(const std::string& name,
                                                      std::optional<pid_t> process) {
  std::vector<Window> found;
  std::vector<Window> pending{root()};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The window may have gone since its parent listed it; the search goes on without it.
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) == 0) continue;
    const auto owned = own(children);
    for (unsigned i = 0; i < count; ++i) pending.push_back(children[i]);

    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) continue;
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped parent is left out.
    if (attributes.map_state != IsViewable) continue;
    if (textProperty(window, "WM_NAME") != name) continue;
    if (process) {
      const auto pids = numbers(window, "_NET_WM_PID");
      // When a process is asked for, a window that does not state its process id is no match.
      if (!pids || pids->empty() || (*pids)[0] != *process) continue;
    }
    found.push_back(window);
  }
  return found;
}

// The same walk as in viewableWindowsNamed, with the window type as the filter instead of title
// and process.
std::vector<Window> XConnection::viewableWindowsOfType(const std::string& typeAtom) {
  std::vector<Window> found;
  std::vector<Window> pending{root()};
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) == 0) continue;
    const auto owned = own(children);
    for (unsigned i = 0; i < count; ++i) pending.push_back(children[i]);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) continue;
    if (attributes.map_state == IsViewable && hasAtom(window, "_NET_WM_WINDOW_TYPE", typeAtom))
      found.push_back(window);
  }
  return found;
}

std::optional<Geometry> XConnection::geometry(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame, so the window's own origin is translated to root coordinates.
  if (!XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child)) return std::nullopt;
  return Geometry{x, y, attributes.width, attributes.height};
}

std::optional<std::string> XConnection::textProperty(Window window, const std::string& property) {
  XTextProperty text{};
  if (XGetTextProperty(display_, window, &text, atom(property)) == 0 || text.value == nullptr)
    return std::nullopt;
  const auto owned = own(text.value);
  // The length comes from nitems rather than from a terminating null.
  return std::string(reinterpret_cast<const char*>(text.value), text.nitems);
}

std::optional<std::vector<long>> XConnection::numbers(Window window, const std::string& property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Reads from the start with a limit of 2^24 units of 32 bits, so that one request fetches the
  // whole list; any property type is accepted.
  if (XGetWindowProperty(display_, window, atom(property), 0, 1L << 24, False, AnyPropertyType,
                         &type, &format, &count, &remaining, &data) != Success)
    return std::nullopt;
  const auto owned = own(data);
  // The call also succeeds for a property that is absent, with type None. A present but empty one
  // gives an empty list, so callers check for both before taking the first item.
  if (type == None || format != 32) return std::nullopt;
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const long*>(data);
  return std::vector<long>(items, items + count);
}

std::vector<std::string> XConnection::atomNames(Window window, const std::string& property) {
  std::vector<std::string> names;
  for (const long value : numbers(window, property).value_or(std::vector<long>{})) {
    const auto name = own(XGetAtomName(display_, static_cast<Atom>(value)));
    // A value that is not a valid atom has no name and is left out.
    if (name) names.emplace_back(name.get());
  }
  return names;
}

bool XConnection::hasAtom(Window window, const std::string& property, const std::string& name) {
  for (const auto& each : atomNames(window, property))
    if (each == name) return true;
  return false;
}

std::optional<Point> XConnection::minimumSize(Window window) {
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return std::nullopt;
  // The hints can be present without a minimum size; the fields mean something only when this flag
  // is set.
  if ((hints.flags & PMinSize) == 0) return std::nullopt;
  return Point{hints.min_width, hints.min_height};
}

std::optional<Shot> XConnection::shot(Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // The server refuses a rectangle that reaches outside the window, or a window that is not
  // viewable; both end here as nullopt.
  if (image == nullptr) return std::nullopt;
  return Shot(image, x, y);
}

std::optional<Shot> XConnection::shot(Window window) {
  const auto size = geometry(window);
  if (!size) return std::nullopt;
  return shot(window, 0, 0, size->width, size->height);
}

void XConnection::activate(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // the request comes from a pager: the window manager obeys it
  event.xclient.data.l[1] = CurrentTime;
  // Goes to the root window with the event masks a window manager listens with, and returns before
  // it has reacted; activeWindow() shows when it has.
  XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

std::optional<Window> XConnection::activeWindow() {
  const auto active = numbers(root(), "_NET_ACTIVE_WINDOW");
  if (!active || active->empty()) return std::nullopt;
  return static_cast<Window>((*active)[0]);
}

void XConnection::requestSize(Window window, int width, int height) {
  // A window manager that redirects such requests decides on the final size, so the result has to
  // be read back with geometry().
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display_);
}

void XConnection::movePointer(Point to) {
  // The last argument is a delay, and CurrentTime is zero: the event happens at once. The same
  // holds for buttons and keys.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), to.x, to.y, CurrentTime);
  XFlush(display_);
}

void XConnection::button(unsigned number, bool down) {
  XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XConnection::key(const std::string& keysymName, bool down) {
  const KeySym symbol = XStringToKeysym(keysymName.c_str());
  const KeyCode code = XKeysymToKeycode(display_, symbol);
  // A key has to exist both as a name and on the server's current keyboard map; otherwise nothing
  // is sent.
  if (symbol == NoSymbol || code == 0) throw std::runtime_error("no key for " + keysymName);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XFlush(display_);
}

void XConnection::chord(const std::vector<std::string>& modifiers, const std::string& keysymName) {
  const KeySym symbol = XStringToKeysym(keysymName.c_str());
  const KeyCode code = XKeysymToKeycode(display_, symbol);
  // Checked before any modifier goes down, so an unknown key name leaves none held.
  if (symbol == NoSymbol || code == 0) throw std::runtime_error("no key for " + keysymName);
  // Shift is needed when the symbol is not on the key's plain level but on its second. On a US
  // layout "A" shares a key with "a" and needs it, while "F4" is on the plain level and does not.
  const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol &&
                       XkbKeycodeToKeysym(display_, code, 0, 1) == symbol;
  for (const auto& modifier : modifiers) key(modifier, true);
  if (shifted) key("Shift_L", true);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
  if (shifted) key("Shift_L", false);
  // Lets go in the reverse order of pressing, as a hand would, with the added Shift released
  // first.
  for (const auto& modifier : std::views::reverse(modifiers)) key(modifier, false);
}

}  // namespace mirzu::e2e
