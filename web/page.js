// The page around the game: loading bar, saves in IndexedDB, the browser's back, offline start.
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const status = document.getElementById('status');
  const fill = document.getElementById('fill');
  const canvas = document.getElementById('canvas');
  const saves = '/saves';  // XDG_DATA_HOME: the game's data folder is /saves/phalanx

  function fail(text) {
    loading.style.display = '';
    loading.classList.add('failed');
    status.textContent = text;
  }

  // Saves go back to IndexedDB after every durable save; a save made while one is on its way
  // is written by one more pass after it, so the last always lands.
  let syncing = false, again = false;
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('phalanx: the saves could not be written to IndexedDB: ' + err);
      if (again) { again = false; persist(); } else { window.phalanxSaved = (window.phalanxSaved || 0) + 1; }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: [],
    preRun: [function () {
      ENV.XDG_DATA_HOME = saves;
      ENV.PHALANX_CONTENT = '/content';
      FS.mkdir(saves);
      FS.mount(IDBFS, {}, saves);
      // The game starts only once what IndexedDB holds is in the data folder.
      addRunDependency('saves');
      FS.syncfs(true, function (err) {
        if (err) console.error('phalanx: the saves could not be read from IndexedDB: ' + err);
        removeRunDependency('saves');
      });
    }],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) fill.style.width = (100 * m[1] / m[2]).toFixed(1) + '%';
      if (text) status.textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    monitorRunDependencies: function (left) {
      if (left === 0) { fill.style.width = '100%'; status.textContent = 'Starting…'; }
    },
    phalanxPersist: persist,
    phalanxFirstFrame: function () {
      loading.style.display = 'none';
      window.phalanxFirstFrameMs = performance.now();
      console.log('phalanx: first frame after ' + window.phalanxFirstFrameMs.toFixed(0) + ' ms');
    },
    phalanxLevelLoaded: function () { window.phalanxLevelLoaded = true; },
    phalanxFailed: fail,
    onAbort: function (what) { fail('The game stopped: ' + what); },
  };
  window.addEventListener('error', function (e) { if (!window.phalanxFirstFrameMs) fail(String(e.message)); });

  // The browser's back is the game's back key: one history entry of our own stays on top.
  history.pushState({ phalanx: true }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ phalanx: true }, '');
    if (window.Module && Module._phalanx_back) Module._phalanx_back();
  });

  // Frame rate as the browser paces it, for the page's tests and a curious player (phalanxFps()).
  let frames = 0, since = performance.now();
  window.phalanxFps = function () {
    const now = performance.now(), fps = frames * 1000 / (now - since);
    frames = 0; since = now;
    return fps;
  };
  (function tick() { frames++; requestAnimationFrame(tick); })();

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('phalanx: no offline copy: ' + e); });
  }
  if (!document.createElement('canvas').getContext('webgl2')) fail('This browser has no WebGL 2: the game cannot draw here.');
})();
