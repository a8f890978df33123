#include <glib.h>

#include "config/profile.hpp"
#include "platform/fault.hpp"
#include "shell/profile.hpp"

namespace mirzu::shell {

ProfileFolders profileFoldersFor(std::string_view identifier) {
  // GLib applies the XDG base-directory rules (and falls back to the account's home folder).
  auto folders = config::profileDirectories(identifier, g_get_user_data_dir(),
                                            g_get_user_cache_dir(), g_get_home_dir());
  if (!folders) platform::reportFault("no usable profile folder for the application identifier");
  return ProfileFolders{folders->data.string(), folders->cache.string(), false};
}

}  // namespace mirzu::shell
