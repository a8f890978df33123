#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ref.hpp"

namespace mirzu::shell::gtk {

class WebView;

// Tells the page of one web view whether its window is maximized, without a script run from the
// host: the window-state script asks on the shell's own scheme (shell/window_state_query.hpp). A
// question about the state the window is not in is answered at once; one about the state it is
// in is held until the state changes. Only the window's top document, while of one of the app's
// origins, may ask; anything else is refused.
class WindowStateAnswers {
 public:
  // At most this many questions wait at a time (the script keeps one); a further one is refused.
  static constexpr std::size_t kMostHeld = 4;

  // Injects `script` into the top document, in the shell's own script world, and listens on the
  // scheme (registered on the view's context once). Call before the page loads.
  WindowStateAnswers(const WebView& view, WebKitUserContentManager* content,
                     const std::string& script, std::vector<std::string> appOrigins);
  // Every question still held is refused.
  ~WindowStateAnswers();
  WindowStateAnswers(const WindowStateAnswers&) = delete;
  WindowStateAnswers& operator=(const WindowStateAnswers&) = delete;

  // The window's state now; held questions it answers are answered.
  void changed(bool maximized);
  std::size_t held() const { return held_.size(); }

  // A question on the scheme from this view.
  void asked(WebKitURISchemeRequest* request);

 private:
  struct Question {
    Ref<WebKitURISchemeRequest> request;
    bool believed = false;
    std::string sender;
  };

  void refuseHeld();
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  const WebView& view_;
  std::vector<std::string> appOrigins_;
  bool maximized_ = false;
  std::vector<Question> held_;
};

}  // namespace mirzu::shell::gtk
