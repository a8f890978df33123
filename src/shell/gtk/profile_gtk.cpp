/*
 * Appends the identifier to GLib's per-user data and cache folders to form the profile's two
 * paths, without creating either folder.
 */
#include <glib.h>

#include "shell/gtk/gobject_ref.hpp"
#include "shell/profile.hpp"

namespace mirzu::shell {

ProfileFolders profileFoldersFor(std::string_view identifier) {
  const std::string name(identifier);
  gtk::CharPtr data(g_build_filename(g_get_user_data_dir(), name.c_str(), nullptr));
  gtk::CharPtr cache(g_build_filename(g_get_user_cache_dir(), name.c_str(), nullptr));
  return ProfileFolders{data.get(), cache.get(), false};
}

}  // namespace mirzu::shell
