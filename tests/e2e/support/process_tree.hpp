#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace mirzu::e2e {

// A program and every process it started (the web and network processes), from /proc.
std::vector<pid_t> processTree(pid_t root);

// Resident memory (VmRSS) summed over the processes, in KiB; a process already gone counts 0.
long residentKiB(const std::vector<pid_t>& processes);

// What the processes have used so far, summed over all their threads.
struct Usage {
  long long cpuNs = 0;  // time on a CPU, in nanoseconds (the scheduler's own count)
  long wakeUps = 0;     // context switches, voluntary and not: each is a thread woken to run
};
Usage usageOf(const std::vector<pid_t>& processes);

bool anyAlive(const std::vector<pid_t>& processes);

// Whether any of them still runs: one that ended but was not yet collected by its parent (a
// zombie) has ended.
bool anyRunning(const std::vector<pid_t>& processes);

// A process's environment as it started, "NAME=value" each; nullopt when it cannot be read (the
// process has ended, or is ending: a dying process shows an empty one).
std::optional<std::vector<std::string>> environmentOf(pid_t process);

// The value of `name` in such an environment; nullopt when it has none.
std::optional<std::string> valueIn(const std::vector<std::string>& environment,
                                   const std::string& name);

}  // namespace mirzu::e2e
