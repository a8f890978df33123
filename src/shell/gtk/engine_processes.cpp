#include "shell/gtk/engine_processes.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>
#include <utility>

namespace mirzu::shell::gtk {

std::optional<pid_t> parentInStat(std::string_view stat) {
  // "pid (command) state ppid ...": the command ends at the last closing parenthesis.
  const auto open = stat.find(" (");
  // Searching from the end keeps a command such as "a) b" whole: "7 (a) b) S 1 0" leaves "S 1 0",
  // and the parent read from it is 1.
  const auto close = stat.rfind(") ");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  std::string_view rest = stat.substr(close + 2);
  const auto space = rest.find(' ');
  if (space != 1) return std::nullopt;  // the state is one letter
  rest.remove_prefix(2);
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  // The number must stop at a space or at the end of the text, so "12x" is refused rather than
  // read as 12.
  if (error != std::errc() || end == rest.data() ||
      (end != rest.data() + rest.size() && *end != ' '))
    return std::nullopt;
  return parent;
}

std::vector<pid_t> descendantsOf(pid_t root, const std::vector<ProcessEntry>& table) {
  std::vector<pid_t> found;
  std::vector<pid_t> parents{root};
  // Breadth first; a table that names a process its own ancestor cannot loop this.
  for (std::size_t next = 0; next < parents.size() && parents.size() <= table.size() + 1; ++next) {
    for (const auto& entry : table) {
      if (entry.parent != parents[next] || entry.pid == root) continue;
      // Each pid is queued at most once, which is what ends the walk on a cycle: with root 1 and
      // the pid/parent pairs 2/1, 3/2 and 2/3, the result is 2, 3.
      bool known = false;
      for (pid_t seen : found) known = known || seen == entry.pid;
      if (known) continue;
      found.push_back(entry.pid);
      parents.push_back(entry.pid);
    }
  }
  return found;
}

std::vector<ProcessEntry> readProcessTable(const std::filesystem::path& proc) {
  std::vector<ProcessEntry> table;
  std::error_code error;
  for (std::filesystem::directory_iterator it(proc, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [last, failed] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failed != std::errc() || last != name.data() + name.size()) continue;
    // Through GLib, which reports a failed read: the C++ library's file stream throws when a
    // read fails, as it does for a process that ends between the open and the read.
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((it->path() / "stat").c_str(), &contents, &length, nullptr)) continue;
    const std::unique_ptr<gchar, decltype(&g_free)> owned(contents, &g_free);
    if (const auto parent = parentInStat(std::string_view(contents, length)))
      table.push_back({pid, *parent});
  }
  return table;
}

namespace {

// Through the system call itself: the C library's own declaration is not C++-ready everywhere.
int openProcess(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0U));
}

}  // namespace

EngineProcesses EngineProcesses::ofThisProgram() {
  EngineProcesses processes;
  for (pid_t pid : descendantsOf(getpid(), readProcessTable())) {
    const int handle = openProcess(pid);
    // One that ended between the listing and now needs no waiting for.
    if (handle >= 0) processes.handles_.push_back(handle);
  }
  return processes;
}

EngineProcesses::~EngineProcesses() {
  for (int handle : handles_) close(handle);
}

// The source is left with no handles; otherwise both destructors would close the same descriptors.
EngineProcesses::EngineProcesses(EngineProcesses&& other) noexcept
    : handles_(std::exchange(other.handles_, {})) {}

bool EngineProcesses::awaitEnd(std::chrono::milliseconds limit) {
  struct Wait {
    GMainLoop* loop;
    std::size_t running;
  };
  Wait wait{g_main_loop_new(nullptr, FALSE), handles_.size()};
  auto stop = [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
    return G_SOURCE_REMOVE;
  };
  std::vector<GSource*> sources;
  // A process descriptor turns readable when its process has ended.
  for (int handle : handles_) {
    GSource* source = g_unix_fd_source_new(handle, G_IO_IN);
    GUnixFDSourceFunc ended = [](gint, GIOCondition, gpointer data) -> gboolean {
      auto* wait = static_cast<Wait*>(data);
      if (--wait->running == 0) g_main_loop_quit(wait->loop);
      return G_SOURCE_REMOVE;
    };
    g_source_set_callback(source, G_SOURCE_FUNC(ended), &wait, nullptr);
    g_source_attach(source, nullptr);
    sources.push_back(source);
  }
  GSource* timer = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(timer, stop, &wait, nullptr);
  g_source_attach(timer, nullptr);
  sources.push_back(timer);
  // With nothing to wait for, the loop is skipped; no process could quit it and it would sit out
  // the whole limit.
  if (wait.running > 0) g_main_loop_run(wait.loop);
  for (GSource* source : sources) {
    // A source that has not fired still points at `wait`, which dies on return, so it must leave
    // the context here. The unref then drops the reference its creation gave us.
    g_source_destroy(source);
    g_source_unref(source);
  }
  g_main_loop_unref(wait.loop);
  return wait.running == 0;
}

}  // namespace mirzu::shell::gtk
