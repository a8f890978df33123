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
  // The host's longest command, document address and request id; longer ones it cannot read.
  const maxHeadMember = 4096;
  // Messages on their way to the host at once. The rest wait here, in the page's own process: a
  // flood then costs the host no more than this one, and its loop stays free between them. With
  // two or more, where the engine runs its receiving threads at a realtime policy, they starve
  // the host's loop for most of a second under a flood (docs/performance.md, Channel flood).
  const mostInFlight = 1;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.mirzuIpc;
  if (!channel) return;

  const answer = (id, ok, value) => {
    const detail = JSON.stringify([id, ok, value === undefined ? null : value]);
    window.dispatchEvent(new CustomEvent("mirzu:channel-reply", { detail }));
  };

  const queue = [];
  let next = 0;
  let inFlight = 0;

  const sendWaiting = () => {
    while (inFlight < mostInFlight && next < queue.length) {
      const [id, cmd, body, request] = queue[next];
      queue[next] = undefined;
      next += 1;
      if (next === queue.length) {
        queue.length = 0;
        next = 0;
      }
      inFlight += 1;
      const settled = () => {
        inFlight -= 1;
        sendWaiting();
      };
      channel.postMessage({ cmd, key, body, document: location.href, request }).then(
        (value) => {
          // No value at all is the host letting the message go unanswered (every answer of its
          // own is a JSON value): the bridge hears nothing, as the host meant, and the message
          // no longer takes a place of those on their way.
          if (value !== undefined) answer(id, true, value);
          settled();
        },
        (error) => {
          answer(id, false, error && typeof error.message === "string" ? error.message : String(error));
          settled();
        },
      );
    }
  };

  window.addEventListener(
    "mirzu:channel-request",
    (event) => {
      // The request is the bridge's alone: no later listener of the page sees it.
      event.stopImmediatePropagation();
      let id, cmd, body, request;
      try {
        [id, cmd, body, request] = JSON.parse(event.detail);
      } catch {
        return;
      }
      if (typeof id !== "number" || typeof cmd !== "string" || typeof body !== "string") return;
      if (request !== undefined && typeof request !== "string") return;
      // What the host could not read it drops unanswered: so does this end, without sending it.
      if (cmd.length > maxHeadMember || location.href.length > maxHeadMember) return;
      if (request !== undefined && request.length > maxHeadMember) return;
      // The host's limit, judged here too, so an oversized body never crosses the channel.
      if (body.length > maxBody) {
        answer(id, false, "Command " + cmd + ": the request body exceeds " + maxBody + " bytes");
        return;
      }
      queue.push([id, cmd, body, request]);
      sendWaiting();
    },
    true,
  );
})();
