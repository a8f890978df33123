#pragma once

// What the channel benches read of this process while a flood runs: its resident size, sampled
// from a thread of its own, and the most a 10 ms timer of its loop fired late.
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace mirzu::bench {

double residentMiB();

// The peak resident size since the last reset, sampled every 2 ms from a thread of its own so
// that a busy loop does not hide it.
class ResidentSampler {
 public:
  ResidentSampler();
  ~ResidentSampler();
  ResidentSampler(const ResidentSampler&) = delete;
  ResidentSampler& operator=(const ResidentSampler&) = delete;
  void reset();
  double peakMiB() const;

 private:
  void sample();

  std::atomic<long> peakKiB_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// A 10 ms timer of the loop, and the most it fired late.
class LatenessProbe {
 public:
  LatenessProbe();
  ~LatenessProbe();
  LatenessProbe(const LatenessProbe&) = delete;
  LatenessProbe& operator=(const LatenessProbe&) = delete;
  double worstMs() const { return worst_; }
  int over100() const { return over100_; }

 private:
  static int tick(void* data);

  unsigned source_ = 0;
  std::chrono::steady_clock::time_point last_;
  double worst_ = 0;
  int over100_ = 0;
};

// Runs an async function body in the page (or the named world) and pumps the loop until it ends;
// its value as text.
std::string runScript(WebKitWebView* view, const std::string& body, const char* world = nullptr);

struct Measured {
  std::string outcome;
  double beforeMiB = 0;
  double peakMiB = 0;
  double afterMiB = 0;
  double seconds = 0;
  double timerLateMs = 0;
  int timerLateOver100 = 0;
};

Measured measure(ResidentSampler& sampler, WebKitWebView* view, const std::string& body,
                 const char* world = nullptr);
void report(const char* name, const Measured& measured);

// What both flood benches are told: how many messages of what size (and, for the least program,
// how many on their way at once), from `--messages N --size BYTES --in-flight N`.
struct FloodOptions {
  long messages = 20000;
  long size = 60 * 1024;
  long inFlight = 8;
};
FloodOptions readFloodOptions(int argc, char** argv);

// Points this process at `display` alone (no Wayland) and at a fresh profile of its own under the
// temporary folder, so a bench never reads or writes the user's. The profile's folder, for the
// bench to remove at its end; empty if it cannot be made.
std::string useDisplayAndFreshProfile(const std::string& display);

// The threads of this process the scheduler runs at a realtime policy, by name. The engine asks
// for it for its IPC threads where it may; with it, a busy engine can hold the loop off its CPU.
std::string realtimeThreads();

}  // namespace mirzu::bench
