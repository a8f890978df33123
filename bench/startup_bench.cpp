// Start-up side by side: build/mirzu (the launcher users start, which becomes the program beside
// it in the same process, so its time is counted too) against the baseline program, on a virtual
// display of their own (Xvfb + openbox), interleaved with the order rotating each round, cold (a
// fresh profile and cache: the GL shader cache starts empty) and warm (a fresh profile, the cache
// of the earlier warm runs kept) reported apart. The baseline runs twice: with compositing off
// (the anchor, what a careful host must beat on a machine without a GPU) and with the engine's
// defaults.
//
// Everything is read from the screen, the root window, never from the program's own window: a
// window mapped but not yet shown, or drawn but shaped away, is not on the screen.
// First paint: the program's window is viewable and the screen shows its title bar painted,
// mostly of one tone with some ink of the other. Finished: the last change of the window's
// picture on the screen before it keeps still for a second, the moment the whole page stands as
// it stays. Memory: the summed resident size of the program and every process it started (web,
// network) at the finished moment. Idle: CPU time and context switches of all of them over the
// seconds after that.
//
//   mirzu_bench_startup [--rounds N] [--idle SECONDS]
//                       [--with LABEL=PROGRAM[,--ARGUMENT...][,VAR=VALUE...]]...
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "page.hpp"
#include "process_tree.hpp"
#include "temp_dir.hpp"
#include "virtual_display.hpp"
#include "wait.hpp"
#include "x_connection.hpp"

namespace {

using namespace mirzu::e2e;
namespace fs = std::filesystem;

// The anchor every ratio is headed by, and the engine's default configuration beside it.
constexpr const char* kBaseline = "baseline";
constexpr const char* kBaselineDefault = "baseline-default";

struct Program {
  std::string label;
  std::string path;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> variables;
};

struct Sample {
  double firstPaintMs = 0;
  double finishedMs = 0;
  double residentMiB = 0;
  int processes = 0;
  double idleCpuMsPerSecond = 0;
  double idleWakeUpsPerSecond = 0;
};

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class Bench {
 public:
  explicit Bench(std::chrono::seconds idle)
      : x_(display_.name(), [this] { return display_.aboutServer(); }), idle_(idle) {}

  // Starts the program with its own profile folders, follows its window on the screen to the
  // finished page, measures its idle use, then ends it and waits until all its processes are gone.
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
    std::vector<std::string> argv{program.path};
    argv.insert(argv.end(), program.arguments.begin(), program.arguments.end());

    const auto start = Clock::now();
    ChildProcess child(SpawnRequest{.argv = argv, .environment = environment});
    Sample sample;
    const Geometry place = waitForTitleBar(child, program.label);
    const auto painted = Clock::now();
    sample.firstPaintMs = msBetween(start, painted);

    const auto tree = processTree(child.pid());
    sample.processes = static_cast<int>(tree.size());
    long residentAtFinish = residentKiB(tree);
    const auto finished =
        finishedAfter(place, painted, [&] { residentAtFinish = residentKiB(tree); });
    sample.finishedMs = msBetween(start, finished);
    sample.residentMiB = residentAtFinish / 1024.0;

    const auto idleTree = processTree(child.pid());
    const Usage before = usageOf(idleTree);
    const auto idleFrom = Clock::now();
    std::this_thread::sleep_for(idle_);  // the measuring window itself, not a wait for a state
    const Usage after = usageOf(idleTree);
    const double seconds = msBetween(idleFrom, Clock::now()) / 1000.0;
    sample.idleCpuMsPerSecond = static_cast<double>(after.cpuNs - before.cpuNs) / 1e6 / seconds;
    sample.idleWakeUpsPerSecond = (after.wakeUps - before.wakeUps) / seconds;

    child.signal(SIGTERM);
    if (child.waitExit(10s).kind == ExitStatus::Kind::Running) {
      child.signal(SIGKILL);
      child.waitExit(10s);
    }
    waitUntil([&] { return !anyAlive(idleTree); }, 10s);
    return sample;
  }

 private:
  // Where the program's window is once the screen shows its title bar painted.
  Geometry waitForTitleBar(ChildProcess& child, const std::string& label) {
    std::optional<Geometry> place;
    waitUntil(
        [&] {
          if (!child.running()) throw std::runtime_error(label + " ended before it painted");
          const auto windows = x_.viewableWindowsNamed("Mirzu", child.pid());
          if (windows.empty()) return false;
          const auto geometry = x_.geometry(windows.front());
          if (!geometry) return false;
          const auto crop = x_.shot(x_.root(), geometry->x + kNameLeft, geometry->y + kNameTop,
                                    kNameWidth, kNameHeight);
          if (!crop || !titleBarPainted(*crop)) return false;
          place = geometry;
          return true;
        },
        60s, 1ms);
    // Set by the wait's last look alone, the one that saw the title bar.
    if (!place) throw std::runtime_error(label + " never painted");
    return *place;
  }

  // The finished page: the last change of the window's place on the screen before it has kept
  // still for a second (the page's own layout passes, fonts and timers are then over).
  // `onChange` runs at every change, so what it reads belongs to the last one.
  template <class OnChange>
  Clock::time_point finishedAfter(const Geometry& place, Clock::time_point painted,
                                  OnChange onChange) {
    auto shoot = [&] { return x_.shot(x_.root(), place.x, place.y, place.width, place.height); };
    std::optional<Shot> last = shoot();
    auto changed = painted;
    waitUntil(
        [&] {
          auto now = shoot();
          if (now && last && !now->samePixels(*last)) {
            changed = Clock::now();
            onChange();
            last = std::move(now);
          }
          return Clock::now() - changed >= 1s;
        },
        30s, 2ms);
    return changed;
  }

  VirtualDisplay display_;
  XConnection x_;
  std::chrono::seconds idle_;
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

double loadNow() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

// LABEL=PROGRAM, then its arguments (each beginning with "--") and its variables (VAR=VALUE).
Program parseProgram(const std::string& text) {
  Program program;
  const auto equals = text.find('=');
  if (equals == std::string::npos)
    throw std::runtime_error("--with LABEL=PROGRAM[,--ARGUMENT...][,VAR=VALUE...]");
  program.label = text.substr(0, equals);
  std::istringstream parts(text.substr(equals + 1));
  std::getline(parts, program.path, ',');
  for (std::string part; std::getline(parts, part, ',');) {
    if (part.starts_with("--")) {
      program.arguments.push_back(part);
      continue;
    }
    const auto at = part.find('=');
    if (at == std::string::npos) throw std::runtime_error("a variable needs VAR=VALUE: " + part);
    program.variables.emplace_back(part.substr(0, at), part.substr(at + 1));
  }
  return program;
}

struct Medians {
  double firstPaint = 0, finished = 0, memory = 0, processes = 0, idleCpu = 0, idleWakeUps = 0;
};

Medians mediansOf(const std::vector<Sample>& samples) {
  auto of = [&](double Sample::*field) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const auto& sample : samples) values.push_back(sample.*field);
    return median(values);
  };
  std::vector<double> processes;
  processes.reserve(samples.size());
  for (const auto& sample : samples) processes.push_back(sample.processes);
  return {of(&Sample::firstPaintMs),       of(&Sample::finishedMs),
          of(&Sample::residentMiB),        median(processes),
          of(&Sample::idleCpuMsPerSecond), of(&Sample::idleWakeUpsPerSecond)};
}

// "-" where the anchor measured nothing to compare with.
std::string ratio(double value, double anchor) {
  if (anchor <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", value / anchor);
  return text;
}

void printRatios(const std::vector<Program>& programs,
                 const std::map<std::pair<std::string, bool>, Medians>& medians,
                 const std::string& anchor, const char* heading) {
  std::printf("\n%s (medians)\n%-24s %-5s %12s %9s %7s %9s %9s\n", heading, "program", "start",
              "first paint", "finished", "memory", "idle CPU", "wake-ups");
  for (const auto& program : programs) {
    if (program.label == anchor) continue;
    for (bool warm : {false, true}) {
      const Medians& m = medians.at({program.label, warm});
      const Medians& a = medians.at({anchor, warm});
      std::printf("%-24s %-5s %12s %9s %7s %9s %9s\n", program.label.c_str(),
                  warm ? "warm" : "cold", ratio(m.firstPaint, a.firstPaint).c_str(),
                  ratio(m.finished, a.finished).c_str(), ratio(m.memory, a.memory).c_str(),
                  ratio(m.idleCpu, a.idleCpu).c_str(), ratio(m.idleWakeUps, a.idleWakeUps).c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path here = fs::canonical("/proc/self/exe").parent_path();
  const std::string baseline = (here / "mirzu_baseline").string();
  int rounds = 12;
  int idleSeconds = 2;
  std::vector<Program> programs = {{"mirzu", (here.parent_path() / "mirzu").string(), {}, {}},
                                   {kBaseline, baseline, {"--compositing=off"}, {}},
                                   {kBaselineDefault, baseline, {}, {}}};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--idle" && i + 1 < argc) {
      idleSeconds = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--with" && i + 1 < argc) {
      programs.push_back(parseProgram(argv[++i]));
    } else {
      std::cerr << "usage: " << argv[0]
                << " [--rounds N] [--idle SECONDS]"
                   " [--with LABEL=PROGRAM[,--ARGUMENT...][,VAR=VALUE...]]...\n";
      return 2;
    }
  }

  try {
    TempDir work;
    Bench bench{std::chrono::seconds(idleSeconds)};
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

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    std::cout << "start-up bench: " << rounds << " rounds, on " << cores << " of "
              << sysconf(_SC_NPROCESSORS_ONLN) << " cores, load average " << loadAverage()
              << std::endl;
    // One unmeasured run per program fills its warm cache.
    for (const auto& program : programs) bench.run(program, freshHome(), warmCache(program));

    double leastLoad = loadNow(), mostLoad = leastLoad;
    for (int round = 0; round < rounds; ++round) {
      std::cout << "round " << round + 1 << " (load " << loadNow() << "):";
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
        leastLoad = std::min(leastLoad, loadNow());
        mostLoad = std::max(mostLoad, loadNow());
      }
      std::cout << std::endl;
    }

    std::map<std::pair<std::string, bool>, Medians> medians;
    std::printf("\nmedians of %d rounds (load average %.1f to %.1f during the run, now %s)\n",
                rounds, leastLoad, mostLoad, loadAverage().c_str());
    std::printf("%-24s %-5s %15s %12s %11s %10s %13s %11s\n", "program", "start", "first paint ms",
                "finished ms", "memory MiB", "processes", "idle CPU ms/s", "wake-ups/s");
    for (const auto& entry : entries) {
      const Medians m = mediansOf(entry.samples);
      medians[{entry.program->label, entry.warm}] = m;
      std::printf("%-24s %-5s %15.0f %12.0f %11.0f %10.0f %13.1f %11.0f\n",
                  entry.program->label.c_str(), entry.warm ? "warm" : "cold", m.firstPaint,
                  m.finished, m.memory, m.processes, m.idleCpu, m.idleWakeUps);
    }
    printRatios(programs, medians, kBaseline,
                "ratios to the baseline with compositing off, the anchor");
    printRatios(programs, medians, kBaselineDefault,
                "ratios to the baseline with the engine's defaults");
  } catch (const std::exception& error) {
    std::cerr << "start-up bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
