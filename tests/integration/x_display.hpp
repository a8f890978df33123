#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// An Xvfb of the test's own, on a display number the server picks itself, in a folder of its own
// (its log). Once built, the display takes connections: the constructor waits for that.
class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  [[noreturn]] void fail(const std::string& what);

  pid_t pid_ = -1;
  std::filesystem::path folder_;
  std::string name_;
};
