#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {

// An Xvfb of the test's own (it picks a free display number and reports it through -displayfd),
// 1920 x 1080, with openbox on it unless asked otherwise. Both end with the object.
class VirtualDisplay {
 public:
  enum class WindowManager { Openbox, Absent };
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;

  explicit VirtualDisplay(WindowManager manager = WindowManager::Openbox);
  ~VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }
  // The server's pid, whether it still runs, and its log: what an error about the display needs.
  std::string aboutServer();
  // Ends the window manager and the server, as a session whose display goes away.
  void shutDown();

 private:
  TempDir work_;
  std::filesystem::path log_;
  std::optional<ChildProcess> server_;
  std::optional<ChildProcess> manager_;
  std::string name_;
};

}  // namespace mirzu::e2e
