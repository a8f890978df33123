// The page bridge: defines the shell's page globals and sends the page's requests to the host.
// Runs at document start in the top document only, before any page script. The request key lives
// only in this closure, and nothing that carries it passes through an object, prototype, getter,
// setter or method that a later page script could reach or replace: the objects that hold it have
// no prototype, and every function used on them was taken here, before the page ran.
(() => {
  "use strict";
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(" ").includes(location.protocol + "//" + location.host)) return;
  const key = __MIRZU_REQUEST_KEY__;
  const windowLabel = __MIRZU_WINDOW_LABEL__;
  const ipcOrigin = __MIRZU_IPC_ORIGIN__;
  const keyHeader = "Mirzu-Request-Key";
  const idHeader = "Mirzu-Request-Id";
  // The fallback channel's end in the page (a script of the shell's own world, which holds its own
  // copy of the key): asked through one event, answering through another.
  const channelRequest = "mirzu:channel-request";
  const channelReply = "mirzu:channel-reply";

  const self = window;
  const apply = Reflect.apply;
  const fetchRequest = self.fetch;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const toText = String;
  const isArray = Array.isArray;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const PromiseType = Promise;
  const then = Promise.prototype.then;
  const responseText = Response.prototype.text;
  const responseOk = getter(Response.prototype, "ok");
  const CustomEventType = CustomEvent;
  const eventDetail = getter(CustomEvent.prototype, "detail");
  const dispatchEvent = self.dispatchEvent.bind(self);
  const addEventListener = self.addEventListener.bind(self);
  const MapType = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;

  // Requests waiting for the channel's answer, by number.
  const waiting = new MapType();
  let lastId = 0;

  // Every request carries an id of its own, the same on both routes, so the host carries it out
  // at most once: a request whose answer was lost on its way back, and which the bridge then sends
  // over the channel, is answered from the host's record instead of being carried out again. The
  // ids of one document differ from those of any other (a reload starts counting anew).
  const words = new Uint32Array(2);
  self.crypto.getRandomValues(words);
  const documentTag = words[0].toString(36) + "." + words[1].toString(36);
  let lastRequest = 0;

  addEventListener(
    channelReply,
    (event) => {
      let reply;
      try {
        reply = parse(apply(eventDetail, event, []));
      } catch {
        return;
      }
      if (!isArray(reply)) return;
      const settle = apply(mapGet, waiting, [reply[0]]);
      if (!settle) return;
      apply(mapDelete, waiting, [reply[0]]);
      settle(reply[1] === true, reply[2]);
    },
    true,
  );

  // Each answer settles the page's promise directly: handing it another promise would call that
  // promise's `then`, which a page script may have replaced. The channel answers with a value or an
  // error message; the bridge rejects with the message text on both channels.
  const viaChannel = (command, body, requestId, resolve, reject) => {
    lastId += 1;
    const id = lastId;
    apply(mapSet, waiting, [
      id,
      (ok, value) => (ok ? resolve(value === undefined ? null : value) : reject(toText(value))),
    ]);
    const detail = stringify([id, command, body, requestId]);
    dispatchEvent(new CustomEventType(channelRequest, { __proto__: null, detail }));
  };

  // A refusal of the host always says why. An answer without status text or body is the host's
  // "no answer" where the page can read it (a request on the page's own origin): the request was
  // not carried out, and it goes to the channel like a failed fetch.
  const read = (response, resolve, reject, unanswered) => {
    apply(then, apply(responseText, response, []), [
      (text) => {
        if (!apply(responseOk, response, [])) return text === "" ? unanswered() : reject(text);
        try {
          resolve(text ? parse(text) : null);
        } catch (error) {
          reject(toText(error));
        }
      },
      (error) => reject(toText(error)),
    ]);
  };

  const invoke = (command, args) =>
    new PromiseType((resolve, reject) => {
      const commandText = toText(command);
      let body;
      try {
        body = stringify(args === undefined ? null : args);
      } catch (error) {
        return reject(toText(error));
      }
      lastRequest += 1;
      const requestId = documentTag + "-" + lastRequest;
      const headers = {
        __proto__: null,
        "Content-Type": "application/json",
        [keyHeader]: key,
        [idHeader]: requestId,
      };
      const init = { __proto__: null, method: "POST", headers, body };
      apply(then, apply(fetchRequest, self, [ipcOrigin + "/" + encode(commandText), init]), [
        (response) =>
          read(response, resolve, reject, () =>
            viaChannel(commandText, body, requestId, resolve, reject),
          ),
        // A failed fetch says nothing of whether the host carried the request out: the channel
        // asks again under the same id, and the host answers from its record if it did.
        () => viaChannel(commandText, body, requestId, resolve, reject),
      ]);
    });

  const fixed = (value) => ({ __proto__: null, value, writable: false, enumerable: false,
    configurable: false });
  defineProperty(self, "__mirzuShell", fixed(true));
  defineProperty(self, "__mirzuPage", fixed(freeze({ windowLabel })));
  defineProperty(self, "__mirzuBridge", fixed(freeze({ invoke })));
})();
