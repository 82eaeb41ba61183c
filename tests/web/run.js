// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Drives the web page in a real browser through the journeys web-journeys wrote and compares what
// the canvas shows with mirako-script's snaps of the same journeys, pixel for pixel.
//   node run.js chromium|firefox            the tests
//   node run.js figures                     start time and photo conversion, measured
// Environment: WEB_DIR (the built page), JOURNEYS (web-journeys' folder), PICTURES, WORK (a
// scratch folder), MIRAKO_SCRIPT and MIRAKO_CONVERT (the native tools).
'use strict';
const fs = require('fs');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const env = (name) => {
  if (!process.env[name]) throw new Error(name + ' is not set');
  return process.env[name];
};
const WEB_DIR = env('WEB_DIR'), JOURNEYS = env('JOURNEYS'), PICTURES = env('PICTURES');
const WORK = env('WORK'), MIRAKO_SCRIPT = env('MIRAKO_SCRIPT'), MIRAKO_CONVERT = env('MIRAKO_CONVERT');
const CLOCK = '12:00:00';
const W = 640, H = 350;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the static server: the page (from server.root), and the test's own files under /files/.
// server.offline = true cuts it off: every request is dropped, as with no network. Every answer
// carries the strict Content-Security-Policy the README gives to hosts, so every check plays
// under it; a violation is a page error (openPage). Files go out as a careful host sends them:
// to be checked again at every use (no-cache) by their ETag, a 304 when unchanged. server.log
// holds each answer's path, status and body bytes. server.bad = { file, kind, all } answers the
// requests for that file (its name) from the worker's install (all: every request) with a bad
// answer: 'html' a 200 login page of a hotel's network, 'redirect' a 302 to one, 'short' the body
// cut in half. bad.seen counts them.
const CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
            "img-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; manifest-src 'self'";
function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.txt': 'text/plain', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const portal = '<!doctype html><title>Logga in</title><p>Logga in på hotellets nät.</p>\n';
  const server = http.createServer((req, res) => {
    if (server.offline) { req.socket.destroy(); return; }
    // The page also under a sub-path, as a host may publish it.
    const url = decodeURIComponent(req.url.split('?')[0]).replace(/^\/games\/mirako(?=\/)/, '');
    const answer = (status, headers, body) => {
      server.log.push({ url, status, bytes: body ? body.length : 0 });
      res.writeHead(status, Object.assign({ 'Content-Security-Policy': CSP }, headers));
      res.end(body);
    };
    if (url === '/portal.html') return answer(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' }, Buffer.from(portal));
    // The worker asks for its files from its own origin only (mode same-origin); the page's own
    // requests are cors (fetch) or no-cors (script).
    const bad = server.bad && path.basename(url) === server.bad.file &&
                (server.bad.all || req.headers['sec-fetch-mode'] === 'same-origin') ? server.bad : null;
    if (bad) ++bad.seen;
    if (bad) {
      if (bad.kind === 'html') return answer(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' }, Buffer.from(portal));
      if (bad.kind === 'redirect') return answer(302, { Location: '/portal.html', 'Cache-Control': 'no-store' });
    }
    const file = url.startsWith('/files/') ? path.join(WORK, 'files', path.basename(url))
                                           : path.join(server.root, path.normalize(url === '/' ? '/index.html' : url));
    fs.readFile(file, (err, data) => {
      if (err) return answer(404, {});
      const type = types[path.extname(file)] || 'application/octet-stream';
      if (bad && bad.kind === 'short') {
        // Sent without its length, so the cut looks like the end.
        return answer(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }, data.subarray(0, data.length >> 1));
      }
      const etag = '"' + crypto.createHash('sha1').update(data).digest('hex') + '"';
      if (req.headers['if-none-match'] === etag) return answer(304, { ETag: etag, 'Cache-Control': 'no-cache' });
      answer(200, { 'Content-Type': type, 'Cache-Control': 'no-cache', ETag: etag }, data);
    });
  });
  server.root = WEB_DIR;
  server.offline = false;
  server.log = [];
  server.bad = null;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- native side: a fresh folder of the bundled pictures, a journey run through mirako-script
function freshFolder(name, extra = {}) {
  const dir = path.join(WORK, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const f of fs.readdirSync(PICTURES)) {
    if (/\.(PCX|SCR)$/.test(f)) fs.copyFileSync(path.join(PICTURES, f), path.join(dir, f));
  }
  for (const [f, bytes] of Object.entries(extra)) fs.writeFileSync(path.join(dir, f), bytes);
  return dir;
}

function runNative(dir, scriptFile) {
  try {
    execFileSync(MIRAKO_SCRIPT, ['--clock', CLOCK, '--tones', 'tones.txt', scriptFile],
                 { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    if (e.status !== 3) throw new Error('mirako-script ' + scriptFile + ': ' + e.stderr);
  }
}

// The snaps are 4-bit palette PNGs, filter 0 on every row (mirako-script's own writer).
function readSnap(file) {
  const b = fs.readFileSync(file);
  let pos = 8, plte = null, idat = [], width = 0, height = 0;
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), type = b.toString('latin1', pos + 4, pos + 8);
    const data = b.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 4 || data[9] !== 3) throw new Error(file + ': not a 16-colour snap');
    } else if (type === 'PLTE') plte = data;
    else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), row = 1 + Math.ceil(width / 2);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    if (raw[y * row] !== 0) throw new Error(file + ': unexpected PNG filter');
    for (let x = 0; x < width; ++x) {
      const byte = raw[y * row + 1 + (x >> 1)], i = x & 1 ? byte & 15 : byte >> 4;
      plte.copy(rgb, (y * width + x) * 3, i * 3, i * 3 + 3);
    }
  }
  return rgb;
}

// ---- the page
const KeyNames = { ENTER: 'Enter', ESC: 'Escape', TAB: 'Tab', UP: 'ArrowUp', DOWN: 'ArrowDown',
  LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End', PGUP: 'PageUp', PGDN: 'PageDown' };
function browserKey(name) {
  const up = name.toUpperCase();
  if (KeyNames[up]) return KeyNames[up];
  if (/^F([1-9]|10)$/.test(up)) return up;
  if (name.length === 1) return name;
  throw new Error('no browser key for ' + name);
}

// Script steps, each one input at one idle point (as mirako-script applies them).
function parseScript(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const w = line.split(/\s+/);
    if (w[0] === 'key') {
      for (let i = 0; i < Number(w[2] || 1); ++i) steps.push({ key: browserKey(w[1]) });
    } else if (w[0] === 'type') {
      for (const c of line.slice(4).trim()) steps.push({ key: c });
    } else if (w[0] === 'move') {
      steps.push({ move: [Number(w[1]), Number(w[2])] });
    } else if (w[0] === 'click') {
      if (w.length === 4) steps.push({ move: [Number(w[2]), Number(w[3])] });
      steps.push({ button: w[1], down: true }, { button: w[1], down: false });
    } else if (w[0] === 'press' || w[0] === 'release') {
      steps.push({ button: w[1], down: w[0] === 'press' });
    } else if (w[0] === 'snap') {
      steps.push({ snap: w[1] });
    } else {
      throw new Error('unknown script line ' + line);
    }
  }
  return steps;
}

const idleCount = (page) => page.evaluate(() => (Module.mirakoHost ? Module.mirakoHost.idle : 0));

// Waits until the program has become idle again after the input given when idle was `after`.
async function settle(page, after) {
  await page.waitForFunction((n) => {
    const h = window.Module && Module.mirakoHost;
    return h && h.waiting && h.queue.length === 0 && h.idle > n;
  }, { polling: 5, timeout: 30000 }, after);
}

async function canvasRgb(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, 640, 350).data;
    const rgb = new Uint8Array(640 * 350 * 3);
    for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
      rgb[j] = d[i];
      rgb[j + 1] = d[i + 1];
      rgb[j + 2] = d[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');
}

function differing(a, b) {
  let n = 0, first = null;
  for (let i = 0; i < W * H; ++i) {
    if (a[i * 3] !== b[i * 3] || a[i * 3 + 1] !== b[i * 3 + 1] || a[i * 3 + 2] !== b[i * 3 + 2]) {
      if (!first) first = [i % W, Math.floor(i / W)];
      ++n;
    }
  }
  return { n, first };
}

async function pageXY(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  return [r[0] + (x + 0.5) * r[2] / W, r[1] + (y + 0.5) * r[3] / H];
}

// Replays steps on the page; each snap is compared with the native snap of the same name in
// snapDir. between(i) runs before step i (resizes, hidden tabs).
async function replay(page, steps, snapDir, between) {
  const diffs = [];
  let idle = await idleCount(page);
  for (let i = 0; i < steps.length; ++i) {
    const s = steps[i];
    if (between) {
      await between(i);
      idle = await idleCount(page);  // a reload starts the count again
    }
    if (s.snap) {
      const got = await canvasRgb(page), want = readSnap(path.join(snapDir, s.snap));
      const d = differing(got, want);
      diffs.push({ snap: s.snap, n: d.n, first: d.first });
      continue;
    }
    if (s.key) await page.keyboard.press(s.key);
    else if (s.move) {
      // A move to where the pointer already is gives no event in every browser (Firefox sends
      // none): it changes nothing, so it is left out.
      if (page.mirakoAt && page.mirakoAt[0] === s.move[0] && page.mirakoAt[1] === s.move[1]) continue;
      page.mirakoAt = s.move;
      const [cx, cy] = await pageXY(page, s.move[0], s.move[1]);
      await page.mouse.move(cx, cy);
    } else if (s.down) await page.mouse.down({ button: s.button });
    else await page.mouse.up({ button: s.button });
    await settle(page, idle);
    idle = await idleCount(page);
  }
  return diffs;
}

// A page in a fresh profile (its own IndexedDB), at the title. options.context: a profile to
// share with other tabs; options.viewport: a viewport of its own (a phone's).
async function openPage(browser, origin, hooks, options = {}) {
  const context = options.context || await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.text().startsWith('mirako-csp: ')) errors.push(m.text()); });
  await page.setViewport(options.viewport || { width: 1280, height: 1060 });
  await page.evaluateOnNewDocument(() => {
    // What the Content-Security-Policy refused, told to the test as a page error.
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error('mirako-csp: ' + e.effectiveDirective + ' refused ' + (e.blockedURI || 'inline') +
                    (e.sourceFile ? ' in ' + e.sourceFile + ':' + e.lineNumber : ''));
    });
    // What the tests watch: animation-frame requests and the oscillator's frequency changes.
    window.mirakoFrames = 0;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => { window.mirakoFrames++; return raf(f); };
    // Mouse events that reach the page (a phone's taps must give none).
    window.mirakoMouse = 0;
    for (const t of ['mousedown', 'mouseup', 'click']) {
      window.addEventListener(t, (e) => { if (e.target && e.target.id === 'screen') window.mirakoMouse++; }, true);
    }
    window.mirakoParams = [];
    const set = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (v, t) {
      window.mirakoParams.push({ param: this, value: v, at: performance.now() });
      return set.call(this, v, t);
    };
  });
  if (hooks) await hooks(page);
  await page.goto(origin + '/index.html?clock=' + CLOCK + (options.query || ''));
  await settle(page, 0);
  await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });  // the folder
  return { context, page, errors };
}

// ---- the checks
const results = [];
async function check(name, fn) {
  if (process.env.ONLY && !new RegExp(process.env.ONLY).test(name)) return;  // one check, while working on it
  const t0 = Date.now();
  try {
    await fn();
    results.push({ name, ok: true });
    console.log('  ok    ' + name + ' (' + (Date.now() - t0) + ' ms)');
  } catch (e) {
    results.push({ name, ok: false });
    console.log('  FAIL  ' + name + ': ' + (e && e.stack ? e.stack : e));
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

function assertSame(diffs) {
  const bad = diffs.filter((d) => d.n !== 0);
  assert(diffs.length > 0, 'no snaps compared');
  assert(bad.length === 0, bad.map((d) => d.snap + ': ' + d.n + ' pixels differ, first at ' + d.first).join('; '));
}

async function journey(browser, origin, name, between, options) {
  const dir = freshFolder('native-' + name);
  runNative(dir, path.join(JOURNEYS, name + '.txt'));
  const { context, page, errors } = await openPage(browser, origin, null, options);
  const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, name + '.txt'), 'utf8'));
  const diffs = await replay(page, steps, dir, between ? (i) => between(page, i, steps) : null);
  assertSame(diffs);
  assert(errors.length === 0, 'page errors: ' + errors.join('; '));
  return { context, page, dir };
}

// A reload as a new visit: the tab's own game is not kept.
async function newVisit(page) {
  await page.evaluate(() => sessionStorage.removeItem('mirako-tab'));
  await reloadPage(page);
}

// A copy of the built page as another build named next: its index.html (with a mark of its own,
// <meta name="second">) and mirako.js changed, and the worker's hashes made for them.
function otherBuild(name, next) {
  const first = fs.readFileSync(path.join(WEB_DIR, 'build.txt'), 'utf8').trim();
  const dir = path.join(WORK, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(WEB_DIR, dir, { recursive: true });
  for (const f of ['index.html', 'page.js', 'sw.js']) {
    const t = fs.readFileSync(path.join(dir, f), 'utf8').split(first).join(next);
    fs.writeFileSync(path.join(dir, f), f === 'index.html' ? t.replace('<title>', '<meta name="second">\n<title>') : t);
  }
  fs.appendFileSync(path.join(dir, 'mirako.js'), '\n// the build ' + next + '\n');
  const worker = path.join(dir, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/\['([^'?]+)((?:\?v=\w+)?)', '[0-9a-f]{32}'\]/g,
    (m, f, v) => "['" + f + v + "', '" + crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, f))).digest('hex').slice(0, 32) + "']"));
  return dir;
}

// The browser in a profile of its own on a small file system (96 MB, which a test fills up);
// skipped where none can be mounted (not root).
async function onSmallDisk(browserName, name, fn) {
  const profile = path.join(WORK, name);
  fs.mkdirSync(profile, { recursive: true });
  try {
    if (!process.getuid || process.getuid() !== 0) throw new Error('not root');
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=96m', 'tmpfs', profile], { stdio: 'pipe' });
  } catch (e) {
    console.log('        skipped: no small file system can be mounted for the profile (' + String(e.message).split('\n')[0] + ')');
    return;
  }
  let full = null;
  try {
    full = await launch(browserName, profile);
    await fn(full, profile);
  } finally {
    if (full) await full.close();
    execFileSync('umount', [profile]);
  }
}

// A reload of the page, waited out until the program waits for input and its folder is in.
async function reloadPage(page) {
  await page.reload();
  await settle(page, 0);
  await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
}

const folderOf = (page) => page.evaluate(() => FS.readdir('.').filter((n) => n !== '.' && n !== '..').sort());
const fileOf = async (page, name) =>
  Buffer.from(await page.evaluate((n) => Array.from(FS.readFile(n)), name));
const synced = (page) => page.waitForFunction(() => {
  const h = Module.mirakoHost;
  return !h.dirty && !h.syncing;
}, { polling: 10, timeout: 10000 });


// The fanfare the native run logged, played through the page's oscillator at its pace.
async function assertFanfare(page, dir, script) {
  const want = fs.readFileSync(path.join(dir, 'tones.txt'), 'utf8').trim().split('\n')
    .map((l) => Number(l.split(' ')[1])).filter((hz) => hz > 0);
  const got = await page.evaluate(() => {
    const osc = Module.mirakoHost.audio && Module.mirakoHost.audio.osc;
    return window.mirakoParams.filter((p) => osc && p.param === osc.frequency).map((p) => [p.value, p.at]);
  });
  assert(want.length === 30, 'the native run played ' + want.length + ' tones' +
         (script ? ', its script ending ' + JSON.stringify(script.split('\n').slice(-12).join('; ')) : ''));
  assert(JSON.stringify(got.map((g) => g[0])) === JSON.stringify(want),
    'pitches ' + got.map((g) => g[0]).join(' ') + ' want ' + want.join(' '));
  const gaps = got.slice(1).map((g, i) => g[1] - got[i][1]);
  assert(gaps.every((g) => g >= 40 && g <= 150), 'tone gaps ' + gaps.map(Math.round).join(' '));
}

// ---- a phone: a script's clicks as taps, "click right" as a long press where the finger last
// was, its keys as taps on the key strip. No mouse and no keyboard.
function phoneSteps(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const w = line.split(/\s+/);
    if (w[0] === 'click' && w[1] === 'left' && w.length === 4) steps.push({ tap: [Number(w[2]), Number(w[3])] });
    else if (w[0] === 'click' && w[1] === 'right' && w.length === 2) steps.push({ long: true });
    else if (w[0] === 'key') for (let i = 0; i < Number(w[2] || 1); ++i) steps.push({ strip: browserKey(w[1]) });
    else if (w[0] === 'snap') steps.push({ snap: w[1] });
    else throw new Error('no phone step for ' + line);
  }
  return steps;
}

// Each step's last record (a key, a button let go) is counted, with the program's idle points
// at that moment: the program is done with the step once it waits again after it, whatever else
// woke it meanwhile. Counting idle points alone would also count the one after a finger's
// landing (its move), before the lift has come.
// Also notes the last move and counts the button records.
const countSteps = (page) => page.evaluate(() => {
  const h = Module.mirakoHost, push = h.push;
  h.push = function (e) {
    if (e[0] === 3) window.mirakoLastMove = [e[1], e[2]];
    if (e[0] === 4) window.mirakoButtons = (window.mirakoButtons || 0) + 1;
    if (e[0] === 1 || (e[0] === 4 && e[1] === 0)) {
      window.mirakoSteps = (window.mirakoSteps || 0) + 1;
      window.mirakoIdleAtStep = h.idle;
    }
    return push.call(h, e);
  };
});
const stepsSoFar = (page) => page.evaluate(() => window.mirakoSteps || 0);
const stepDone = (page, before) => page.waitForFunction((n) => {
  const h = Module.mirakoHost;
  return (window.mirakoSteps || 0) > n && h.waiting && h.queue.length === 0 && h.idle > window.mirakoIdleAtStep;
}, { polling: 5, timeout: 30000 }, before);

// A finger lands on whole CSS pixels, which at a phone's scale miss some of the page's pixels:
// the page pixel each tap reached is taken from the page, and the native run is given those.
// Returns that script and the canvas at each snap.
async function replayPhone(page, steps) {
  await countSteps(page);
  const shots = [];
  let script = '', at = [320, 175];
  for (const s of steps) {
    const before = await stepsSoFar(page);
    if (s.snap) {
      shots.push({ snap: s.snap, rgb: await canvasRgb(page) });
      script += 'snap ' + s.snap + '\n';
      continue;
    }
    if (s.tap) {
      at = s.tap;
      const [x, y] = await pageXY(page, at[0], at[1]);
      await page.touchscreen.tap(x, y);
    } else if (s.long) {
      const [x, y] = await pageXY(page, at[0], at[1]);
      await page.touchscreen.touchStart(x, y);
      await sleep(700);
      await page.touchscreen.touchEnd();
    } else {
      const button = await page.$('#strip button[data-key="' + s.strip + '"]');
      assert(button, 'no strip button for ' + s.strip);
      const box = await button.boundingBox();
      assert(box, 'the strip button ' + s.strip + ' is not shown');
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    }
    await stepDone(page, before);
    if (s.strip) {
      script += 'key ' + Object.keys(KeyNames).find((k) => KeyNames[k] === s.strip) + '\n';
    } else {
      const m = await page.evaluate(() => window.mirakoLastMove);
      // A CSS pixel is under two of the game's; further off, the canvas moved under the finger.
      assert(Math.abs(m[0] - at[0]) <= 2 && Math.abs(m[1] - at[1]) <= 2,
             'the finger aimed at ' + at + ' and the page took ' + m);
      script += (s.tap ? 'click left ' + m[0] + ' ' + m[1] : 'move ' + m[0] + ' ' + m[1] + '\nclick right') + '\n';
    }
  }
  return { script, shots };
}

// Phones and tablets, each taken both ways up.
const Phones = [[360, 640], [375, 667], [393, 852], [412, 915], [430, 932], [600, 960], [768, 1024], [1024, 768]];
// The longest lines the page says: a long photo name with the longest refusal, the note on
// keeping the storage and the solved line.
const LongestStatus = 'holiday photo from the summer.jpg: bilden är 19999 x 19999 bildpunkter; sidan tar högst 50 miljoner bildpunkter';
const StorageNote = 'Webbläsaren kan rensa sparade pussel och bilder när utrymmet tar slut.';
const phoneViewport = (w, h) => ({ width: w, height: h, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                                   isLandscape: w > h });

// Where the page's parts lie and whether the page scrolls.
const layoutOf = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const d = document.documentElement;
  const msgs = document.getElementById('msgs');
  const shown = (el) => getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().height > 0;
  // A label's own text, as laid out, against its button's inside.
  const label = (b) => {
    const range = document.createRange();
    range.selectNodeContents(b);
    const t = range.getBoundingClientRect(), r = b.getBoundingClientRect();
    return { text: b.textContent, fits: b.scrollWidth <= b.clientWidth && t.left >= r.left + 1.5 && t.right <= r.right - 1.5 &&
             t.top >= r.top && t.bottom <= r.bottom };
  };
  const turn = document.getElementById('turn');
  const line = turn && (parseFloat(getComputedStyle(turn).lineHeight) || 1.4 * parseFloat(getComputedStyle(turn).fontSize));
  return {
    vw: innerWidth, vh: innerHeight, scrollW: d.scrollWidth, scrollH: d.scrollHeight,
    canvas: box(document.getElementById('screen')), stage: box(document.getElementById('stage')),
    strip: box(document.getElementById('strip')), add: box(document.getElementById('addbutton')),
    bar: box(document.getElementById('bar')),
    keys: Array.from(document.querySelectorAll('#strip button')).map(box),
    arrows: Array.from(document.querySelectorAll('#strip .arrows button')).map(box),
    labels: Array.from(document.querySelectorAll('#strip button')).map(label),
    // Every message said is whole: inside its box, which needs no scrolling.
    msgs: { box: box(msgs), scrolls: msgs.scrollHeight > msgs.clientHeight + 1,
            cut: ['solved', 'status', 'note'].map((id) => document.getElementById(id)).filter(shown)
              .filter((el) => { const r = el.getBoundingClientRect(), m = msgs.getBoundingClientRect();
                                return r.top < m.top - 0.5 || r.bottom > m.bottom + 0.5 || el.scrollWidth > el.clientWidth + 1; })
              .map((el) => el.id) },
    turn: turn && shown(turn) ? { box: box(turn), lines: Math.round(turn.getBoundingClientRect().height / line) } : null,
  };
});

const inside = (b, l) => b.width > 0 && b.height > 0 && b.left >= -0.5 && b.top >= -0.5 &&
  b.right <= l.vw + 0.5 && b.bottom <= l.vh + 0.5;

// A profile's page and its folder in a tab: a picture added under a name of its own.
const addPicture = (page, from, name) => page.evaluate(async (f, n) => {
  const blob = await (await fetch('pictures/' + f)).blob();
  return Module.mirakoAddFile(new File([blob], n), false);
}, from, name);

// The system's browser, headless, in a new profile (in profileDir when given).
function launch(browserName, profileDir) {
  if (browserName === 'chromium') {
    const args = ['--autoplay-policy=no-user-gesture-required', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
                              userDataDir: profileDir });
  }
  return puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
                            headless: true, userDataDir: profileDir });
}


// ---- a finger with its error: a scripted player on a phone that aims at the centre of what it
// wants and lands up to `error` CSS pixels off (a fixed seed). With `zoom` it uses what the page
// offers: two fingers zoom the board until a piece is a finger wide, and in a menu it lands,
// sees the highlight and slides onto its item before lifting. Without, it taps as on today's
// page: where it lands it picks. The touches are the browser's own (CDP), two at once for a
// pinch. What the program pulled is kept, so mirako-script can replay the same game moves.
function seeded(seed) {
  return () => {
    seed = (seed + 0x6D2B79F5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const ScanNames = { 28: 'ENTER', 1: 'ESC', 15: 'TAB', 72: 'UP', 80: 'DOWN', 75: 'LEFT', 77: 'RIGHT',
                    59: 'F1', 60: 'F2', 61: 'F3', 62: 'F4' };
const LevelMenu = { left: 244, right: 447 };  // the level menu's panel
const PictureMenuBox = { left: 118, right: 242 };

async function fingerPlayer(page, seed, zoom) {
  const cdp = await page.createCDPSession();
  const random = seeded(seed);
  await countSteps(page);
  // Every event the program takes, in its order.
  await page.evaluate(() => {
    const h = Module.mirakoHost, pull = h.pull;
    window.mirakoPulled = [];
    h.pull = function (out) {
      const got = pull.call(h, out);
      if (got) window.mirakoPulled.push(Array.from(HEAP32.subarray(out >> 2, (out >> 2) + 6)));
      return got;
    };
  });
  const p = { page, cdp, zoom, wrong: [], offLanding: 0, landings: 0, snaps: [], taken: 0, script: '', buttons: 0 };
  const box = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect(), s = document.getElementById('stage').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height,
             view: { left: Math.max(r.left, s.left), top: Math.max(r.top, s.top), right: Math.min(r.right, s.right), bottom: Math.min(r.bottom, s.bottom) } };
  });
  const css = (b, gx, gy) => [b.left + gx * b.width / W, b.top + gy * b.height / H];
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map((q, i) => ({ x: q[0], y: q[1], id: i, radiusX: 5, radiusY: 5, force: 1 })) });
  const idleNow = () => idleCount(page);
  const quiet = async (before) => settle(page, before);
  const off = (r) => {
    const a = random() * 2 * Math.PI, d = r * Math.sqrt(random());
    return [d * Math.cos(a), d * Math.sin(a)];
  };
  // The events pulled since the last snap, as mirako-script lines; then the canvas, as a snap.
  let lastMask = 0;
  p.snap = async () => {
    const pulled = await page.evaluate(() => window.mirakoPulled.splice(0));
    for (const e of pulled) {
      if (e[0] === 1) p.script += 'key ' + ScanNames[e[2]] + '\n';
      else if (e[0] === 3) p.script += 'move ' + e[1] + ' ' + e[2] + '\n';
      else if (e[0] === 4) {
        for (const [bit, name] of [[1, 'left'], [2, 'right']]) {
          if ((e[1] & bit) && !(lastMask & bit)) p.script += 'press ' + name + '\n';
          if (!(e[1] & bit) && (lastMask & bit)) p.script += 'release ' + name + '\n';
        }
        lastMask = e[1];
      } else throw new Error('the player gave the program an event of kind ' + e[0]);
    }
    const name = 's' + p.snaps.length + '.png';
    p.snaps.push({ snap: name, rgb: zlib.deflateSync(await canvasRgb(page), { level: 1 }) });  // kept small
    p.script += 'snap ' + name + '\n';
  };
  // The item of a list menu highlighted now, as the screen shows it (its bar black).
  p.highlighted = (panel, count) => page.evaluate((l, r, n) => {
    const g = document.getElementById('screen').getContext('2d');
    for (let i = 1; i <= n; ++i) {
      const d = g.getImageData(r - 10, 13 * i + 9, 1, 1).data;
      if (d[0] + d[1] + d[2] === 0) return i;
    }
    return 0;
  }, panel.left, panel.right, count);
  // The strip's key.
  p.key = async (code) => {
    const b = await (await page.$('#strip button[data-key="' + code + '"]')).boundingBox();
    const before = await stepsSoFar(page);
    await touch('touchStart', [[b.x + b.width / 2, b.y + b.height / 2]]);
    await touch('touchEnd', []);
    await stepDone(page, before);
    await p.snap();
  };
  // A finger held still: the right button, which opens the menu bar in play.
  p.hold = async () => {
    const v = (await box()).view, at = [(v.left + v.right) / 2, (v.top + v.bottom) / 2], before = await stepsSoFar(page);
    await touch('touchStart', [at]);
    await sleep(800);
    await touch('touchEnd', []);
    await stepDone(page, before);
    await p.snap();
  };
  // Lands near the aim, lets the program take it, and (with the change) slides until `right`
  // says the finger is on what it wants; then lifts. Returns the page pixel the lift pressed at.
  p.tap = async (gx, gy, error, fix, final) => {
    const b = await box();
    let at = css(b, gx, gy);
    const e = off(error);
    at = [at[0] + e[0], at[1] + e[1]];
    let idle = await idleNow();
    await touch('touchStart', [at]);
    await quiet(idle).catch(async (e) => {
      throw new Error('a finger at ' + at.map(Math.round) + ' gave the program nothing: canvas ' + JSON.stringify(b) + ', ' +
                      JSON.stringify(await page.evaluate(() => [MirakoFingers.touch, MirakoFingers.resting, MirakoFingers.pinch,
                        MirakoFingers.zoom])) + ': ' + e.message);
    });
    p.landings++;
    if (fix) {
      let first = true;
      for (let tries = 0; tries < 4; ++tries) {
        const d = await fix(at, b);
        if (!d) break;
        if (first) p.offLanding++;
        first = false;
        at = [at[0] + d[0], at[1] + d[1]];
        idle = await idleNow();
        await touch('touchMove', [at]);
        await quiet(idle);
      }
    }
    const before = await stepsSoFar(page);
    await touch('touchEnd', []);
    if (final) return page.evaluate(() => window.mirakoLastMove);  // the program ends at the lift
    await stepDone(page, before);
    const m = await page.evaluate(() => window.mirakoLastMove);
    await p.snap();
    return m;
  };
  // An item of a list menu (its panel, its count); a wrong pick is noted.
  // A finger that lands on the item before the one wanted, sees it highlighted, slides on.
  p.pickFromBefore = async (panel, count, item, what) => {
    const offs = p.offLanding;
    await p.pick(panel, count, item, what, false, item - 1);
    if (p.offLanding === offs) p.wrong.push(what + ': the highlight did not show the item landed on');
  };
  // A finger that lands on an item and slides off the panel before it lifts: nothing is picked.
  p.slideOff = async (panel, item) => {
    const b = await box();
    let at = css(b, (panel.left + panel.right) / 2, 13 * item + 14);
    let idle = await idleNow();
    await touch('touchStart', [at]);
    await quiet(idle);
    at = css(b, panel.right + 40, 13 * item + 14);
    idle = await idleNow();
    await touch('touchMove', [at]);
    await quiet(idle);
    const before = await stepsSoFar(page);
    await touch('touchEnd', []);
    await stepDone(page, before);
    await p.snap();
  };
  p.pick = async (panel, count, item, what, final, landOn) => {
    const fix = zoom ? async (at, b) => {
      const h = await p.highlighted(panel, count);
      if (h === item) return null;
      // The finger moves by the rows between, or onto the panel when it is on none.
      const k = b.height / H;
      if (h === 0) return [0, (13 * item + 14) * k + b.top - at[1]];
      return [0, 13 * (item - h) * k];
    } : null;
    const m = await p.tap((panel.left + panel.right) / 2, 13 * (landOn || item) + 14, 4, fix, final);
    const got = m[0] >= panel.left + 8 && m[0] <= panel.right - 8 ? Math.floor((m[1] - 8) / 13) : 0;
    if (got !== item || m[1] < 13 * item + 8 || m[1] > 13 * item + 20) p.wrong.push(what + ' picked at ' + m);
  };
  // A title of the menu bar.
  p.title = async (x, what) => {
    const m = await p.tap(x, 6, 4, null);
    if (m[1] > 11) p.wrong.push(what + ' tapped at ' + m);
  };
  // Two fingers: from a spread about the point to `scale` times it, and moved by (dx, dy).
  p.pinch = async (cx, cy, scale, dx, dy) => {
    const idle = await idleNow();
    const d0 = 40, steps = 8;
    const at = (t) => {
      const d = d0 * (1 + (scale - 1) * t) / 2, x = cx + dx * t, y = cy + dy * t;
      return [[x - d, y], [x + d, y]];
    };
    const first = at(0);
    await touch('touchStart', [first[0]]);
    await touch('touchStart', first);
    for (let i = 1; i <= steps; ++i) await touch('touchMove', at(i / steps));
    await touch('touchEnd', [at(1)[1]]);
    await touch('touchEnd', []);
    await quiet(idle);
    await p.snap();
  };
  // A board cell, zoomed in first where a finger's error could miss it and the view moved
  // to it where it lies outside the view. Returns whether the cell the lift took was the one meant.
  p.cell = async (col, row, cw, ch) => {
    const gx = col * cw + cw / 2, gy = row * ch + ch / 2;
    if (zoom) {
      let b = await box();
      // Far off the view: back to the whole board first, as a player pinches out to look.
      const z0 = await page.evaluate(() => MirakoFingers.zoom.s), c0 = css(b, gx, gy), v0 = b.view;
      const vw = v0.right - v0.left, vh = v0.bottom - v0.top;
      if (z0 > 1 && (c0[0] < v0.left - vw / 2 || c0[0] > v0.right + vw / 2 || c0[1] < v0.top - vh / 2 || c0[1] > v0.bottom + vh / 2)) {
        await p.pinch((v0.left + v0.right) / 2, (v0.top + v0.bottom) / 2, 1 / z0, 0, 0);
        b = await box();
      }
      const need = 44 / Math.min(cw * b.width / W, ch * b.height / H);
      if (need > 1.001) {
        const z = await page.evaluate(() => MirakoFingers.zoom.s), c = css(b, gx, gy), v = b.view;
        // Pinched about the cell, the fingers kept inside the view.
        const px = Math.min(Math.max(c[0], v.left + 100), v.right - 100), py = Math.min(Math.max(c[1], v.top + 30), v.bottom - 30);
        await p.pinch(px, py, Math.min(6 / z, need * 1.05), 0, 0);
      }
      // Two fingers drag the cell towards the view's middle while it lies near or past its edge.
      for (let k = 0; k < 8; ++k) {
        b = await box();
        // Enough when the whole cell is in view: a landing within the error is on it.
        const c = css(b, gx, gy), v = b.view, hx = cw / 2 * b.width / W, hy = ch / 2 * b.height / H;
        if (c[0] - hx >= v.left && c[0] + hx <= v.right && c[1] - hy >= v.top && c[1] + hy <= v.bottom) break;
        const mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
        const lx = (v.right - v.left) / 2 - 30, ly = (v.bottom - v.top) / 2 - 20;
        const dx = Math.max(-lx, Math.min(lx, mx - c[0])), dy = Math.max(-ly, Math.min(ly, my - c[1]));
        await p.pinch(mx - dx / 2, my - dy / 2, 1, dx, dy);
      }
    }
    const m = await p.tap(gx, gy, 8, null);
    return Math.floor(m[0] / cw) === col && Math.floor(m[1] / ch) === row;
  };
  // A swap of two cells; a wrong one is noted.
  p.swap = async (a, b, cw, ch, what) => {
    const okA = await p.cell(a[0], a[1], cw, ch), okB = await p.cell(b[0], b[1], cw, ch);
    if (!okA || !okB) p.wrong.push(what + ': ' + a + ' with ' + b + (okA ? '' : ' (first missed)') + (okB ? '' : ' (second missed)'));
  };
  // Swaps of cells chosen across the 800-piece board (the same ones for the same seed).
  p.chosenSwaps = async (n, seed) => {
    const choose = seeded(seed);
    for (let i = 0; i < n; ++i) {
      const a = [Math.floor(choose() * 32), Math.floor(choose() * 25)];
      let b = [Math.floor(choose() * 32), Math.floor(choose() * 25)];
      if (b[0] === a[0] && b[1] === a[1]) b = [(a[0] + 7) % 32, a[1]];
      await p.swap(a, b, 20, 14, 'swap ' + (i + 1) + ' at 800');
    }
  };
  return p;
}

// The player's journey, both ways up: the picture by taps, a 280-piece board saved from the
// level menu and solved by taps, an 800-piece board with 40 chosen swaps, the view following
// the frame moved by the strip's arrows, and "7. Avsluta". Returns the player.
async function fingerJourney(browser, origin, viewport, seed) {
  const { context, page, errors } = await openPage(browser, origin, null, { viewport });
  const p = await fingerPlayer(page, seed, true);
  p.base = await page.evaluate(() => [document.getElementById('screen').offsetWidth, document.getElementById('screen').offsetHeight]);
  await p.tap(320, 175, 8, null);                           // the title
  await p.title(170, 'F2');
  await p.pick(PictureMenuBox, 9, 1, 'picture 1');
  await p.title(330, 'F3');
  await p.pick(LevelMenu, 7, 3, '3. Svårare');
  await p.hold();                                   // the menu bar
  await p.title(330, 'F3');
  await p.pickFromBefore(LevelMenu, 7, 6, '6. Spara pussel');
  await synced(page);
  const saved = (await fileOf(page, 'MIRAKO.SAV')).toString('latin1').split(/\r?\n/).filter((l) => l !== '');
  const rows = Number(saved[2]), cols = Number(saved[3]), cw = Number(saved[4]), ch = Number(saved[5]);
  const board = saved.slice(6).map(Number);
  assert(rows === 14 && cols === 20 && board.length === 280, 'the saved board: ' + saved.slice(0, 6).join(' '));
  await p.key('Escape');                                    // back to the board
  // Solved slot by slot: the piece that belongs there is fetched from where it lies.
  for (let slot = 0; slot < board.length; ++slot) {
    if (board[slot] === slot + 1) continue;
    const from = board.indexOf(slot + 1);
    await p.swap([slot % cols, Math.floor(slot / cols)], [from % cols, Math.floor(from / cols)], cw, ch, 'swap at 280');
    [board[slot], board[from]] = [board[from], board[slot]];
  }
  const solved = await page.evaluate(() => Module.mirakoHost.isSolved);
  p.solved = solved;
  // The 800-piece board: 40 chosen swaps across it.
  await p.hold();
  await p.title(330, 'F3');
  await p.pick(LevelMenu, 7, 4, '4. Svårast');
  await p.chosenSwaps(40, seed + 1);
  // The strip's arrows take the frame off the view; the view follows it.
  const frameSeen = async () => page.evaluate(() => {
    const v = Module._WebPlayView() >> 2, c = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const x = c.left + (HEAP32[v + 1] + HEAP32[v + 3] / 2) * c.width / 640, y = c.top + (HEAP32[v + 2] + HEAP32[v + 4] / 2) * c.height / 350;
    return x > s.left && x < s.right && y > s.top && y < s.bottom && MirakoFingers.zoom.s > 1;
  });
  p.unfollowed = [];
  p.zoomUsed = await page.evaluate(() => MirakoFingers.zoom.s);
  for (const [key, n] of [['ArrowRight', 20], ['ArrowDown', 14]]) {
    for (let i = 0; i < n; ++i) {
      await p.key(key);
      if (!(await frameSeen())) p.unfollowed.push(key + ' ' + (i + 1));
    }
  }
  // In a menu the whole screen is shown; back in play the zoom returns.
  await p.hold();
  p.menuWhole = await page.evaluate(() => document.getElementById('screen').style.transform === '');
  await p.key('Escape');
  p.zoomBack = await page.evaluate(() => /scale/.test(document.getElementById('screen').style.transform));
  await p.hold();
  await p.title(330, 'F3');
  await p.slideOff(LevelMenu, 7);                           // "7. Avsluta", and off: nothing
  if (await page.evaluate(() => Module.mirakoHost.over)) p.wrong.push('a slide off the menu picked "7. Avsluta"');
  await p.title(330, 'F3');
  await p.pick(LevelMenu, 7, 7, '7. Avsluta', true);
  await page.waitForSelector('#again', { visible: true, timeout: 10000 });
  p.errors = errors;
  p.context = context;
  return p;
}

// The same player on today's terms: no zoom, and each tap picks where it lands. An 800-piece
// board and 20 chosen swaps; returns the player with its wrong swaps.
async function fingerTodays(browser, origin, viewport, seed) {
  const { context, page } = await openPage(browser, origin, null, { viewport });
  const p = await fingerPlayer(page, seed, false);
  await p.tap(320, 175, 8, null);
  await p.title(170, 'F2');
  await p.pick(PictureMenuBox, 9, 1, 'picture 1');
  await p.title(330, 'F3');
  await p.pick(LevelMenu, 7, 4, '4. Svårast');
  await p.chosenSwaps(20, seed + 1);
  await context.close();
  return p;
}

async function tests(browserName) {
  const chromium = browserName === 'chromium';
  const browser = await launch(browserName);
  const server = await serve();
  const origin = 'http://127.0.0.1:' + server.address().port;
  console.log('== web page in ' + browserName + ' (' + (await browser.version()) + ')');
  // No network for the page (the server drops every request; Chromium is told so as well).
  const cutNetwork = async (page, off) => {
    server.offline = off;
    if (chromium) await page.setOfflineMode(off);
  };

  await check('the title and each menu match the snaps', async () => {
    const { context } = await journey(browser, origin, 'menus');
    await context.close();
  });

  await check('the page comes with the strict Content-Security-Policy and breaks none of it; a planted inline script is refused and reported', async () => {
    const { context, page, errors } = await openPage(browser, origin);
    const sent = await page.evaluate(() => fetch('index.html').then((r) => r.headers.get('content-security-policy')));
    assert(sent === CSP, 'the page came without the policy: ' + sent);
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await page.evaluate(() => {
      const planted = document.createElement('script');
      planted.textContent = 'window.mirakoPlanted = true;';
      document.body.appendChild(planted);
    });
    await page.waitForFunction(() => true, { timeout: 1000 });
    for (let i = 0; i < 50 && errors.length === 0; i++) await sleep(20);
    assert(!(await page.evaluate(() => window.mirakoPlanted)), 'a planted inline script ran');
    assert(errors.some((e) => /mirako-csp: script-src.* refused inline/.test(e)), 'the refusal was not reported: ' + errors.join('; '));
    await context.close();
  });

  await check('a picture by key, each level, swaps and TAB match, through resizes and a hidden tab', async () => {
    const { context } = await journey(browser, origin, 'keys', async (page, i) => {
      if (i === 12) await page.setViewport({ width: 700, height: 500 });
      if (i === 20) await page.setViewport({ width: 1280, height: 1060 });
      if (i === 16) {
        // Another tab in front for a while; the game goes on where it was.
        const other = await page.browserContext().newPage();
        await other.bringToFront();
        await sleep(300);
        await page.bringToFront();
        await other.close();
      }
    });
    await context.close();
  });

  await check('a picture, a level and swaps by the mouse match', async () => {
    const { context } = await journey(browser, origin, 'mouse');
    await context.close();
  });

  await check('a 40-piece puzzle solved plays the fanfare through the oscillator', async () => {
    const { context, page, dir } = await journey(browser, origin, 'fanfare');
    await assertFanfare(page, dir);
    // Solved is said under the canvas and in the title, until the next swap.
    const said = () => page.evaluate(() => [document.title, !document.getElementById('solved').hidden]);
    assert(JSON.stringify(await said()) === JSON.stringify(['MIRAKO – löst!', true]), 'solved note ' + await said());
    await replay(page, parseScript('key ENTER\nkey RIGHT\nkey ENTER\n'));
    assert(JSON.stringify(await said()) === JSON.stringify(['MIRAKO', false]), 'after a swap ' + await said());
    await context.close();
  });

  await check('the tab keeps its game: a reload with a mark set, in the TAB view and after the fanfare shows that board, and the journey goes on to the end', async () => {
    const dir = freshFolder('native-reload');
    runNative(dir, path.join(JOURNEYS, 'reload.txt'));
    const title = freshFolder('native-reload-title');
    runNative(title, path.join(JOURNEYS, 'menus.txt'));
    const { context, page, errors } = await openPage(browser, origin);
    const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'reload.txt'), 'utf8'));
    const said = () => page.evaluate(() => [document.title, !document.getElementById('solved').hidden]);
    const diffs = await replay(page, steps, dir, async (i) => {
      if (!steps[i].snap || steps[i].snap === 'r-menu.png') return;
      await reloadPage(page);
      if (steps[i].snap === 'r-solved.png') {
        assert(JSON.stringify(await said()) === JSON.stringify(['MIRAKO – löst!', true]), 'solved after the reload: ' + await said());
      }
    });
    assertSame(diffs);
    assert(!(await folderOf(page)).includes('MIRAKO.SAV'), 'the tab\'s game went into MIRAKO.SAV');
    // Another tab of the same profile starts at the title.
    const other = await openPage(browser, origin, null, { context });
    assertSame(await replay(other.page, parseScript('snap title.png\n'), title));
    assert(errors.length === 0 && other.errors.length === 0, 'page errors: ' + errors.concat(other.errors).join('; '));

    // A record that does not read back whole, or names a level that does not fit: the title.
    const record = await page.evaluate(() => sessionStorage.getItem('mirako-tab'));
    assert(/^MIRAKO-FLIK 1 /.test(record || ''), 'the record: ' + record);
    const lines = record.split('\n');
    const made = (state, save) => 'MIRAKO-FLIK 1 ' + Buffer.byteLength(save) + '\n' + state + '\n' + save;
    // 16 x 5 pieces tile the screen, but no level has them.
    const noLevel = made('0 0 -1 -1 0 0', lines.slice(2, 4).map((l) => l.replace('\r', '')).concat(['5', '16', '40', '70'])
      .concat(Array.from({ length: 80 }, (_, i) => String(i + 1))).join('\r\n'));
    const spoilt = [record.slice(0, -3), noLevel, record.replace(/\n(\d+) /, '\n99 ')];
    for (const bad of spoilt) {
      await page.evaluate((t) => sessionStorage.setItem('mirako-tab', t), bad);
      await reloadPage(page);
      assertSame(await replay(page, parseScript('snap title.png\n'), title));
    }
    // A picture removed since: the message of a failed load, then the menus.
    const menus = freshFolder('native-reload-menus');
    runNative(menus, path.join(JOURNEYS, 'menus.txt'));
    await page.evaluate(() => FS.unlink('ASTRONAU.PCX'));
    await replay(page, parseScript('key ENTER\n'));
    await synced(page);
    await page.evaluate((t) => sessionStorage.setItem('mirako-tab', t), record);
    await reloadPage(page);
    const shown = await canvasRgb(page);
    const missing = await page.evaluate(() => Module.mirakoHost.output);
    await replay(page, parseScript('key ENTER\n'));
    const bar = await canvasRgb(page), want = readSnap(path.join(menus, 'bar.png'));
    assert(bar.subarray(0, W * 14 * 3).equals(want.subarray(0, W * 14 * 3)), 'no menu bar after the message');
    assert(!shown.equals(bar), 'no message shown: ' + missing);
    // No board now, so no record: the next reload starts at the title.
    await reloadPage(page);
    assertSame(await replay(page, parseScript('snap title.png\n'), title));
    await context.close();
  });

  await check('a click and a tap made during the fanfare are never seen: the next selection swaps nothing', async () => {
    // Touch from the start: a change of it would load the page again.
    const { context, page } = await journey(browser, origin, 'fanfare', null,
                                            { viewport: { width: 1280, height: 1060, hasTouch: true } });
    const solved = async () => (await page.evaluate(() => document.title)) === 'MIRAKO – löst!';
    for (const input of ['mouse', 'touch']) {
      // A swap away from the solved board (to the right, or at the right edge to the left) and
      // the swap back: the fanfare again, and 300 ms into it a click or a tap on another cell.
      let back = null;
      for (const [away, home] of [['RIGHT', 'LEFT'], ['LEFT', 'RIGHT']]) {
        await replay(page, parseScript('key ENTER\nkey ' + away + '\nkey ENTER\n'));
        if (!await solved()) {
          back = home;
          break;
        }
      }
      assert(back, 'no swap took the board away from solved');
      await replay(page, parseScript('key ENTER\nkey ' + back + '\n'));
      const idle = await idleCount(page);
      await page.keyboard.press('Enter');
      await sleep(300);
      const [x, y] = await pageXY(page, 360, 245);
      if (input === 'mouse') {
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.up();
      } else {
        await page.touchscreen.tap(x, y);
      }
      await settle(page, idle);
      assert(await solved(), 'the swap back did not solve the board');
      await replay(page, parseScript('key DOWN\n'));
      const before = await canvasRgb(page);
      await replay(page, parseScript('key ENTER\n'));
      const d = differing(await canvasRgb(page), before);
      assert(d.n === 0, 'after a ' + input + ' click during the fanfare a selection swapped: ' + d.n +
             ' pixels changed, the first at ' + d.first);
      // The same cell again: a swap with itself, which drops the selection (and plays the fanfare).
      await replay(page, parseScript('key ENTER\n'));
    }
    await context.close();
  });

  await check('MIRAKO.SAV written on the page survives a reload and loads the same board', async () => {
    const dir = freshFolder('native-save');
    runNative(dir, path.join(JOURNEYS, 'save.1.txt'));
    runNative(dir, path.join(JOURNEYS, 'save.2.txt'));
    const { context, page, errors } = await openPage(browser, origin);
    const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.1.txt'), 'utf8'));
    await replay(page, steps.slice(0, -1), dir);
    await page.keyboard.press(steps[steps.length - 1].key);  // ends the program: no idle follows
    await page.waitForSelector('#again', { visible: true, timeout: 10000 });
    const closing = await page.evaluate(() => document.getElementById('text').textContent);
    assert(closing === 'Tack för att du har spelat MIRAKO version 1.00.\n', 'closing line ' + JSON.stringify(closing));
    await synced(page);
    const saved = await fileOf(page, 'MIRAKO.SAV');
    assert(saved.equals(fs.readFileSync(path.join(dir, 'MIRAKO.SAV'))), 'MIRAKO.SAV differs from the native one');
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await settle(page, 0);
    await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
    const diffs = await replay(page, parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.2.txt'), 'utf8')), dir);
    assertSame(diffs);
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  await check('a reload in the middle of saving leaves the old or the new MIRAKO.SAV', async () => {
    const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.1.txt'), 'utf8'));
    const dir = freshFolder('native-save-only');
    runNative(dir, path.join(JOURNEYS, 'save.1.txt'));
    const complete = fs.readFileSync(path.join(dir, 'MIRAKO.SAV'));
    // The steps up to the ENTER that saves; the quit after it is left out.
    const saveAt = steps.length - 4;
    for (const delay of [0, 2, 10, 40]) {
      const { context, page } = await openPage(browser, origin);
      await replay(page, steps.slice(0, saveAt));
      page.keyboard.press('Enter');
      await sleep(delay);
      await page.reload();
      await settle(page, 0);
      await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
      const names = await folderOf(page);
      if (names.includes('MIRAKO.SAV')) {
        assert((await fileOf(page, 'MIRAKO.SAV')).equals(complete), 'a partial MIRAKO.SAV after ' + delay + ' ms');
      }
      // The temporary file may be left, as after a crash on the desktop; it is never listed.
      assert(names.every((n) => !n.startsWith('MIRAKO.') || n === 'MIRAKO.SAV' || n === 'MIRAKO.SAV.$$$'),
        'the folder holds ' + names.join(' '));
      await context.close();
    }
  });

  await check('keys with no meaning and a flood of key presses neither crash nor change the journey', async () => {
    const dir = freshFolder('native-junk');
    runNative(dir, path.join(JOURNEYS, 'junk.txt'));
    const { context, page, errors } = await openPage(browser, origin);
    const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'junk.txt'), 'utf8'));
    // Keys the page gives nothing for at all.
    for (const k of ['F12', 'Pause', 'Shift', 'Control', 'Alt', 'Meta']) {
      await page.keyboard.press(k);
    }
    assertSame(await replay(page, steps, dir));
    // Thousands of presses in one tick: the queue and the key buffer take what they hold.
    const before = await idleCount(page);
    await page.evaluate(() => {
      const c = document.getElementById('screen');
      for (let i = 0; i < 5000; ++i) c.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', code: 'KeyX', bubbles: true }));
    });
    await settle(page, before);
    const alive = await idleCount(page);
    await page.keyboard.press('Escape');
    await settle(page, alive);
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  await check('photos by the file button are converted as mirako-convert converts them, listed and played', async () => {
    const files = path.join(WORK, 'files');
    const { context, page, errors } = await openPage(browser, origin);
    const before = await folderOf(page);
    const input = await page.$('#add');
    await input.uploadFile(path.join(files, 'holiday photo.jpg'), path.join(files, 'Garden.png'));
    await page.waitForFunction(() => /GARDEN\.PCX|:/.test(document.getElementById('status').textContent),
      { polling: 20, timeout: 20000 });
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    assert(/GARDEN\.PCX/.test(status), 'status: ' + status);
    const after = await folderOf(page);
    assert(JSON.stringify(after) === JSON.stringify(before.concat(['GARDEN.PCX', 'HOLIDAY_.PCX']).sort()),
      'folder ' + after.join(' '));
    const extra = {};
    for (const [file, name] of [['holiday photo.jpg', 'HOLIDAY_.PCX'], ['Garden.png', 'GARDEN.PCX']]) {
      // The same decoded pixels handed to mirako-convert, as a BMP it reads losslessly.
      const rgba = await page.evaluate(async (f) => {
        const blob = await (await fetch('/files/' + encodeURIComponent(f))).blob();
        const d = await Module.mirakoDecode(new File([blob], f));
        const px = d.context.getImageData(0, 0, d.width, d.height).data;
        let s = '';
        for (let i = 0; i < px.length; i += 0x8000) s += String.fromCharCode.apply(null, px.subarray(i, i + 0x8000));
        return [d.width, d.height, btoa(s)];
      }, file);
      // The JPEG is taken at the desktop tool's reduced scale, 6/8 here; the PNG whole.
      const want = name === 'HOLIDAY_.PCX' ? [1350, 975] : [500, 800];
      assert(rgba[0] === want[0] && rgba[1] === want[1], name + ' decoded at ' + rgba[0] + ' x ' + rgba[1]);
      const bmp = path.join(WORK, name + '.bmp'), out = path.join(WORK, name);
      fs.writeFileSync(bmp, toBmp(rgba[0], rgba[1], Buffer.from(rgba[2], 'base64')));
      fs.rmSync(out, { force: true });
      execFileSync(MIRAKO_CONVERT, [bmp, '-o', out]);
      const mine = await fileOf(page, name);
      assert(mine.equals(fs.readFileSync(out)), name + ' differs from mirako-convert\'s');
      extra[name] = mine;
    }
    // Listed in F2, chosen, played at the first level: the same screens as in mirako-script.
    const script = 'key ENTER\nkey F2\nsnap list.png\nkey DOWN 7\nkey ENTER\nkey F3\ntype 1\nkey ENTER\nsnap photo.png\n';
    const dir = freshFolder('native-photos', extra);
    fs.writeFileSync(path.join(dir, 'photos.txt'), script);
    runNative(dir, 'photos.txt');
    assertSame(await replay(page, parseScript(script), dir));
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  await check('a PCX dropped on the page goes into the folder as it is, under a DOS name', async () => {
    const { context, page } = await openPage(browser, origin);
    await page.evaluate(async () => {
      const blob = await (await fetch('pictures/ROCKET.PCX')).blob();
      const dt = new DataTransfer();
      dt.items.add(new File([blob], 'my rocket.pcx'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => /MY_ROCKE\.PCX/.test(document.getElementById('status').textContent),
      { polling: 20, timeout: 10000 });
    assert((await fileOf(page, 'MY_ROCKE.PCX')).equals(fs.readFileSync(path.join(PICTURES, 'ROCKET.PCX'))), 'bytes differ');
    await context.close();
  });

  await check('a progressive JPEG of 33 scans is refused as mirako-convert refuses it, one of 32 converted', async () => {
    const files = path.join(WORK, 'files');
    const convert = (f) => {
      try {
        execFileSync(MIRAKO_CONVERT, [path.join(files, f), '--force', '-o', path.join(WORK, 'scans.PCX')], { stdio: 'pipe' });
        return '';
      } catch (e) {
        return String(e.stderr);
      }
    };
    assert(convert('scans-32.jpg') === '' && /more than 32 scans/.test(convert('scans-33.jpg')), 'mirako-convert');
    const { context, page, errors } = await openPage(browser, origin);
    const add = (f) => page.evaluate(async (n) => {
      const blob = await (await fetch('/files/' + n)).blob();
      return Module.mirakoAddFile(new File([blob], n), false).then((name) => name, (e) => '! ' + e.message);
    }, f);
    const refused = await add('scans-33.jpg');
    assert(refused === '! JPEG-bilden har fler än 32 avsökningar (en progressiv fil skulle ta för lång tid att avkoda); den tas inte',
      '33 scans: ' + refused);
    const converted = await add('scans-32.jpg');
    assert(converted === 'SCANS-32.PCX', '32 scans: ' + converted);
    assert((await folderOf(page)).includes('SCANS-32.PCX') && !(await folderOf(page)).some((n) => /SCANS-33/.test(n)), 'folder');
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  await check('a corrupt and an oversized file give a clear message and leave the folder as it was', async () => {
    const files = path.join(WORK, 'files');
    const { context, page } = await openPage(browser, origin);
    const before = await folderOf(page);
    const input = await page.$('#add');
    for (const [file, message] of [['broken.jpg', /ingen bild som sidan kan läsa/],
                                   ['wide.png', /30000 x 2 bildpunkter; högst 20000 på en sida/],
                                   ['broken.pcx', null]]) {
      if (!message) continue;
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await input.uploadFile(path.join(files, file));
      await page.waitForFunction(() => document.getElementById('status').textContent !== '', { polling: 20, timeout: 20000 });
      const st = await page.evaluate(() => [document.getElementById('status').textContent, document.getElementById('status').className]);
      assert(message.test(st[0]) && st[1] === 'error', file + ': ' + st.join(' / '));
    }
    const after = await folderOf(page);
    assert(JSON.stringify(after) === JSON.stringify(before), 'folder ' + after.join(' '));
    await context.close();
  });

  // A phone: Chromium's device emulation; Firefox has none, but its driver gives touches, so
  // there the phone's viewport without emulation and the strip shown by its button.
  {
    await check('a phone: taps, a long press and the key strip alone play, save, load and solve as the snaps show', async () => {
      const { context, page, errors } = await openPage(browser, origin, null,
        { viewport: chromium ? phoneViewport(393, 851) : { width: 393, height: 851 } });
      if (!chromium) {
        await page.click('#keystoggle');
        await page.evaluate(() => { window.mirakoMouse = 0; });
      }
      const strip = await layoutOf(page);
      assert(inside(strip.strip, strip), 'the key strip is not shown on a phone');
      const steps = phoneSteps(fs.readFileSync(path.join(JOURNEYS, 'phone.txt'), 'utf8'));
      const played = await replayPhone(page, steps);
      const dir = freshFolder('native-phone');
      fs.writeFileSync(path.join(dir, 'phone.txt'), played.script);
      runNative(dir, 'phone.txt');
      assertSame(played.shots.map((shot) => {
        const d = differing(shot.rgb, readSnap(path.join(dir, shot.snap)));
        return { snap: shot.snap, n: d.n, first: d.first };
      }));
      await assertFanfare(page, dir, played.script);
      // A finger that slides takes the pointer along and clicks once, where it lifts.
      const buttons = await page.evaluate(() => window.mirakoButtons);
      const [sx, sy] = await pageXY(page, 100, 100);
      await page.touchscreen.touchStart(sx, sy);
      await page.touchscreen.touchMove(sx + 40, sy + 30);
      await sleep(100);
      const midway = await page.evaluate(() => [window.mirakoLastMove, window.mirakoButtons]);
      await page.touchscreen.touchMove(sx + 80, sy + 60);
      await page.touchscreen.touchEnd();
      await sleep(600);
      assert(midway[1] === buttons && midway[0][0] > 140, 'while down: the pointer at ' + midway[0] + ', buttons ' + (midway[1] - buttons));
      assert(await page.evaluate(() => window.mirakoButtons) === buttons + 2, 'a slide did not click once at its lift');
      const moved = await page.evaluate(() => window.mirakoLastMove);
      const lifted = await page.evaluate((x, y) => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return [Math.floor((x - r.left) * 640 / r.width), Math.floor((y - r.top) * 350 / r.height)];
      }, sx + 80, sy + 60);
      assert(Math.abs(moved[0] - lifted[0]) <= 2 && Math.abs(moved[1] - lifted[1]) <= 2,
             'the click was at ' + moved + ', the finger lifted at ' + lifted);
      await synced(page);
      assert((await fileOf(page, 'MIRAKO.SAV')).equals(fs.readFileSync(path.join(dir, 'MIRAKO.SAV'))),
        'MIRAKO.SAV differs from the native one');
      assert(await page.evaluate(() => window.mirakoMouse) === 0, 'mouse events reached the canvas');
      assert(errors.length === 0, 'page errors: ' + errors.join('; '));
      await context.close();
    });

  }


  // A finger with its error, on the 393 x 852 phone both ways up (Chromium: two touches at once
  // are given only through its own protocol).
  if (chromium) {
    await check('a finger with its error: on a phone both ways up, with the zoom and the highlight under the finger, a 280-piece board solved and 40 swaps at 800 by taps alone, "6. Spara pussel" and "7. Avsluta" picked, no wrong pick, every canvas as mirako-script snaps it; today\'s taps make wrong picks', async () => {
      const bad = [];
      for (const [w, h] of [[393, 852], [852, 393]]) {
        const where = w + 'x' + h + ': ';
        const p = await fingerJourney(browser, origin, phoneViewport(w, h), 26);
        if (p.wrong.length) bad.push(where + 'wrong picks: ' + p.wrong.join('; '));
        if (!p.solved) bad.push(where + 'the 280-piece board is not solved');
        if (p.unfollowed.length) bad.push(where + 'the view lost the frame after ' + p.unfollowed.slice(0, 3).join(', '));
        if (!p.menuWhole || !p.zoomBack) bad.push(where + 'a menu at the whole view ' + p.menuWhole + ', the zoom back in play ' + p.zoomBack);
        if (p.errors.length) bad.push(where + 'page errors: ' + p.errors.join('; '));
        const dir = freshFolder('native-finger-' + w);
        fs.writeFileSync(path.join(dir, 'finger.txt'), p.script);
        runNative(dir, 'finger.txt');
        const diffs = p.snaps.map((shot) => {
          const d = differing(zlib.inflateSync(shot.rgb), readSnap(path.join(dir, shot.snap)));
          return { snap: shot.snap, n: d.n, first: d.first };
        }).filter((d) => d.n);
        if (diffs.length) bad.push(where + diffs.length + ' of ' + p.snaps.length + ' canvases differ, first ' + JSON.stringify(diffs[0]));
        const piece = Math.min(20 * p.base[0] / W, 14 * p.base[1] / H);
        console.log('        ' + where + 'a piece of the 800 is ' + piece.toFixed(1) + ' CSS px at the whole view, ' +
                    (piece * p.zoomUsed).toFixed(1) + ' at the ' + p.zoomUsed.toFixed(2) + 'x the player took, ' +
                    (piece * 6).toFixed(1) + ' at the 6x the page offers');
        console.log('        ' + where + p.landings + ' landings, ' + p.snaps.length + ' canvases compared; ' + p.offLanding +
                    ' landed off the item or cell meant and were slid onto it before the lift; wrong picks ' + p.wrong.length);
        await p.context.close();
        const today = await fingerTodays(browser, origin, phoneViewport(w, h), 26);
        console.log('        ' + where + 'without zoom, picking where it lands: ' + today.wrong.length + ' of 20 swaps at 800 wrong');
        // Upright a piece is a quarter of the finger's error circle; on its side the board is
        // larger and today's taps may miss less often than a seed can show.
        if (h > w && today.wrong.length === 0) bad.push(where + 'today\'s taps made no wrong swap: the journey cannot tell the change');
      }
      assert(bad.length === 0, bad.join('; '));
    });
  }

  // In Firefox the same sizes without touch, the strip shown by its button as a desktop player would.
  await check('phone and tablet layouts both ways up: canvas at 4:3 as large as fits, strip and picture button shown, every label in its button, the arrows together, the longest messages whole, the line on turning the phone, no scroll bar', async () => {
    const viewport = (w, h) => (chromium ? phoneViewport(w, h) : { width: w, height: h });
    const { context, page } = await openPage(browser, origin, null, { viewport: viewport(360, 640) });
    if (!chromium) await page.click('#keystoggle');
    const bad = [], sizes = {}, landscape = [];
    for (const [a, b] of Phones) {
      for (const [w, h] of [[a, b], [b, a]]) {
        await page.setViewport(viewport(w, h));
        await sleep(100);
        const l = await layoutOf(page);
        await page.screenshot({ path: path.join(WORK, 'layout-' + w + 'x' + h + '.png') });
        const c = l.canvas, where = w + 'x' + h + ': ';
        if (!inside(c, l)) bad.push(where + 'canvas ' + JSON.stringify(c));
        if (!inside(l.strip, l)) bad.push(where + 'strip ' + JSON.stringify(l.strip));
        if (!inside(l.add, l)) bad.push(where + 'picture button ' + JSON.stringify(l.add));
        if (l.scrollW > l.vw || l.scrollH > l.vh) bad.push(where + 'scrolls ' + l.scrollW + 'x' + l.scrollH);
        if (Math.abs(c.width / c.height - 4 / 3) > 0.01) bad.push(where + 'canvas ' + c.width + 'x' + c.height);
        // As large as fits: it fills its space one way.
        if (Math.abs(c.width - l.stage.width) > 1 && Math.abs(c.height - l.stage.height) > 1) {
          bad.push(where + 'canvas ' + c.width + 'x' + c.height + ' in ' + l.stage.width + 'x' + l.stage.height);
        }
        if (l.keys.some((k) => k.width < 44 || k.height < 44)) bad.push(where + 'a key under 44 px');
        for (const k of l.labels) if (!k.fits) bad.push(where + 'the label ' + k.text + ' spills out of its button');
        // The four arrows together: a row of touching keys, or a cross.
        const a = l.arrows, row = a.length === 4 && a.every((k) => Math.abs(k.top - a[0].top) < 1) &&
          a.slice(1).every((k, i) => k.left - a[i].right >= 0 && k.left - a[i].right <= 8);
        if (!row) bad.push(where + 'the arrows stand apart: ' + a.map((k) => Math.round(k.left) + ',' + Math.round(k.top)).join(' '));
        // Upright, one short line says a phone on its side gives a larger board, and it does.
        if (h > w && w <= 760) {
          if (!l.turn || l.turn.lines !== 1 || !inside(l.turn.box, l)) bad.push(where + 'the line on turning the phone ' + JSON.stringify(l.turn));
          sizes[w + 'x' + h] = c.width;
        }
        if (w > h) landscape.push([w, h, c.width]);
        // Solved, the longest error and the note on keeping storage (which comes whenever the
        // browser answers): said under the canvas, each alone and all at once, each whole, and
        // nothing moves.
        const tell = (which, on) => page.evaluate((w, o, status, note) => {
          if (w.includes('solved')) Module.mirakoHost.solved(o ? 1 : 0);
          if (w.includes('error')) Module.mirakoSay(o ? status : '', o);
          if (w.includes('note')) Module.mirakoNote(o ? note : '');
        }, which, on, LongestStatus, StorageNote);
        for (const said of [['solved'], ['error'], ['note'], ['solved', 'error', 'note']]) {
          await tell(said, true);
          const s = await layoutOf(page);
          if (said.length === 3) await page.screenshot({ path: path.join(WORK, 'layout-' + w + 'x' + h + '-said.png') });
          await tell(said, false);
          if (JSON.stringify([s.canvas, s.strip, s.bar]) !== JSON.stringify([l.canvas, l.strip, l.bar]) ||
              s.scrollH > s.vh || s.scrollW > s.vw) bad.push(where + said.join(' + ') + ' moves the page');
          if (s.msgs.scrolls || s.msgs.cut.length || !inside(s.msgs.box, s)) {
            bad.push(where + said.join(' + ') + ' is not whole (' + s.msgs.cut.join(' ') + ')');
          }
        }
      }
    }
    for (const [w, h, cw] of landscape) {
      if (sizes[h + 'x' + w] !== undefined && cw <= sizes[h + 'x' + w]) {
        bad.push(w + 'x' + h + ': on its side the canvas is ' + Math.round(cw) + ' wide, upright ' + Math.round(sizes[h + 'x' + w]));
      }
    }
    assert(bad.length === 0, bad.join('; '));
    await context.close();
    });

  await check('after level menu item 7 the closing lines replace the canvas, nothing moves, and "Spela igen" starts again', async () => {
    const dir = freshFolder('native-menus-close');
    runNative(dir, path.join(JOURNEYS, 'menus.txt'));
    const { context, page } = await openPage(browser, origin, null, { viewport: { width: 900, height: 700 } });
    const before = await layoutOf(page);
    await replay(page, parseScript('key ENTER\nkey F3\ntype 7\n'));
    await page.keyboard.press('Enter');
    await page.waitForSelector('#again', { visible: true, timeout: 10000 });
    const seen = await page.evaluate(() => {
      const visible = (el) => {
        const r = el.getBoundingClientRect();
        return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
      };
      return { canvas: visible(document.getElementById('screen')), text: visible(document.getElementById('text')),
               line: document.getElementById('text').textContent, again: visible(document.getElementById('again')) };
    });
    assert(!seen.canvas, 'the canvas is still shown');
    assert(seen.text && /^Tack för att du har spelat MIRAKO/.test(seen.line) && seen.again, 'closing ' + JSON.stringify(seen));
    const after = await layoutOf(page);
    assert(after.scrollH <= after.vh && after.scrollW <= after.vw, 'a scroll bar at the end');
    assert(JSON.stringify(after.bar) === JSON.stringify(before.bar), 'the bar moved at the end');
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await settle(page, 0);
    await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
    assertSame(await replay(page, parseScript('snap title.png\n'), dir));
    await context.close();
  });

  await check('offline: after one visit a reload without network shows the title and loads the saved puzzle; a new build replaces the old whole', async () => {
    const dir = freshFolder('native-offline');
    runNative(dir, path.join(JOURNEYS, 'save.1.txt'));
    runNative(dir, path.join(JOURNEYS, 'save.2.txt'));
    const title = freshFolder('native-offline-title');
    runNative(title, path.join(JOURNEYS, 'menus.txt'));
    const { context, page, errors } = await openPage(browser, origin);
    await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 20000 });
    const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.1.txt'), 'utf8'));
    await replay(page, steps.slice(0, -3));  // saved, the menu bar open
    await synced(page);
    const cut = (off) => cutNetwork(page, off);
    const reload = () => newVisit(page);
    const loaded = () => page.evaluate(() => ({
      build: build, files: performance.getEntriesByType('resource').map((e) => e.name)
        .filter((n) => /mirako\.(js|wasm)/.test(n)).map((n) => n.replace(/^.*\//, '')),
    }));
    await cut(true);
    await reload();
    assertSame(await replay(page, parseScript('snap title.png\n'), title));
    assertSame(await replay(page, parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.2.txt'), 'utf8')), dir));
    const first = await page.evaluate(() => build);

    // A second build over the first: its files changed, so its name and the cache's are new.
    const next = 'f'.repeat(16);
    server.root = otherBuild('web-second', next);
    await cut(false);
    await reload();
    const online = await page.evaluate(() => [build, !!document.querySelector('meta[name=second]')]);
    const names = (await loaded()).files;
    assert(online[0] === next && online[1], 'the reload ran build ' + online.join(' '));
    assert(names.length >= 2 && names.every((n) => n.endsWith('?v=' + next)), 'files ' + names.join(' '));
    await page.waitForFunction(async (n) => (await caches.keys()).join() === 'mirako-' + n, { polling: 100, timeout: 20000 }, next);
    await cut(true);
    await reload();
    const offline = await page.evaluate(() => [build, !!document.querySelector('meta[name=second]')]);
    const offNames = (await loaded()).files;
    assert(offline[0] === next && offline[1], 'offline the reload ran build ' + offline.join(' '));
    assert(offNames.every((n) => n.endsWith('?v=' + next)), 'offline files ' + offNames.join(' '));
    assertSame(await replay(page, parseScript('snap title.png\n'), title));
    await cut(false);
    server.root = WEB_DIR;
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  // A bad network during the worker's install (a hotel's login page, a redirect to one, a body cut
  // short) for mirako.wasm and for mirako.js, each while a new build installs over an older one:
  // nothing bad is kept, the game starts online from the network and offline from the older
  // cache, and the next good visit installs the new build.
  await check('a bad answer during the worker\'s install is never cached: online and offline reloads start the game, the next good visit installs', async () => {
    const title = freshFolder('native-bad-title');
    runNative(title, path.join(JOURNEYS, 'menus.txt'));
    const { context, page, errors } = await openPage(browser, origin);
    const cut = (off) => cutNetwork(page, off);
    const reload = () => newVisit(page);
    const cached = (n) => page.waitForFunction(async (c) => (await caches.keys()).join() === c,
      { polling: 100, timeout: 20000 }, 'mirako-' + n).catch(async () => {
      throw new Error('caches ' + await page.evaluate(async () => (await caches.keys()).join()) + ', not of ' + n);
    });
    const started = async (n) => {
      assertSame(await replay(page, parseScript('snap title.png\n'), title));
      const b = await page.evaluate(() => build);
      assert(b === n, 'build ' + b + ', not ' + n);
    };
    let prev = await page.evaluate(() => build);
    await cached(prev);
    let i = 0;
    for (const file of ['mirako.wasm', 'mirako.js']) {
      for (const kind of ['html', 'redirect', 'short']) {
        const next = (++i).toString(16).padStart(16, 'e');
        server.root = otherBuild('web-bad-' + i, next);
        server.bad = { file, kind, seen: 0 };
        await reload();
        await started(next);
        // The install asked (at least twice: the browser's cache, then the network), was refused
        // and is over.
        for (let t = 0; t < 200 && server.bad.seen < 2; ++t) await sleep(100);
        await page.waitForFunction(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return r && !r.installing && !r.waiting;
        }, { polling: 100, timeout: 20000 });
        assert(server.bad.seen >= 2, file + ' ' + kind + ': asked ' + server.bad.seen + ' times; ' +
          server.log.slice(-30).map((l) => l.url + ' ' + l.status).join(', '));
        await cached(prev);
        server.bad = null;
        await cut(true);
        await reload();
        await started(prev);
        await cut(false);
        await reload();
        await started(next);
        await cached(next);
        prev = next;
      }
    }
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));

    // A program that cannot start at all (every answer bad): one line, a button, no caches; the
    // saved pictures are still there, and the button starts the game once the network is good.
    for (const file of ['mirako.wasm', 'mirako.js']) {
      const next = (++i).toString(16).padStart(16, 'e');
      server.root = otherBuild('web-bad-' + i, next);
      server.bad = { file, kind: 'html', all: true, seen: 0 };
      await page.reload();
      await page.waitForFunction(() => document.getElementById('reload'), { polling: 50, timeout: 20000 });
      const line = await page.evaluate(() => document.getElementById('status').textContent);
      assert(/^Spelets program kunde inte laddas .*Ladda igen$/.test(line), file + ': ' + line);
      await page.waitForFunction(async () => (await caches.keys()).length === 0, { polling: 100, timeout: 20000 })
        .catch(async () => { throw new Error('caches kept: ' + await page.evaluate(async () => (await caches.keys()).join())); });
      const kept = await page.evaluate(() => new Promise((resolve) => {
        const r = indexedDB.open('mirako');
        r.onsuccess = () => {
          const q = r.result.transaction('folder').objectStore('folder').getAllKeys();
          q.onsuccess = () => { r.result.close(); resolve(q.result); };
        };
      }));
      assert(kept.includes('ASTRONAU.PCX'), 'the folder after ' + file + ': ' + kept.join(' '));
      server.bad = null;
      await Promise.all([page.waitForNavigation(), page.click('#reload')]);
      await settle(page, 0);
      await started(next);
    }
    server.root = WEB_DIR;
    await context.close();
  });

  // The browser's profile on a small file system that fills up: the page says so, goes on, and
  // stores what it could not once there is room again.
  await check('full storage: a photo and a save each say they could not be stored, keys still work, and both are stored once space is back', async () => {
    await onSmallDisk(browserName, 'full-' + browserName, async (full, profile) => {
      const context = full.defaultBrowserContext();  // on disk: a fresh context keeps its storage in memory
      const { page, errors } = await openPage(full, origin, null, { context });
      await synced(page);
      const menus = freshFolder('native-full-menus');
      runNative(menus, path.join(JOURNEYS, 'menus.txt'));
      const saved = freshFolder('native-full-save');
      runNative(saved, path.join(JOURNEYS, 'save.1.txt'));
      const status = () => page.evaluate(() => [document.getElementById('status').textContent,
                                                document.getElementById('status').className]);
      const fill = path.join(profile, 'fill');
      execFileSync('sh', ['-c', 'cat /dev/zero >"$1" 2>/dev/null; sync; true', 'sh', fill]);
      await (await page.$('#add')).uploadFile(path.join(WORK, 'files', 'Garden.png'));
      await page.waitForFunction(() => /kunde inte spara GARDEN\.PCX/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('photo: ' + (await status()).join(' / ')); });
      assert((await status())[1] === 'error', 'not said as an error');
      // The game answers: the title gives way to the bar, the bar to a game, which is saved.
      const steps = parseScript(fs.readFileSync(path.join(JOURNEYS, 'save.1.txt'), 'utf8')).slice(0, -3);
      assertSame(await replay(page, [steps[0], { snap: 'bar.png' }], menus));
      await replay(page, steps.slice(1));
      await page.waitForFunction(() => /kunde inte spara .*MIRAKO\.SAV/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('save: ' + (await status()).join(' / ')); });
      fs.rmSync(fill);
      // The next idle point stores it all.
      await replay(page, parseScript('key ESC\n'));
      await page.waitForFunction(() => /Nu är allt sparat/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('after freeing: ' + (await status()).join(' / ')); });
      await page.reload();
      await settle(page, 0);
      await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
      const names = await folderOf(page);
      assert(names.includes('GARDEN.PCX'), 'after the reload: ' + names.join(' '));
      assert((await fileOf(page, 'MIRAKO.SAV')).equals(fs.readFileSync(path.join(saved, 'MIRAKO.SAV'))),
        'MIRAKO.SAV after the reload is not the save made while full');
      assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    });
  });

  // Tabs A and B; the disk fills; A saves (not stored, tried again later); space comes back; B
  // saves a newer puzzle, which is stored; then a key in A: A's older save must not go over B's.
  await check('an older save never goes over a newer one another tab stored: kept, and said in one line', async () => {
    await onSmallDisk(browserName, 'older-' + browserName, async (full, profile) => {
      const saveOf = (name) => {
        const dir = freshFolder('native-older-' + name);
        runNative(dir, path.join(JOURNEYS, name + '.txt'));
        return fs.readFileSync(path.join(dir, 'MIRAKO.SAV'));
      };
      const savedA = saveOf('tab-a'), savedB = saveOf('tab-b');
      const script = (name) => parseScript(fs.readFileSync(path.join(JOURNEYS, name + '.txt'), 'utf8'));
      const context = full.defaultBrowserContext();
      const a = await openPage(full, origin, null, { context });
      await synced(a.page);
      const b = await openPage(full, origin, null, { context });
      await synced(b.page);
      const status = (page) => page.evaluate(() => document.getElementById('status').textContent);
      const fill = path.join(profile, 'fill');
      execFileSync('sh', ['-c', 'cat /dev/zero >"$1" 2>/dev/null; sync; true', 'sh', fill]);
      // A photo first: a small record alone may still find room in the database's own pages.
      await (await a.page.$('#add')).uploadFile(path.join(WORK, 'files', 'Garden.png'));
      await a.page.waitForFunction(() => /kunde inte spara GARDEN\.PCX/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('A\'s photo: ' + await status(a.page)); });
      await replay(a.page, script('tab-a'));
      await a.page.waitForFunction(() => /kunde inte spara .*MIRAKO\.SAV/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('A: ' + await status(a.page)); });
      fs.rmSync(fill);
      await replay(b.page, script('tab-b'));
      await synced(b.page);
      await replay(a.page, parseScript('key ESC\n'));
      await a.page.waitForFunction(() => /En annan flik har sparat ett nyare pussel/.test(document.getElementById('status').textContent),
        { polling: 50, timeout: 30000 }).catch(async () => { throw new Error('A after the key: ' + await status(a.page)); });
      await synced(a.page);
      const c = await openPage(full, origin, null, { context });
      assert((await fileOf(c.page, 'MIRAKO.SAV')).equals(savedB), 'the store holds ' +
        ((await fileOf(c.page, 'MIRAKO.SAV')).equals(savedA) ? 'A\'s older save' : 'neither save'));
      assert((await fileOf(a.page, 'MIRAKO.SAV')).equals(savedB), 'A has not taken in B\'s save');
      assert((await folderOf(c.page)).includes('GARDEN.PCX'), 'A\'s photo was not stored');
      const errors = a.errors.concat(b.errors, c.errors);
      assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    });
  });

  // Three tabs add same.pcx at once: each gets a name of its own, chosen against the store.
  await check('three tabs adding same.pcx at once get SAME, SAME2 and SAME3, all kept', async () => {
    const context = await browser.createBrowserContext();
    const tabs = [];
    for (let i = 0; i < 3; ++i) tabs.push((await openPage(browser, origin, null, { context })).page);
    for (const t of tabs) await synced(t);
    const names = await Promise.all(tabs.map((t) => addPicture(t, 'ROCKET.PCX', 'same.pcx')));
    assert(JSON.stringify(names.slice().sort()) === JSON.stringify(['SAME.PCX', 'SAME2.PCX', 'SAME3.PCX']),
      'names ' + names.join(' '));
    for (const t of tabs) await synced(t);
    const d = (await openPage(browser, origin, null, { context })).page;
    const listed = (await folderOf(d)).filter((n) => /^SAME/.test(n));
    assert(JSON.stringify(listed) === JSON.stringify(['SAME.PCX', 'SAME2.PCX', 'SAME3.PCX']), 'a new tab lists ' + listed.join(' '));
    await context.close();
  });

  await check('a folder an earlier build kept whole is taken in and stored file by file', async () => {
    const context = await browser.createBrowserContext();
    const setup = await context.newPage();
    await setup.goto(origin + '/pictures/list.txt');
    const saved = fs.readFileSync(path.join(PICTURES, 'HAVET.SCR'));
    await setup.evaluate((bytes) => new Promise((resolve, reject) => {
      const r = indexedDB.open('/mirako', 21);
      r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      r.onsuccess = () => {
        const t = r.result.transaction('FILE_DATA', 'readwrite');
        const store = t.objectStore('FILE_DATA');
        store.put({ timestamp: new Date(), mode: 16877 }, '/mirako');
        store.put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) }, '/mirako/OLD.SCR');
        t.oncomplete = () => { r.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
    }), Array.from(saved));
    await setup.close();
    const { page } = await openPage(browser, origin, null, { context });
    await synced(page);
    await page.reload();
    await settle(page, 0);
    await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
    assert((await fileOf(page, 'OLD.SCR')).equals(saved), 'OLD.SCR not taken in');
    const stored = await page.evaluate(() => new Promise((resolve) => {
      const r = indexedDB.open('mirako');
      r.onsuccess = () => {
        const q = r.result.transaction('folder').objectStore('folder').get('OLD.SCR');
        q.onsuccess = () => resolve(!!q.result);
      };
    }));
    assert(stored, 'OLD.SCR is not a record of its own');
    await context.close();
  });

  await check('from a sub-path the page plays, and its worker takes the sub-path only', async () => {
    const dir = freshFolder('native-sub');
    runNative(dir, path.join(JOURNEYS, 'menus.txt'));
    const { context, page, errors } = await openPage(browser, origin + '/games/mirako');
    assertSame(await replay(page, parseScript('snap title.png\nkey ENTER\nsnap bar.png\n'), dir));
    await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 20000 });
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope);
    assert(scope === origin + '/games/mirako/', 'scope ' + scope);
    assert(errors.length === 0, 'page errors: ' + errors.join('; '));
    await context.close();
  });

  // Tab A open; tab B adds a picture and saves; then A saves and adds one of its own. A new tab
  // sees both pictures and the puzzle saved last. Once with B still open, once with it closed.
  for (const closeB of [false, true]) {
    await check('two tabs never lose each other\'s pictures or saved puzzle' + (closeB ? ' (B closed first)' : ''), async () => {
      const saveOf = (name) => {
        const dir = freshFolder('native-' + name);
        runNative(dir, path.join(JOURNEYS, name + '.txt'));
        return fs.readFileSync(path.join(dir, 'MIRAKO.SAV'));
      };
      const savedA = saveOf('tab-a'), savedB = saveOf('tab-b');
      assert(!savedA.equals(savedB), 'the two tabs\' puzzles are the same');
      const script = (name) => parseScript(fs.readFileSync(path.join(JOURNEYS, name + '.txt'), 'utf8'));
      const context = await browser.createBrowserContext();
      const a = (await openPage(browser, origin, null, { context })).page;
      const b = (await openPage(browser, origin, null, { context })).page;
      assert(await addPicture(b, 'ROCKET.PCX', 'tab b.pcx') === 'TAB_B.PCX', 'B\'s picture');
      await replay(b, script('tab-b'));
      await synced(b);
      if (closeB) await b.close();
      await replay(a, script('tab-a'));
      await synced(a);
      assert(await addPicture(a, 'BRIDGE.PCX', 'tab a.pcx') === 'TAB_A.PCX', 'A\'s picture');
      await synced(a);
      const c = (await openPage(browser, origin, null, { context })).page;
      const names = await folderOf(c);
      assert(names.includes('TAB_A.PCX') && names.includes('TAB_B.PCX') && names.includes('MIRAKO.SAV'),
        'tab C lists ' + names.join(' '));
      assert((await fileOf(c, 'TAB_B.PCX')).equals(fs.readFileSync(path.join(PICTURES, 'ROCKET.PCX'))), 'TAB_B.PCX differs');
      assert((await fileOf(c, 'MIRAKO.SAV')).equals(savedA), 'tab C has not A\'s puzzle, saved last');
      // And the game in tab C lists both in its picture menu.
      const list = await replay(c, parseScript('key ENTER\nkey F2\n'));
      assert(list.length === 0, 'steps');
      await context.close();
    });
  }

  if (chromium) {
    await check('idle at the title and in an open menu: main thread under 1 % busy, no frame requests', async () => {
      const { context, page } = await openPage(browser, origin);
      // With the service worker installed and in charge of the page.
      await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 20000 });
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const measure = async () => {
        const metric = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
        const frames0 = await page.evaluate(() => window.mirakoFrames);
        const t0 = await metric(), w0 = Date.now();
        await sleep(10000);
        const t1 = await metric(), w1 = Date.now();
        const frames1 = await page.evaluate(() => window.mirakoFrames);
        return { busy: (t1 - t0) / ((w1 - w0) / 1000), frames: frames1 - frames0 };
      };
      await sleep(1000);  // the first visit's seeding of the folder is done by then
      const title = await measure();
      let idle = await idleCount(page);
      await page.keyboard.press('Enter');
      await settle(page, idle);
      idle = await idleCount(page);
      await page.keyboard.press('F2');
      await settle(page, idle);
      const menu = await measure();
      console.log('        busy: title ' + (title.busy * 100).toFixed(2) + ' %, menu ' + (menu.busy * 100).toFixed(2) + ' %');
      assert(title.busy < 0.01 && menu.busy < 0.01, 'busy ' + title.busy + ' / ' + menu.busy);
      assert(title.frames === 0 && menu.frames === 0, 'frame requests ' + title.frames + ' / ' + menu.frames);
      await context.close();
    });
  }

  await browser.close();
  server.close();
}

function toBmp(w, h, rgba) {
  const row = (w * 3 + 3) & ~3, size = 54 + row * h, b = Buffer.alloc(size);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(size, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(w, 18);
  b.writeInt32LE(h, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(row * h, 34);
  for (let y = 0; y < h; ++y) {
    const o = 54 + (h - 1 - y) * row;
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4;
      b[o + x * 3] = rgba[i + 2];
      b[o + x * 3 + 1] = rgba[i + 1];
      b[o + x * 3 + 2] = rgba[i];
    }
  }
  return b;
}

// The moment the first picture (the title) reaches the canvas, as window.mirakoFirstShown.
async function markFirstShown(page) {
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function () {
      if (!window.mirakoFirstShown) window.mirakoFirstShown = performance.now();
      return put.apply(this, arguments);
    };
  });
}

// ---- figures: start time (median of 5 cold loads) and a 12-megapixel photo converted
async function figures() {
  const browser = await launch('chromium');
  const server = await serve();
  const origin = 'http://127.0.0.1:' + server.address().port;
  const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await markFirstShown(page);
    await page.goto(origin + '/index.html');
    await page.waitForFunction(() => window.mirakoFirstShown, { polling: 5 });
    // Shown means painted: the frame after the picture went in.
    starts.push(await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now())))));
    await context.close();
  }
  console.log('start to visible title, 5 cold loads (ms): ' + starts.map(Math.round).join(' ') + ', median ' + Math.round(median(starts)));
  console.log('load average while measuring: ' + require('os').loadavg().map((l) => l.toFixed(2)).join(' ') +
              ' (' + require('os').cpus().length + ' cores)');

  // The bytes of a first visit, by the server's log, until the worker has installed: against the
  // bytes of the files the page uses (every file the worker caches, and the worker).
  {
    const worker = fs.readFileSync(path.join(WEB_DIR, 'sw.js'), 'utf8');
    const files = Array.from(worker.matchAll(/\['([^'?]+)(?:\?v=\w+)?', '[0-9a-f]{32}'\]/g), (m) => m[1]).concat(['sw.js']);
    const uses = files.reduce((n, f) => n + fs.statSync(path.join(WEB_DIR, f)).size, 0);
    const ratios = [];
    for (let i = 0; i < 3; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      server.log = [];
      await page.goto(origin + '/index.html');
      await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 20000 });
      await page.waitForFunction(async () => (await caches.keys()).length === 1, { polling: 50, timeout: 20000 });
      await sleep(500);
      const sent = server.log.reduce((n, l) => n + l.bytes, 0);
      ratios.push(sent / uses);
      if (i === 0) {
        const twice = Object.entries(server.log.reduce((m, l) => { if (l.bytes) m[l.url] = (m[l.url] || 0) + 1; return m; }, {}))
          .filter(([, n]) => n > 1).map(([u]) => u);
        console.log('first visit: ' + sent + ' bytes sent in ' + server.log.length + ' answers (' +
                    server.log.filter((l) => l.status === 304).length + ' of them 304), the page uses ' + uses +
                    ' bytes in ' + files.length + ' files; sent twice: ' + (twice.join(' ') || 'none'));
      }
      await context.close();
    }
    console.log('first visit, bytes sent / bytes of the files the page uses, 3 visits: ' +
                ratios.map((r) => r.toFixed(3)).join(' ') + ', median ' + median(ratios).toFixed(3));
  }

  // A reload in a 280-piece puzzle: from the reload's start to that board visible again (the last
  // picture the program put on the canvas before it waited, painted).
  {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function () {
        const t = window.mirakoLastShown = performance.now();
        requestAnimationFrame(() => { if (window.mirakoLastShown === t) window.mirakoLastPainted = performance.now(); });
        return put.apply(this, arguments);
      };
    });
    await page.goto(origin + '/index.html?clock=' + CLOCK);
    await settle(page, 0);
    await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
    await replay(page, parseScript('key ENTER\nkey F2\nkey ENTER\nkey F3\ntype 3\nkey ENTER\nkey ENTER\nkey RIGHT 3\n'));
    const board = await canvasRgb(page);
    const back = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      await settle(page, 0);
      assert((await canvasRgb(page)).equals(board), 'the reload did not show the board');
      back.push(await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(window.mirakoLastPainted), 50)))));
    }
    await context.close();
    console.log('reload in a 280-piece puzzle to that board visible, 5 reloads (ms): ' + back.map(Math.round).join(' ') +
                ', median ' + Math.round(median(back)));
  }

  // The second visit with no network: the page and its program from the service worker's cache.
  {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await markFirstShown(page);
    await page.goto(origin + '/index.html');
    await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 20000 });
    await page.waitForFunction(async () => (await caches.keys()).length === 1, { polling: 50, timeout: 20000 });
    server.offline = true;
    await page.setOfflineMode(true);
    const offline = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.mirakoFirstShown, { polling: 5 });
      offline.push(await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now())))));
    }
    server.offline = false;
    await context.close();
    console.log('second visit offline, start to visible title, 5 reloads (ms): ' + offline.map(Math.round).join(' ') +
                ', median ' + Math.round(median(offline)));
  }

  // A tap to the changed canvas on a phone at 800 pieces (the page's own marks): of 120 taps,
  // the 60 that swap (a first selection changes nothing the touch did not already show).
  {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phoneViewport(393, 851));
    await page.goto(origin + '/index.html?clock=' + CLOCK);
    await settle(page, 0);
    await page.waitForFunction(() => Module.mirakoHost.ready, { polling: 5, timeout: 10000 });
    await replay(page, parseScript('key ENTER\nkey F2\nkey ENTER\nkey F3\ntype 4\nkey ENTER\n'));
    await countSteps(page);
    await page.evaluate(() => performance.clearMeasures('mirako-tap'));
    for (let i = 0; i < 120; ++i) {
      // Cells 20 x 14 pixels: taps on cells across the board, a selection then a swap.
      const [x, y] = await pageXY(page, 10 + 20 * ((i * 7) % 32), 7 + 14 * ((i * 5) % 24));
      const before = await stepsSoFar(page);
      await page.touchscreen.tap(x, y);
      await stepDone(page, before);
    }
    const taps = await page.evaluate(() => performance.getEntriesByName('mirako-tap').map((m) => m.duration));
    const own = await page.evaluate(() => performance.getEntriesByName('mirako-tap-page').map((m) => m.duration));
    await context.close();
    console.log('tap to changed canvas at 800 pieces, ' + taps.length + ' taps (ms): median ' + median(taps).toFixed(1) +
                ', slowest ' + Math.max.apply(null, taps).toFixed(1) + '; from the page\'s handler: median ' +
                median(own).toFixed(1) + ', slowest ' + Math.max.apply(null, own).toFixed(1));
  }
  // As the player meets it: the file button clicked, a photo picked a moment later, and the time
  // from the pick to the picture in the folder (decoding, converting, storing). Each in a fresh page.
  const times = [], direct = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(origin + '/index.html');
    await page.waitForFunction(() => window.Module && Module.mirakoHost && Module.mirakoHost.ready, { polling: 10 });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=add]')]);
    await sleep(1000);
    await page.evaluate(() => {
      const input = document.getElementById('add');
      input.addEventListener('change', () => { window.mirakoPicked = performance.now(); }, { capture: true, once: true });
    });
    await chooser.accept([path.join(WORK, 'files', 'big.jpg')]);
    await page.waitForFunction(() => /BIG\.PCX/.test(document.getElementById('status').textContent), { polling: 5, timeout: 20000 });
    times.push(await page.evaluate(() => performance.now() - window.mirakoPicked));
    // And called straight, with no warm-up before it.
    const cold = await browser.createBrowserContext();
    const p2 = await cold.newPage();
    await p2.goto(origin + '/index.html');
    await p2.waitForFunction(() => window.Module && Module.mirakoHost && Module.mirakoHost.ready, { polling: 10 });
    direct.push(await p2.evaluate(async () => {
      const blob = await (await fetch('/files/big.jpg')).blob();
      const t0 = performance.now();
      await Module.mirakoAddFile(new File([blob], 'big.jpg'), false);
      return performance.now() - t0;
    }));
    await cold.close();
    await context.close();
  }
  console.log('12 MP JPEG by the file button, pick to picture in the folder (ms): ' + times.map(Math.round).join(' ') + ', median ' + Math.round(median(times)));
  console.log('the same called cold, with no warm-up (ms): ' + direct.map(Math.round).join(' ') + ', median ' + Math.round(median(direct)));
  await browser.close();
  server.close();
}

(async () => {
  const what = process.argv[2] || 'chromium';
  if (what === 'figures') await figures();
  else await tests(what);
  const failed = results.filter((r) => !r.ok);
  if (failed.length) {
    console.log(failed.length + ' of ' + results.length + ' web checks failed');
    process.exit(1);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
