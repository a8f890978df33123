// The fallback channel's end in the page on Windows: the system web view's message channel
// (window.chrome.webview). Runs at document start in the top document only, before any page
// script. This web view has no script world of the shell's own, so everything the relay relies on
// is taken here, before a page script could replace it, and the key stays in this closure: the
// message that carries it has no prototype, so no getter or toJSON of the page is consulted while
// the control serializes it. The page's bridge asks through one event and hears the answer through
// another; which document sent a message, the host learns from the control, never from the message.
(() => {
  "use strict";
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(" ").includes(location.protocol + "//" + location.host)) return;
  const key = __MIRZU_REQUEST_KEY__;
  const maxBody = 65536;
  const self = window;
  const webview = self.chrome && self.chrome.webview;
  if (!webview) return;

  const apply = Reflect.apply;
  const post = webview.postMessage;
  const listen = webview.addEventListener;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const eventDetail = getter(CustomEvent.prototype, "detail");
  const messageData = getter(MessageEvent.prototype, "data");
  const stopImmediatePropagation = Event.prototype.stopImmediatePropagation;
  const dispatchEvent = self.dispatchEvent;
  const addEventListener = self.addEventListener;
  const CustomEventType = CustomEvent;
  const SetType = Set;
  const setAdd = Set.prototype.add;
  const setHas = Set.prototype.has;
  const setDelete = Set.prototype.delete;
  const hasOwn = Object.prototype.hasOwnProperty;

  // The requests sent and not yet answered, by the bridge's number.
  const waiting = new SetType();

  const answer = (id, ok, value) => {
    const detail = stringify([id, ok, value === undefined ? null : value]);
    apply(dispatchEvent, self, [
      new CustomEventType("mirzu:channel-reply", { __proto__: null, detail }),
    ]);
  };

  // The host answers {id, ok, value} or {id, ok, error}.
  apply(listen, webview, [
    "message",
    (event) => {
      const reply = apply(messageData, event, []);
      if (reply === null || typeof reply !== "object") return;
      if (!apply(hasOwn, reply, ["id"]) || !apply(setHas, waiting, [reply.id])) return;
      const id = reply.id;
      apply(setDelete, waiting, [id]);
      const ok = reply.ok === true;
      answer(id, ok, ok ? reply.value : reply.error);
    },
  ]);

  apply(addEventListener, self, [
    "mirzu:channel-request",
    (event) => {
      // The request is the bridge's alone: no later listener of the page sees it.
      apply(stopImmediatePropagation, event, []);
      let id, cmd, args, requestId;
      try {
        const request = parse(apply(eventDetail, event, []));
        if (!isArray(request)) return;
        id = request[0];
        cmd = request[1];
        if (typeof id !== "number" || typeof cmd !== "string") return;
        if (typeof request[2] !== "string") return;
        // The bridge's id of the request, the same it gave the fetch.
        if (request[3] !== undefined && typeof request[3] !== "string") return;
        requestId = request[3];
        // The host's limit, judged here too, so an oversized body never crosses the channel.
        if (request[2].length > maxBody) {
          answer(id, false, "Command " + cmd + ": the request body exceeds " + maxBody + " bytes");
          return;
        }
        args = parse(request[2]);
      } catch {
        return;
      }
      apply(setAdd, waiting, [id]);
      apply(post, webview, [{ __proto__: null, id, cmd, key, args, request: requestId }]);
    },
    true,
  ]);
})();
