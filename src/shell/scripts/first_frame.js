// Tells the shell that the page has drawn its first finished frame, so that the window can show
// it. Finished: the document has loaded, and then two frames in a row begin with nothing changed
// in the document since the frame before, no font still loading and nothing animating; the
// report goes at the start of the frame after those, when they are surely drawn. (One still
// frame is not enough: a late font subset or style change can still land in the next.) Layout
// that settles through a resize observer and a second render is waited out that way, without the
// shell knowing the page. A page that never keeps still is shown after `framesAtMost` frames:
// counted in frames, so a slow machine waits longer rather than showing less.
// It runs in the shell's own script world, out of the page's reach. The report is a request on
// the shell's own scheme that carries nothing; the shell acts on the first one only and answers
// none.
(() => {
  // The scheme is the shell's kFirstFrameScheme (src/shell/injected_scripts.hpp).
  const report = () => window.fetch('mirzu-first-frame://report').catch(() => {});
  const nextFrame = window.requestAnimationFrame.bind(window);
  const animations = Document.prototype.getAnimations;
  const fonts = document.fonts;
  const stillFramesNeeded = 2;
  const framesAtMost = 120;

  let changed = true;
  const watcher = new MutationObserver(() => {
    changed = true;
  });
  watcher.observe(document, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });

  const busy = () =>
    (fonts && fonts.status === 'loading') ||
    (animations ? animations.call(document).some((a) => a.playState === 'running') : false);

  let stillFrames = 0;
  let frames = 0;
  const onFrame = () => {
    stillFrames = changed || busy() ? 0 : stillFrames + 1;
    changed = false;
    frames += 1;
    if (stillFrames < stillFramesNeeded && frames < framesAtMost) {
      nextFrame(onFrame);
      return;
    }
    watcher.disconnect();
    nextFrame(report);
  };
  window.addEventListener('load', () => nextFrame(onFrame), { once: true });
})();
