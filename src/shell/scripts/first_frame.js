// Tells the shell that the page has drawn its first finished frame, so that the window can show
// it. Finished: the document has loaded, and then two frames in a row begin with nothing changed
// in the document since the frame before, no font still loading and nothing animating; the
// report goes at the start of the frame after those, when they are surely drawn. (One still
// frame is not enough: a late font subset or style change can still land in the next.) A frame
// counts as still only once the tasks it queued have run too, so layout that settles through a
// resize observer and a second render is waited out, without the shell knowing the page, however
// slowly the machine runs them. A page that never keeps still is shown after `framesAtMost` frames:
// counted in frames, so a slow machine waits longer rather than showing less.
// Only changes that can paint count. An element may name, in its `data-paints-nothing`
// attribute, classes whose coming and going changes no pixel of it (a state that only switches
// transitions on or off); a change of its class list that adds or drops nothing else is not a
// change. The page says so, as only the page knows what its classes draw.
// A page may also say that its first screen stands as it will stay: `data-first-screen="settled"`
// on its root element. What changed before a frame that begins with it set is then the page's
// word, no reason to wait: once that frame and the tasks it queued have run with nothing changed
// and nothing busy, it is enough, and the report goes at the start of the next frame, when it is
// surely drawn. Still frames stay the rule for a page that never says so.
// On Linux it runs in the shell's own script world, out of the page's reach, and the report is a
// request on the shell's own scheme. Where the system web view's channel is there instead
// (Windows, which has no script world of the shell's own and serves no scheme of the host's), it
// is a message on that channel, taken before any page script runs. Either carries nothing; the
// shell acts on the first one only and answers none.
(() => {
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(' ').includes(location.protocol + '//' + location.host)) return;
  // The scheme is the shell's kFirstFrameScheme (src/shell/injected_scripts.hpp); the message is
  // the Windows backend's kFirstFrameMessage (src/shell/win32/first_frame.hpp).
  const webview = window.chrome && window.chrome.webview;
  const post = webview && webview.postMessage;
  const report = post
    ? () => Reflect.apply(post, webview, ['mirzu-first-frame'])
    : () => window.fetch('mirzu-first-frame://report').catch(() => {});
  const nextFrame = window.requestAnimationFrame.bind(window);
  const animations = Document.prototype.getAnimations;
  const fonts = document.fonts;
  const stillFramesNeeded = 2;
  // Read at each frame: at document start the root element may not be there yet.
  const settled = () => {
    const root = document.documentElement;
    return root !== null && root.getAttribute('data-first-screen') === 'settled';
  };
  const framesAtMost = 120;

  const classesOf = (text) => new Set((text || '').split(/\s+/).filter(Boolean));
  // The class list before the change and now differ only in classes the element names.
  const paintsNothing = (record) => {
    if (record.type !== 'attributes' || record.attributeName !== 'class') return false;
    const element = record.target;
    const declared = classesOf(element.getAttribute('data-paints-nothing'));
    if (declared.size === 0) return false;
    const before = classesOf(record.oldValue);
    const now = classesOf(element.getAttribute('class'));
    for (const name of before) if (!now.has(name) && !declared.has(name)) return false;
    for (const name of now) if (!before.has(name) && !declared.has(name)) return false;
    return true;
  };

  let changed = true;
  const watcher = new MutationObserver((records) => {
    if (!records.every(paintsNothing)) changed = true;
  });
  watcher.observe(document, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeOldValue: true,
    characterData: true,
  });

  const busy = () =>
    (fonts && fonts.status === 'loading') ||
    (animations ? animations.call(document).some((a) => a.playState === 'running') : false);

  // Runs `then` once the tasks queued so far have run (messages keep their order). Twice over, it
  // also outlasts what this frame's own rendering queued: a resize observer's callback that asks
  // for a second render is only called after the frame's callbacks, this one's among them.
  const channel = new MessageChannel();
  let queued = null;
  channel.port1.onmessage = () => {
    const then = queued;
    queued = null;
    if (then) then();
  };
  const afterQueuedTasks = (then) => {
    queued = then;
    channel.port2.postMessage(0);
  };

  let stillFrames = 0;
  let frames = 0;
  // `vouched`: the frame just judged began with the first screen settled.
  const goOn = (vouched) => {
    const enough = vouched ? stillFrames > 0 : stillFrames >= stillFramesNeeded;
    if (!enough && frames < framesAtMost) {
      nextFrame(onFrame);
      return;
    }
    watcher.disconnect();
    nextFrame(report);
  };
  const onFrame = () => {
    frames += 1;
    // What changed before a frame that begins settled is what the page vouches for.
    const vouched = settled();
    if ((changed && !vouched) || busy()) {
      stillFrames = 0;
      changed = false;
      goOn(false);
      return;
    }
    changed = false;
    afterQueuedTasks(() =>
      afterQueuedTasks(() => {
        stillFrames = changed || busy() ? 0 : stillFrames + 1;
        changed = false;
        goOn(vouched);
      }),
    );
  };
  window.addEventListener('load', () => nextFrame(onFrame), { once: true });
})();
