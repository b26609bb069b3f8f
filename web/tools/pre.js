// Linked before the game's script (--pre-js). SDL's Web Audio code calls autoResumeAudioContext,
// which this emscripten's runtime lacks: browsers start an AudioContext suspended until the
// player touches the page, so it resumes on the first touch, click or key.
function autoResumeAudioContext(ctx, elements) {
  if (!ctx || ctx.state !== 'suspended') return;
  const resume = function () {
    if (ctx.state === 'suspended') ctx.resume();
    ['touchend', 'mousedown', 'keydown'].forEach(function (e) { document.removeEventListener(e, resume, true); });
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function (e) { document.addEventListener(e, resume, true); });
}

// SDL's audio callbacks go through dynCall, which this runtime leaves out unless asked for all of
// its function-pointer helpers; its audio signatures ("vi") need no 64-bit legalising.
function dynCall(sig, ptr, args) {
  return getWasmTableEntry(ptr).apply(null, args || []);
}
