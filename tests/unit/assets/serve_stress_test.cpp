// Asset requests are answered on worker threads at once. Many threads serving every key and a mix
// of odd addresses from the one shared table must each get exactly the answer a single thread gets.
// Built with ThreadSanitizer too, where any data race fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/serve.hpp"

namespace mirzu::assets {
namespace {

constexpr std::string_view kOrigin = "mirzu://localhost";
constexpr std::string_view kPolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";
constexpr int kThreads = 8;
constexpr int kCallsPerThread = 10'000;

std::vector<std::string> requestAddresses(const AssetService& service) {
  std::vector<std::string> addresses;
  for (const Asset& asset : service.table.entries) {
    addresses.push_back(std::string(kOrigin) + std::string(asset.key));
  }
  const std::string origin(kOrigin);
  for (const std::string& odd : {
           origin,
           origin + "/",
           origin + "/?theme=dark#top",
           origin + "/index",
           origin + "/missing",
           origin + "/%2e%2e/%2E%2E/etc/passwd",
           origin + "/assets/",
           origin + "/assets\\index.js",
           origin + "//assets//./",
           origin + "/%FF%FE%zz%",
           origin + "/section/one/",
           std::string("MIRZU://LOCALHOST/index.html"),
           std::string("index.html"),
           std::string(),
           origin + "/" + std::string(4096, 'a'),
           origin + "/\xC3\xA9t\xC3\xA9?x=%00",
       }) {
    addresses.push_back(odd);
  }
  return addresses;
}

bool sameAnswer(const HttpResponse& a, const HttpResponse& b) {
  return a.status == b.status && a.headers == b.headers && a.body == b.body;
}

TEST(ServeStress, ConcurrentAnswersEqualTheSingleThreadedOnes) {
  const AssetService service = embeddedAssets();
  const ServeSettings settings{kOrigin, kPolicy};
  const std::vector<std::string> addresses = requestAddresses(service);
  std::vector<HttpResponse> reference;
  reference.reserve(addresses.size());
  for (const std::string& address : addresses) {
    reference.push_back(serveAsset(service, settings, address));
  }

  std::atomic<int> mismatches = 0;
  std::mutex firstMismatchLock;
  std::string firstMismatch;
  std::latch start(kThreads);
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread walks the addresses from its own offset, so different ones overlap in time.
      for (int call = 0; call < kCallsPerThread; ++call) {
        const std::size_t i = static_cast<std::size_t>(call + t * 7) % addresses.size();
        if (sameAnswer(serveAsset(service, settings, addresses[i]), reference[i])) continue;
        if (mismatches.fetch_add(1) == 0) {
          const std::lock_guard lock(firstMismatchLock);
          firstMismatch = addresses[i];
        }
      }
    });
  }
  threads.clear();

  EXPECT_EQ(mismatches.load(), 0) << "first differing answer: " << firstMismatch;
}

}  // namespace
}  // namespace mirzu::assets
