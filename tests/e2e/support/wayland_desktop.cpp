/*
 * Runs a headless sway in a temporary folder and drives it as a person's desktop. The constructor
 * starts the compositor, waits until it answers, and only then connects the pointer. Questions
 * about windows fetch sway's tree as JSON over IPC and walk it anew each time, with sway's node
 * ids as window ids. Pictures come from grim and key presses from wtype, each a short-lived child
 * process pointed at the compositor's socket; pointer events go through one lasting connection,
 * which shutDown drops before it ends sway.
 */
#include "wayland_desktop.hpp"

#include <linux/input-event-codes.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ranges>
#include <stdexcept>
#include <system_error>

#include "file_text.hpp"
#include "wait.hpp"

namespace mirzu::e2e {

namespace {

using Json = nlohmann::json;

// Parses without the library's exceptions, so that the error thrown here can show the text that
// was not JSON.
Json parsed(const std::string& text) {
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) throw std::runtime_error("sway IPC: not JSON: " + text);
  return value;
}

// Every node of the tree, tiled and floating, depth first.
template <class Visit>
void eachNode(const Json& node, const Visit& visit) {
  visit(node);
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto found = node.find(children);
    if (found == node.end() || !found->is_array()) continue;
    for (const Json& child : *found) eachNode(child, visit);
  }
}

// A missing or non-integer value reads as 0, so a caller that must tell an absent "pid" from a
// real one checks for the key itself.
int number(const Json& node, const char* key) {
  const auto found = node.find(key);
  return found != node.end() && found->is_number_integer() ? found->get<int>() : 0;
}

Geometry rectOf(const Json& node) {
  const Json& rect = node.at("rect");
  return {number(rect, "x"), number(rect, "y"), number(rect, "width"), number(rect, "height")};
}

// The keysym names the tests use, as wtype's modifier names.
std::string modifierName(const std::string& keysym) {
  if (keysym == "Control_L" || keysym == "Control_R") return "ctrl";
  if (keysym == "Alt_L" || keysym == "Alt_R") return "alt";
  if (keysym == "Shift_L" || keysym == "Shift_R") return "shift";
  if (keysym == "Super_L" || keysym == "Super_R") return "logo";
  throw std::invalid_argument("no modifier " + keysym);
}

std::vector<std::string> pressModifiers(const std::vector<std::string>& modifiers) {
  std::vector<std::string> arguments;
  for (const auto& modifier : modifiers)
    arguments.insert(arguments.end(), {"-M", modifierName(modifier)});
  return arguments;
}

std::vector<std::string> releaseModifiers(const std::vector<std::string>& modifiers) {
  std::vector<std::string> arguments;
  // Releases mirror the presses: Control_L, Shift_L goes down as "-M ctrl -M shift" and comes up
  // as "-m shift -m ctrl".
  for (const auto& modifier : std::views::reverse(modifiers))
    arguments.insert(arguments.end(), {"-m", modifierName(modifier)});
  return arguments;
}

// A binary PPM (grim's -t ppm) as a shot placed at `left`, `top`.
std::optional<Shot> readPpm(const std::filesystem::path& path, int left, int top) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  // A maximum of 255 means one byte per channel, which the size and the packing below rely on.
  if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255)
    return std::nullopt;
  // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace with >>
  // would also swallow first pixels whose bytes happen to look like blanks.
  in.get();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  // Packs each pixel as 0xRRGGBB: the bytes DC, D6, C6 become 0xDCD6C6.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] =
        std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  return Shot(left, top, width, height, std::move(pixels));
}

// The compositor's configuration: one output at the asked scale, the app floating (a person
// expects a dialog-like desktop window, not a tile), no frames, Alt+F4 to close as on X11.
std::string configuration(int scale) {
  // The mode is in physical pixels. Multiplying by the scale keeps the logical layout at kWidth x
  // kHeight: at scale 2 the output has twice the pixels each way, but window coordinates stay the
  // same.
  const int width = WaylandDesktop::kWidth * scale, height = WaylandDesktop::kHeight * scale;
  return "xwayland disable\n"
         "output * resolution " +
         std::to_string(width) + "x" + std::to_string(height) + " position 0 0 scale " +
         std::to_string(scale) +
         "\n"
         "default_border none\n"
         "default_floating_border none\n"
         "focus_follows_mouse no\n"
         "for_window [app_id=\"mirzu\"] floating enable\n"
         // Another program's window (the tests' drag source), floating in the top-left corner.
         "for_window [app_id=\"mirzu-drag-source\"] floating enable, move position 0 0\n"
         "bindsym Mod1+F4 kill\n";
}

}  // namespace

WaylandDesktop::WaylandDesktop(Options options)
    : runtime_(work_.path() / "runtime"),
      scale_(options.scale),
      ipc_(work_.path() / "runtime" / "sway-ipc.sock") {
  // Sway cannot run without managing windows, so a desktop without a window manager is refused
  // before anything is started.
  if (!options.windowManager) throw std::invalid_argument("sway is its own window manager");
  std::filesystem::create_directories(runtime_);
  // XDG_RUNTIME_DIR has to belong to its user alone. The temporary stream in the next statement
  // closes at its end, so the configuration is complete on disk before sway starts.
  std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
  std::ofstream(runtime_ / "sway.conf") << configuration(scale_);

  std::vector<std::string> argv{"sway", "--config", (runtime_ / "sway.conf").string()};
  // Under root, sway runs as the account kAccount. Folder and configuration were just made by
  // root, so they are handed over first; otherwise sway could not create its sockets there.
  if (geteuid() == 0) {
    const passwd* account = getpwnam(kAccount);
    if (account == nullptr)
      throw std::runtime_error(std::string("no account ") + kAccount +
                               " to run sway as (scripts/install-deps makes it)");
    // The folder that holds the runtime folder must let the account through.
    std::filesystem::permissions(work_.path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    for (const auto& path : {runtime_, runtime_ / "sway.conf"})
      if (chown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
        throw std::system_error(errno, std::generic_category(), "chown " + path.string());
    // setpriv replaces itself with the command after "--", so the child process that is watched
    // and signalled is sway itself.
    argv.insert(argv.begin(), {"setpriv", std::string("--reuid=") + kAccount,
                               std::string("--regid=") + kAccount, "--clear-groups", "--"});
  }
  // Without the two display variables sway cannot attach to a session around the test. The
  // headless backend and the pixman renderer need neither screen nor GPU, and the fixed SWAYSOCK
  // path is the one ipc_ was built with.
  Environment environment = Environment::inherited();
  environment.unset("DISPLAY")
      .unset("WAYLAND_DISPLAY")
      .set("HOME", runtime_.string())
      .set("XDG_RUNTIME_DIR", runtime_.string())
      .set("SWAYSOCK", (runtime_ / "sway-ipc.sock").string())
      .set("WLR_BACKENDS", "headless")
      .set("WLR_RENDERER", "pixman")
      .set("WLR_LIBINPUT_NO_DEVICES", "1");
  const auto log = work_.path() / "sway.log";
  compositor_.emplace(SpawnRequest{.argv = argv, .environment = environment, .outputFile = log});

  // Ready: its Wayland socket is there and its IPC reports the output.
  const bool ready = waitUntil(
      [&] {
        // A compositor that has died ends the wait at once instead of using up the 30 s; the check
        // after the wait turns this into the error.
        if (!compositor_->running()) return true;
        // The socket's name is sway's choice, so the folder is searched until it appears; once
        // found it is kept for the later polls. Asking for a socket passes over the lock file
        // beside it, such as "wayland-1.lock".
        if (socket_.empty()) {
          for (const auto& entry : std::filesystem::directory_iterator(runtime_))
            if (entry.is_socket() && entry.path().filename().string().starts_with("wayland-"))
              socket_ = entry.path();
          if (socket_.empty()) return false;
        }
        try {
          return parsed(ipc_.request(SwayIpc::Message::GetOutputs)).size() == 1;
        } catch (const std::exception&) {
          // The IPC may not answer yet, which request reports by throwing: try again at the next
          // poll.
          return false;
        }
      },
      30s, 20ms);
  if (!ready || !compositor_->running())
    throw std::runtime_error("sway did not start: " + compositor_->waitExit(0ms).describe() + "\n" +
                             fileText(log));
  // Last, because it connects to the socket found above.
  pointer_.emplace(socket_.string());
}

WaylandDesktop::~WaylandDesktop() {
  shutDown();
}

// WAYLAND_DISPLAY may be an absolute path, so a client finds the compositor without sharing its
// XDG_RUNTIME_DIR. With DISPLAY gone and GDK_BACKEND set, a GTK program cannot fall back to X11.
Environment WaylandDesktop::appEnvironment(Environment base) const {
  base.unset("DISPLAY").set("WAYLAND_DISPLAY", socket_.string()).set("GDK_BACKEND", "wayland");
  return base;
}

Environment WaylandDesktop::clientEnvironment() const {
  return appEnvironment(Environment::inherited());
}

// Returns the reply as raw JSON text. Sway reports a refused command inside it, so that does not
// throw here.
std::string WaylandDesktop::command(const std::string& text) {
  return ipc_.request(SwayIpc::Message::RunCommand, text);
}

// The first output's box in logical pixels, the units of window rectangles and pointer moves.
Geometry WaylandDesktop::screen() {
  const Json outputs = parsed(ipc_.request(SwayIpc::Message::GetOutputs));
  if (outputs.empty()) throw std::runtime_error("the compositor has no output");
  return rectOf(outputs.front());
}

// Takes the first visible node, depth first, whose pid and whole title both match. The title must
// be equal, not just contain the text, and a window that is not visible yet gives nullopt, so a
// caller can poll.
std::optional<WindowId> WaylandDesktop::findWindow(const std::string& title, pid_t process) {
  std::optional<WindowId> found;
  eachNode(parsed(ipc_.request(SwayIpc::Message::GetTree)), [&](const Json& node) {
    // The walk cannot be stopped early; once a window is found, the remaining visits just return.
    if (found || number(node, "pid") != process) return;
    const auto name = node.find("name");
    const auto visible = node.find("visible");
    if (name == node.end() || !name->is_string() || name->get<std::string>() != title) return;
    if (visible == node.end() || !visible->is_boolean() || !visible->get<bool>()) return;
    found = static_cast<WindowId>(number(node, "id"));
  });
  return found;
}

std::optional<Geometry> WaylandDesktop::geometry(WindowId window) {
  std::optional<Geometry> found;
  eachNode(parsed(ipc_.request(SwayIpc::Message::GetTree)), [&](const Json& node) {
    // Only windows carry a "pid" in sway's tree, so the id of a workspace or an output finds
    // nothing.
    if (!found && static_cast<WindowId>(number(node, "id")) == window && node.contains("pid"))
      found = rectOf(node);
  });
  return found;
}

// Pictures `area`, in layout coordinates, with `scale` picture pixels to each logical one.
// `placed` is the coordinate given to the shot's top-left pixel. A failed grim or an unreadable
// picture gives nullopt.
std::optional<Shot> WaylandDesktop::grab(const Geometry& area, int scale, Point placed) {
  // Two names take turns, grab-1 then grab-0, so that many shots do not fill the folder.
  const auto file = work_.path() / ("grab-" + std::to_string(++grabs_ % 2) + ".ppm");
  const std::string region = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                             std::to_string(area.width) + "x" + std::to_string(area.height);
  ChildProcess grim(SpawnRequest{
      .argv = {"grim", "-t", "ppm", "-s", std::to_string(scale), "-g", region, file.string()},
      .environment = clientEnvironment()});
  if (!grim.waitExit(30s).exitedWith(0)) return std::nullopt;
  return readPpm(file, placed.x, placed.y);
}

// With the window at (100, 50), asking for (10, 8) pictures the screen from (110, 58), and the
// shot's own origin is (10, 8). What is pictured is the screen, so anything lying over the window
// shows as well.
std::optional<Shot> WaylandDesktop::shot(WindowId window, int x, int y, int width, int height) {
  const auto at = geometry(window);
  if (!at) return std::nullopt;
  // Placed in the window's coordinates.
  return grab({at->x + x, at->y + y, width, height}, 1, {x, y});
}

std::optional<Shot> WaylandDesktop::screenShot(int x, int y, int width, int height) {
  return grab({x, y, width, height}, 1, {x, y});
}

// Keeps the output's full detail: at scale 2 an area of 100 x 50 gives a picture of 200 x 100,
// counted from (0, 0).
std::optional<Shot> WaylandDesktop::nativeScreenShot(const Geometry& logical) {
  return grab(logical, scale_, {0, 0});
}

// Sway has no maximized state to ask for.
bool WaylandDesktop::maximized(WindowId) {
  return false;
}

std::string WaylandDesktop::describeState(WindowId window) {
  std::string text;
  eachNode(parsed(ipc_.request(SwayIpc::Message::GetTree)), [&](const Json& node) {
    if (static_cast<WindowId>(number(node, "id")) != window) return;
    text = "sway node: type " + node.value("type", std::string()) + ", fullscreen " +
           std::to_string(number(node, "fullscreen_mode")) + ", rect " + rectOf(node).describe();
  });
  return text.empty() ? "no such node" : text;
}

void WaylandDesktop::activate(WindowId window) {
  command("[con_id=" + std::to_string(window) + "] focus");
}

// Focus may also rest on a node that is no window, such as an empty workspace; requiring a "pid"
// makes that nullopt.
std::optional<WindowId> WaylandDesktop::activeWindow() {
  std::optional<WindowId> found;
  eachNode(parsed(ipc_.request(SwayIpc::Message::GetTree)), [&](const Json& node) {
    const auto focused = node.find("focused");
    if (node.contains("pid") && focused != node.end() && focused->is_boolean() &&
        focused->get<bool>())
      found = static_cast<WindowId>(number(node, "id"));
  });
  return found;
}

void WaylandDesktop::requestSize(WindowId window, int width, int height) {
  command("[con_id=" + std::to_string(window) + "] resize set width " + std::to_string(width) +
          " px height " + std::to_string(height) + " px");
}

// Closes through the Mod1+F4 binding in the configuration, as a person would. The binding kills
// whichever window has the focus, so the focus must be seen to arrive first, or the keys could
// close another window.
void WaylandDesktop::closeByWindowManager(WindowId window) {
  activate(window);
  if (!waitUntil([&] { return activeWindow() == window; }, 10s))
    throw std::runtime_error("the compositor did not focus the window");
  chord({"Alt_L"}, "F4");
}

VirtualPointer& WaylandDesktop::pointer() {
  if (!pointer_) throw std::logic_error("the Wayland desktop is shut down: it has no pointer");
  return *pointer_;
}

// The layout is asked for on each move, and moveTo clamps the target into it.
void WaylandDesktop::movePointer(Point to) {
  pointer().moveTo(to, screen());
}

// Takes X's button numbers and turns 1 to 3 into Linux input codes. For 4 (up) and 5 (down) only
// the press scrolls; the release does nothing.
void WaylandDesktop::button(unsigned number, bool down) {
  switch (number) {
    case 1:
      return pointer().button(BTN_LEFT, down);
    case 2:
      return pointer().button(BTN_MIDDLE, down);
    case 3:
      return pointer().button(BTN_RIGHT, down);
    case 4:
    case 5:
      // A wheel notch is one event, as X's press and release of buttons 4 and 5 are one notch.
      if (down) pointer().wheel(number == 4 ? -1 : 1);
      return;
    default:
      throw std::invalid_argument("no button " + std::to_string(number));
  }
}

// Returns after wtype has exited, so successive calls keep their order. A failure throws with what
// wtype printed.
void WaylandDesktop::typeKeys(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"wtype"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto log = work_.path() / "wtype.log";
  ChildProcess wtype(
      SpawnRequest{.argv = argv, .environment = clientEnvironment(), .outputFile = log});
  const ExitStatus status = wtype.waitExit(10s);
  if (!status.exitedWith(0))
    throw std::runtime_error("wtype failed: " + status.describe() + "\n" + fileText(log));
}

// Everything goes into one wtype run, since modifiers do not stay down between runs: Alt_L with F4
// becomes "wtype -M alt -k F4 -m alt".
void WaylandDesktop::chord(const std::vector<std::string>& modifiers,
                           const std::string& keysymName) {
  std::vector<std::string> arguments = pressModifiers(modifiers);
  arguments.insert(arguments.end(), {"-k", keysymName});
  const auto release = releaseModifiers(modifiers);
  arguments.insert(arguments.end(), release.begin(), release.end());
  typeKeys(arguments);
}

void WaylandDesktop::holdingKeys(const std::vector<std::string>& modifiers,
                                 const std::function<void()>& during) {
  // wtype holds keys only within one run: the modifiers go down, a pause long enough for
  // `during`, and they come up again.
  std::vector<std::string> argv{"wtype"};
  const auto press = pressModifiers(modifiers);
  argv.insert(argv.end(), press.begin(), press.end());
  argv.insert(argv.end(), {"-s", "1500"});
  const auto release = releaseModifiers(modifiers);
  argv.insert(argv.end(), release.begin(), release.end());
  ChildProcess wtype(SpawnRequest{.argv = argv, .environment = clientEnvironment()});
  // Gives wtype time to start and press the keys. Of the 1500 ms hold about 1100 ms then remain,
  // and `during` has to finish within them: the modifiers come up on time whether or not it is
  // done.
  pause(400ms);
  during();
  const ExitStatus status = wtype.waitExit(10s);
  if (!status.exitedWith(0)) throw std::runtime_error("wtype failed: " + status.describe());
}

// The pointer goes first, while the compositor can still take its farewell requests. A second call
// finds nothing left to end, so the destructor may follow an explicit shutDown; after it,
// pointer() throws.
void WaylandDesktop::shutDown() {
  pointer_.reset();
  if (!compositor_) return;
  compositor_->signal(SIGTERM);
  compositor_->waitExit(10s);
  compositor_.reset();
}

}  // namespace mirzu::e2e
