// Start-up side by side: build/mirzu against the floor program, on a virtual display of their own
// (Xvfb + openbox), interleaved with the order rotating each round, cold (a fresh profile and
// cache: the GL shader cache starts empty) and warm (a fresh profile, the cache of the earlier
// warm runs kept) reported apart.
//
// First paint: the program's window is viewable and its title bar is painted, mostly of one tone
// with some ink of the other, sampled from exec on. Mirzu's window appears only once its page
// reports its first finished frame, so for it that moment is the report. Finished: the last
// change of the window's picture before it keeps still for a second, the moment the whole page
// stands as it stays; the floor paints its title bar well before that. Memory: the summed
// resident size of the program and every process it started (web, network) at first paint.
//
//   mirzu_bench_startup [--rounds N] [--with LABEL=PROGRAM[,VAR=VALUE...]]...
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "page.hpp"
#include "temp_dir.hpp"
#include "virtual_display.hpp"
#include "wait.hpp"
#include "x_connection.hpp"

namespace {

using namespace mirzu::e2e;
namespace fs = std::filesystem;

struct Program {
  std::string label;
  std::string path;
  std::vector<std::pair<std::string, std::string>> variables;
};

struct Sample {
  double firstPaintMs = 0;
  double finishedMs = 0;
  double residentMiB = 0;
  int processes = 0;
};

// The parent of every process, from /proc.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> result;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    result[static_cast<pid_t>(std::stol(name))] = parent;
  }
  return result;
}

std::vector<pid_t> processTree(pid_t root) {
  const auto parentOf = parents();
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : parentOf)
      if (parent == tree[i]) tree.push_back(pid);
  return tree;
}

long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

bool anyAlive(const std::vector<pid_t>& pids) {
  return std::any_of(pids.begin(), pids.end(), [](pid_t pid) { return kill(pid, 0) == 0; });
}

class Bench {
 public:
  Bench() : x_(display_.name()) {}

  // Starts the program with its own profile folders, waits for its painted title bar, reads the
  // memory of its processes, then ends it and waits until all of them are gone.
  Sample run(const Program& program, const fs::path& home, const fs::path& cache) {
    fs::create_directories(home);
    Environment environment = Environment::inherited();
    environment.set("DISPLAY", display_.name())
        .unset("WAYLAND_DISPLAY")
        .set("HOME", home.string())
        .set("XDG_DATA_HOME", (home / "data").string())
        .set("XDG_CONFIG_HOME", (home / "config").string())
        .set("XDG_CACHE_HOME", cache.string());
    for (const auto& [name, value] : program.variables) environment.set(name, value);

    const auto start = Clock::now();
    ChildProcess child(SpawnRequest{.argv = {program.path}, .environment = environment});
    bool painted = false;
    const bool seen = waitUntil(
        [&] {
          if (!child.running()) return true;
          const auto windows = x_.viewableWindowsNamed("Mirzu", child.pid());
          if (windows.empty()) return false;
          const auto crop = x_.shot(windows.front(), kNameLeft, kNameTop, kNameWidth, kNameHeight);
          painted = crop && titleBarPainted(*crop);
          return painted;
        },
        60s, 1ms);
    const auto paintedAt = Clock::now();
    if (!seen || !painted) throw std::runtime_error(program.label + " never painted");

    Sample sample;
    sample.firstPaintMs = std::chrono::duration<double, std::milli>(paintedAt - start).count();
    const auto tree = processTree(child.pid());
    long kib = 0;
    for (pid_t pid : tree) kib += residentKiB(pid);
    sample.residentMiB = kib / 1024.0;
    sample.processes = static_cast<int>(tree.size());
    sample.finishedMs = finishedAfter(child.pid(), start, paintedAt);

    child.signal(SIGTERM);
    if (child.waitExit(10s).kind == ExitStatus::Kind::Running) {
      child.signal(SIGKILL);
      child.waitExit(10s);
    }
    waitUntil([&] { return !anyAlive(tree); }, 10s);
    return sample;
  }

 private:
  // The finished page: the last change of the window's picture before it has kept still for a
  // second (the page's own layout passes, fonts and timers are then over).
  double finishedAfter(pid_t pid, Clock::time_point start, Clock::time_point painted) {
    const auto windows = x_.viewableWindowsNamed("Mirzu", pid);
    if (windows.empty()) throw std::runtime_error("the window went away");
    std::optional<Shot> last = x_.shot(windows.front());
    auto changed = painted;
    waitUntil(
        [&] {
          auto now = x_.shot(windows.front());
          if (now && last && !now->samePixels(*last)) {
            changed = Clock::now();
            last = std::move(now);
          }
          return Clock::now() - changed >= 1s;
        },
        30s, 2ms);
    return std::chrono::duration<double, std::milli>(changed - start).count();
  }

  VirtualDisplay display_;
  XConnection x_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

Program parseProgram(const std::string& text) {
  Program program;
  const auto equals = text.find('=');
  if (equals == std::string::npos) throw std::runtime_error("--with LABEL=PROGRAM[,VAR=VALUE...]");
  program.label = text.substr(0, equals);
  std::istringstream parts(text.substr(equals + 1));
  std::getline(parts, program.path, ',');
  for (std::string variable; std::getline(parts, variable, ',');) {
    const auto at = variable.find('=');
    if (at == std::string::npos)
      throw std::runtime_error("a variable needs VAR=VALUE: " + variable);
    program.variables.emplace_back(variable.substr(0, at), variable.substr(at + 1));
  }
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path here = fs::canonical("/proc/self/exe").parent_path();
  int rounds = 15;
  std::vector<Program> programs = {{"mirzu", (here.parent_path() / "mirzu").string(), {}},
                                   {"floor", (here / "mirzu_baseline").string(), {}}};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--with" && i + 1 < argc) {
      programs.push_back(parseProgram(argv[++i]));
    } else {
      std::cerr << "usage: " << argv[0] << " [--rounds N] [--with LABEL=PROGRAM[,VAR=VALUE...]]\n";
      return 2;
    }
  }

  try {
    TempDir work;
    Bench bench;
    struct Entry {
      const Program* program;
      bool warm;
      std::vector<Sample> samples;
    };
    std::vector<Entry> entries;
    for (const auto& program : programs) {
      entries.push_back({&program, false, {}});
      entries.push_back({&program, true, {}});
    }
    auto warmCache = [&](const Program& program) {
      return work.path() / ("cache-" + program.label);
    };
    int runNumber = 0;
    auto freshHome = [&] { return work.path() / ("home-" + std::to_string(++runNumber)); };

    std::cout << "start-up bench: " << rounds << " rounds, load average " << loadAverage() << ", "
              << sysconf(_SC_NPROCESSORS_ONLN) << " cores" << std::endl;
    // One unmeasured run per program fills its warm cache.
    for (const auto& program : programs) bench.run(program, freshHome(), warmCache(program));

    for (int round = 0; round < rounds; ++round) {
      std::cout << "round " << round + 1 << ":";
      for (std::size_t k = 0; k < entries.size(); ++k) {
        Entry& entry = entries[(k + round) % entries.size()];
        const fs::path home = freshHome();
        const fs::path cache = entry.warm ? warmCache(*entry.program) : home / "cache";
        const Sample sample = bench.run(*entry.program, home, cache);
        entry.samples.push_back(sample);
        std::printf(" %s/%s %.0f/%.0f ms %.0f MiB;", entry.program->label.c_str(),
                    entry.warm ? "warm" : "cold", sample.firstPaintMs, sample.finishedMs,
                    sample.residentMiB);
        std::fflush(stdout);
        fs::remove_all(home);
      }
      std::cout << std::endl;
    }

    struct Medians {
      double firstPaint, finished, memory;
    };
    std::map<std::pair<std::string, bool>, Medians> medians;
    std::printf("\nmedians of %d rounds (load average now %s)\n", rounds, loadAverage().c_str());
    std::printf("%-24s %-5s %15s %13s %11s %10s\n", "program", "start", "first paint ms",
                "finished ms", "memory MiB", "processes");
    for (const auto& entry : entries) {
      std::vector<double> firstPaint, finished, memory, processes;
      for (const auto& sample : entry.samples) {
        firstPaint.push_back(sample.firstPaintMs);
        finished.push_back(sample.finishedMs);
        memory.push_back(sample.residentMiB);
        processes.push_back(sample.processes);
      }
      const Medians m{median(firstPaint), median(finished), median(memory)};
      medians[{entry.program->label, entry.warm}] = m;
      std::printf("%-24s %-5s %15.0f %13.0f %11.0f %10.0f\n", entry.program->label.c_str(),
                  entry.warm ? "warm" : "cold", m.firstPaint, m.finished, m.memory,
                  median(processes));
    }
    std::printf("\nratios to the floor (medians)\n%-24s %-5s %15s %13s %11s\n", "program", "start",
                "first paint", "finished", "memory");
    for (const auto& program : programs) {
      if (program.label == "floor") continue;
      for (bool warm : {false, true}) {
        const Medians m = medians[{program.label, warm}];
        const Medians floor = medians[{"floor", warm}];
        std::printf("%-24s %-5s %14.2fx %12.2fx %10.2fx\n", program.label.c_str(),
                    warm ? "warm" : "cold", m.firstPaint / floor.firstPaint,
                    m.finished / floor.finished, m.memory / floor.memory);
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "start-up bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
