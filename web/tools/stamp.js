// Stamps the copied service worker with a hash of the build's files, so that a new build is a new
// worker (and a new offline copy) for the browser.
'use strict';
const fs = require('fs'), path = require('path'), crypto = require('crypto');
const dir = process.argv[2];
const hash = crypto.createHash('sha256');
for (const f of ['index.html', 'page.js', 'phalanx_web.js', 'phalanx_web.wasm', 'phalanx_web.data']) {
  const p = path.join(dir, f);
  if (fs.existsSync(p)) hash.update(fs.readFileSync(p));
}
const sw = path.join(dir, 'sw.js');
const text = fs.readFileSync(sw, 'utf8').replace(/const BUILD = '[^']*'/, "const BUILD = '" + hash.digest('hex').slice(0, 16) + "'");
fs.writeFileSync(sw, text);
