/*
 * Reads /proc as text to find a program's descendants and to measure or probe them. The pid list
 * that processTree builds is what the memory, usage and liveness functions take; it is a snapshot,
 * so a process in it may have ended by the time it is read. A file that cannot be opened therefore
 * counts as nothing instead of raising an error.
 */
#include "process_tree.hpp"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace mirzu::e2e {
namespace {

namespace fs = std::filesystem;

// /proc also holds entries such as "self" and "meminfo"; digits alone mark a process, and they let
// the caller use stol on the name.
bool isNumber(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The fields of a stat line after the command, which may hold spaces and parentheses.
std::istringstream fieldsAfterCommand(const fs::path& stat) {
  std::ifstream in(stat);
  std::string line;
  if (!std::getline(in, line)) return std::istringstream();
  // The last ')' ends the command even if its name holds one: "42 (a) b) S 1" leaves "S 1". A
  // missing file or a cut line gives an empty stream, from which every extraction fails.
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return std::istringstream();
  return std::istringstream(line.substr(close + 2));
}

// The parent of every process.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> result;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (!isNumber(name)) continue;
    auto fields = fieldsAfterCommand(entry.path() / "stat");
    char state = 0;
    pid_t parent = 0;
    // A process that ended since the folder was listed fails here and is left out.
    if (fields >> state >> parent) result[static_cast<pid_t>(std::stol(name))] = parent;
  }
  return result;
}

// The number after the first line that starts with `key`, or 0 without one. Matching at the line's
// start keeps "voluntary_ctxt_switches:" from matching the "nonvoluntary" line; stol skips the
// blanks and stops at the unit, so "VmRSS:  5120 kB" gives 5120.
long statusNumber(const fs::path& status, const std::string& key) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

}  // namespace

std::vector<pid_t> processTree(pid_t root) {
  const auto parentOf = parents();
  std::vector<pid_t> tree{root};
  // The list grows while it is walked, so children of children are found too: with 11 started by
  // 10 and 12 by 11, root 10 gives 10, 11, 12. An index stays valid when push_back reallocates.
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : parentOf)
      if (parent == tree[i]) tree.push_back(pid);
  return tree;
}

long residentKiB(const std::vector<pid_t>& processes) {
  long kib = 0;
  for (pid_t pid : processes)
    kib += statusNumber("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
  return kib;
}

Usage usageOf(const std::vector<pid_t>& processes) {
  Usage usage;
  for (pid_t pid : processes) {
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      // Time on a CPU, time waiting for one, time slices: the first is in nanoseconds, where
      // the stat file's user and system times count whole clock ticks.
      std::ifstream schedstat(task.path() / "schedstat");
      long long onCpu = 0;
      if (schedstat >> onCpu) usage.cpuNs += onCpu;
      usage.wakeUps += statusNumber(task.path() / "status", "voluntary_ctxt_switches:") +
                       statusNumber(task.path() / "status", "nonvoluntary_ctxt_switches:");
    }
  }
  return usage;
}

// Signal 0 delivers nothing and only checks the pid, so a zombie still counts as alive here,
// unlike in anyRunning.
bool anyAlive(const std::vector<pid_t>& processes) {
  return std::any_of(processes.begin(), processes.end(),
                     [](pid_t pid) { return kill(pid, 0) == 0; });
}

bool anyRunning(const std::vector<pid_t>& processes) {
  return std::any_of(processes.begin(), processes.end(), [](pid_t pid) {
    auto fields = fieldsAfterCommand("/proc/" + std::to_string(pid) + "/stat");
    char state = 0;
    return (fields >> state) && state != 'Z' && state != 'X';
  });
}

std::optional<std::vector<std::string>> environmentOf(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/environ", std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> entries;
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  // A file that opens but yields no entry is that of an ending process.
  if (entries.empty()) return std::nullopt;
  return entries;
}

std::optional<std::string> valueIn(const std::vector<std::string>& environment,
                                   const std::string& name) {
  // With the "=" in the prefix, "PATH" does not match "PATHEXT=x". An entry "NAME=" gives an empty
  // text, not nullopt.
  const std::string prefix = name + "=";
  for (const auto& entry : environment)
    if (entry.starts_with(prefix)) return entry.substr(prefix.size());
  return std::nullopt;
}

}  // namespace mirzu::e2e
