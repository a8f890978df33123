#pragma once

namespace mirzu::shell::gtk {

// With compositing off the host draws nothing with OpenGL, yet the engine opens an EGL display in
// it when it starts its web process, which loads the GL driver: on a machine without a GPU the
// software renderer with LLVM, over 50 MiB resident, for nothing. EGL's vendor-neutral dispatcher
// loads its list of drivers once, at the first EGL call, from `__EGL_VENDOR_LIBRARY_FILENAMES`
// when that is set: made here with the list empty, the host's EGL has no driver for the rest of
// the run, and the engine's host side goes without the display it does not use. The variable is
// put back as it was at once, so the processes the host starts later (the web process, which
// paints with EGL) find the drivers as usual. Where EGL is not that dispatcher the variable means
// nothing and the host loads its driver as before. Called before anything in the process uses
// EGL, while it runs no thread that could read the environment.
void keepEglDriversOutOfTheHost();

}  // namespace mirzu::shell::gtk
