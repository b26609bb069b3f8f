// The offline copy: the page, the game and its content, kept per build. Online, every file comes
// from the network first (so a new build replaces the kept one on the next start) and the copy is
// refreshed; offline, the copy answers.
'use strict';
const BUILD = 'dev';  // the build's stamp (web/tools/stamp.js writes it)
const CACHE = 'phalanx-' + BUILD;
const FILES = ['./', 'index.html', 'page.js', 'phalanx_web.js', 'phalanx_web.wasm', 'phalanx_web.data',
               'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('phalanx-') && n !== CACHE; })
                           .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).then(function (res) {
    if (res.ok) {
      const copy = res.clone();
      caches.open(CACHE).then(function (c) { return c.put(req, copy); });
    }
    return res;
  }).catch(function () {
    return caches.match(req, { ignoreSearch: true }).then(function (hit) {
      return hit || caches.match('index.html').then(function (page) {
        return req.mode === 'navigate' && page ? page : Response.error();
      });
    });
  }));
});
