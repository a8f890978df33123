// The page bridge: defines the shell's page globals and sends the page's requests to the host.
// Runs at document start in every frame, before any page script, so everything it relies on is
// taken here, before a page script could replace it. The request key lives only in this closure.
(() => {
  "use strict";
  const key = __MIRZU_REQUEST_KEY__;
  const windowLabel = __MIRZU_WINDOW_LABEL__;
  const ipcOrigin = "ipc://localhost";
  const keyHeader = "Mirzu-Request-Key";
  const channelName = "mirzuIpc";

  const fetchRequest = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const PromiseType = Promise;
  const messageHandlers = window.webkit && window.webkit.messageHandlers;
  const channel = messageHandlers && messageHandlers[channelName];
  const postMessage = channel ? channel.postMessage.bind(channel) : null;

  // The fallback channel answers with a value or rejects with an Error carrying the message; the
  // bridge rejects with the message text on both channels.
  const viaChannel = (command, args) => {
    if (!postMessage) return PromiseType.reject("the shell's message channel is missing");
    return postMessage({ cmd: command, key, args }).then(
      (value) => (value === undefined ? null : value),
      (error) => {
        throw error && typeof error.message === "string" ? error.message : String(error);
      },
    );
  };

  const invoke = (command, args) => {
    const commandText = String(command);
    const argsValue = args === undefined ? null : args;
    let body;
    try {
      body = stringify(argsValue);
    } catch (error) {
      return PromiseType.reject(String(error));
    }
    return fetchRequest(ipcOrigin + "/" + encode(commandText), {
      method: "POST",
      headers: { "Content-Type": "application/json", [keyHeader]: key },
      body,
    }).then(
      (response) =>
        response.text().then((text) => {
          if (!response.ok) throw text;
          return text ? parse(text) : null;
        }),
      () => viaChannel(commandText, argsValue),
    );
  };

  const fixed = (value) => ({ value, writable: false, enumerable: false, configurable: false });
  defineProperty(window, "__mirzuShell", fixed(true));
  defineProperty(window, "__mirzuPage", fixed(freeze({ windowLabel })));
  defineProperty(window, "__mirzuBridge", fixed(freeze({ invoke })));
})();
