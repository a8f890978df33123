// The shell in-process with the real Context: the real page from the embedded assets, the real
// checks, a real web view on an X display of the test's own (no window manager: only closing acts
// without one).
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/context.hpp"
#include "shell/app.hpp"
#include "shell/gtk/backend.hpp"
#include "shell/gtk/main_window.hpp"

namespace mirzu::shell {

// Runs the main loop until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs an async function body in the page (or in the named script world) and returns its result
// as text; "timed out" when it does not finish in time.
std::string runInPage(WebKitWebView* webView, const std::string& body, const char* world = nullptr,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// Starts an async function body in the page without waiting for its result: for a script whose
// effect ends the page, which then cannot report back.
void startInPage(WebKitWebView* webView, const std::string& body);

// `text` as a JavaScript string literal.
std::string jsString(std::string_view text);

class ShellIntegration : public ::testing::Test {
 protected:
  ShellIntegration();
  void SetUp() override;
  // The app goes first: its last diagnostic lines still reach `diagnostics_`.
  void TearDown() override { app_.reset(); }

  // Lets a test change the Context and the options before the app is built.
  virtual void configure(config::Context&, AppOptions&) {}

  // Runs the loop with `scenario` once the main window's page has loaded; returns the exit code.
  int runWith(std::function<void(gtk::MainWindow&)> scenario);

  gtk::MainWindow* window() { return backend_->windowById(1); }
  static bool loaded(gtk::MainWindow* window);
  bool navigate(gtk::MainWindow& window, const std::string& url);

  gtk::GtkBackend* backend_ = nullptr;
  std::unique_ptr<App> app_;
  std::string key_;
  std::vector<std::string> diagnostics_;        // about page requests
  std::vector<std::string> windowDiagnostics_;  // everything else
};

}  // namespace mirzu::shell
