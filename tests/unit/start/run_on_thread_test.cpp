#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "start/named_thread.hpp"
#include "thread_probe.hpp"

namespace mirzu::start {
namespace {

TEST(RunOnThread, TheContextThreadHasItsNameAndAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::string name;
  std::thread::id id;
  const auto error = runOnThread({"context-create", 8 * 1024 * 1024}, [&] {
    stack = testing::currentStackSize();
    name = testing::currentSystemThreadName();
    id = std::this_thread::get_id();
  });
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(stack, 8'388'608u);
  EXPECT_EQ(name, "context-create");
  EXPECT_NE(id, std::this_thread::get_id());
}

TEST(RunOnThread, WaitsForTheBodyToFinish) {
  int value = 0;
  EXPECT_FALSE(runOnThread({"join", 1 << 20}, [&value] { value = 42; }).has_value());
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace mirzu::start
