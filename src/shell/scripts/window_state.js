// Tells the page whether its window is maximized, where the shell cannot run a script in the page
// itself (on WebKitGTK that would start a JavaScript engine in the host). It asks on the shell's
// own scheme for what it last heard, and the shell answers only once the window is otherwise (at
// once if it already is), with the state as the body; each answer goes to the page as the
// "mirzu:window-state" event with `detail: { maximized }`, and the next question follows. The
// question carries nothing but the state. It runs in the shell's own script world, out of the
// page's reach, from the load on, when the page's scripts listen; a refused question ends it.
(() => {
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(' ').includes(location.protocol + '//' + location.host)) return;
  const fetch = window.fetch.bind(window);
  const dispatch = window.dispatchEvent.bind(window);
  // The scheme is the shell's kWindowStateScheme (src/shell/injected_scripts.hpp).
  const address = (maximized) => 'mirzu-window-state://' + (maximized ? 'maximized' : 'normal');

  // Until the shell answers, the window counts as not maximized, as the page assumes too.
  let maximized = false;
  const ask = () => {
    fetch(address(maximized), { cache: 'no-store' })
      .then((response) => (response.ok ? response.text() : Promise.reject(response.status)))
      .then(
        (state) => {
          if (state !== 'maximized' && state !== 'normal') return;
          maximized = state === 'maximized';
          dispatch(new CustomEvent('mirzu:window-state', { detail: { maximized } }));
          ask();
        },
        () => {},
      );
  };
  window.addEventListener('load', ask, { once: true });
})();
