#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace mirzu::shell::gtk {

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
};

// The parent named by the text of one /proc/<pid>/stat file; nullopt for any other text. The
// command, in parentheses, may itself hold spaces and parentheses.
std::optional<pid_t> parentInStat(std::string_view stat);

// Every process below `root` in `table`, children before grandchildren.
std::vector<pid_t> descendantsOf(pid_t root, const std::vector<ProcessEntry>& table);

// The process table under `proc` as it stands; processes that end while it is read are left out.
std::vector<ProcessEntry> readProcessTable(const std::filesystem::path& proc = "/proc");

// The engine's processes of this program (its web and network processes, and any they started),
// held from the moment they are listed so that a number reused later is never mistaken for one.
// The network process writes what the pages stored (local storage, cookies) once this program
// lets it go, so the program ends only after it.
class EngineProcesses {
 public:
  // Those running now below this process.
  static EngineProcesses ofThisProgram();
  ~EngineProcesses();
  EngineProcesses(EngineProcesses&& other) noexcept;
  EngineProcesses& operator=(EngineProcesses&&) = delete;
  EngineProcesses(const EngineProcesses&) = delete;
  EngineProcesses& operator=(const EngineProcesses&) = delete;

  std::size_t count() const { return handles_.size(); }
  // Runs the default main context until every one has ended or `limit` has passed; says whether
  // all ended.
  bool awaitEnd(std::chrono::milliseconds limit);

 private:
  EngineProcesses() = default;
  std::vector<int> handles_;  // process descriptors (pidfd)
};

}  // namespace mirzu::shell::gtk
