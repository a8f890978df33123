// The fallback channel's end in the page. Runs at document start in the top document only, in a
// script world of the shell's own: no page script can reach this code, the key it holds or the
// channel, and no sub-frame can post on it. The page's bridge asks through one event and hears the
// answer through another; the message names the document that sent it, as this world sees it.
(() => {
  "use strict";
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(" ").includes(location.protocol + "//" + location.host)) return;
  const key = __MIRZU_REQUEST_KEY__;
  const maxBody = 65536;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.mirzuIpc;
  if (!channel) return;

  const answer = (id, ok, value) => {
    const detail = JSON.stringify([id, ok, value === undefined ? null : value]);
    window.dispatchEvent(new CustomEvent("mirzu:channel-reply", { detail }));
  };

  window.addEventListener(
    "mirzu:channel-request",
    (event) => {
      // The request is the bridge's alone: no later listener of the page sees it.
      event.stopImmediatePropagation();
      let id, cmd, body;
      try {
        [id, cmd, body] = JSON.parse(event.detail);
      } catch {
        return;
      }
      if (typeof id !== "number" || typeof cmd !== "string" || typeof body !== "string") return;
      // The host's limit, judged here too, so an oversized body never crosses the channel.
      if (body.length > maxBody) {
        answer(id, false, "Command " + cmd + ": the request body exceeds " + maxBody + " bytes");
        return;
      }
      channel.postMessage({ cmd, key, body, document: location.href }).then(
        (value) => answer(id, true, value),
        (error) => answer(id, false, error && typeof error.message === "string" ? error.message : String(error)),
      );
    },
    true,
  );
})();
