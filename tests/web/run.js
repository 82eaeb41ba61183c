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

const Phones = [[360, 640], [393, 851], [1024, 768]];
const phoneViewport = (w, h) => ({ width: w, height: h, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                                   isLandscape: w > h });

// Where the page's parts lie and whether the page scrolls.
const layoutOf = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const d = document.documentElement;
  return {
    vw: innerWidth, vh: innerHeight, scrollW: d.scrollWidth, scrollH: d.scrollHeight,
    canvas: box(document.getElementById('screen')), stage: box(document.getElementById('stage')),
    strip: box(document.getElementById('strip')), add: box(document.getElementById('addbutton')),
    bar: box(document.getElementById('bar')),
    keys: Array.from(document.querySelectorAll('#strip button')).map(box),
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
      // A finger that slides moves the pointer and presses nothing.
      const buttons = await page.evaluate(() => window.mirakoButtons);
      const [sx, sy] = await pageXY(page, 100, 100);
      await page.touchscreen.touchStart(sx, sy);
      await page.touchscreen.touchMove(sx + 40, sy + 30);
      await page.touchscreen.touchMove(sx + 80, sy + 60);
      await page.touchscreen.touchEnd();
      await sleep(600);
      assert(await page.evaluate(() => window.mirakoButtons) === buttons, 'a slide pressed a button');
      const moved = await page.evaluate(() => window.mirakoLastMove);
      assert(moved[0] > 110 && moved[1] > 110, 'the pointer did not follow the finger: ' + moved);
      await synced(page);
      assert((await fileOf(page, 'MIRAKO.SAV')).equals(fs.readFileSync(path.join(dir, 'MIRAKO.SAV'))),
        'MIRAKO.SAV differs from the native one');
      assert(await page.evaluate(() => window.mirakoMouse) === 0, 'mouse events reached the canvas');
      assert(errors.length === 0, 'page errors: ' + errors.join('; '));
      await context.close();
    });

  }

  // In Firefox the same sizes without touch, the strip shown by its button as a desktop player would.
  await check('phone and tablet layouts: canvas at 4:3 as large as fits, strip and picture button shown, no scroll bar', async () => {
    const viewport = (w, h) => (chromium ? phoneViewport(w, h) : { width: w, height: h });
    const { context, page } = await openPage(browser, origin, null, { viewport: viewport(360, 640) });
    if (!chromium) await page.click('#keystoggle');
    const bad = [];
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
        // Solved, a long error and the note on keeping storage (which comes whenever the browser
        // answers): said under the canvas, each alone and all at once, and nothing moves.
        const tell = (which, on) => page.evaluate((w, o) => {
          if (w.includes('solved')) Module.mirakoHost.solved(o ? 1 : 0);
          if (w.includes('error')) Module.mirakoSay(o ? 'holiday photo from the summer.jpg: the file is cut short or damaged' : '', o);
          if (w.includes('note')) Module.mirakoNote(o ? 'Webbläsaren kan rensa sparade pussel och bilder när utrymmet tar slut.' : '');
        }, which, on);
        for (const said of [['solved'], ['error'], ['note'], ['solved', 'error', 'note']]) {
          await tell(said, true);
          const s = await layoutOf(page);
          await tell(said, false);
          if (JSON.stringify([s.canvas, s.strip, s.bar]) !== JSON.stringify([l.canvas, l.strip, l.bar]) ||
              s.scrollH > s.vh) bad.push(where + said.join(' + ') + ' moves the page');
        }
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
