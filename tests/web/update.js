// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Release B unpacked over release A on a real static server (tests/web/check-update.sh): the
// browser visits A, B is unzipped over it with its own dates, the server goes away and comes
// back. Offline the page must run A; online, B at the first reload.
//   node update.js chromium|firefox A.zip B.zip SITE_DIR BUILD_A BUILD_B
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [browserName, zipA, zipB, site, buildA, buildB] = process.argv.slice(2);

// Python's http.server answers If-Modified-Since with 304 from the file's date; the lines are
// the README's advice to hosts. Each answer is logged: path and status.
const SERVER = `
import functools, http.server, sys
class Host(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                      '.css': 'text/css', '.js': 'text/javascript'}
    def end_headers(self):
        p = self.path.split('?')[0]
        if p.endswith(('/', '.html', '/sw.js', '.webmanifest')):
            self.send_header('Cache-Control', 'no-cache')
        elif p.endswith(('/page.js', '/page.css', '/mirako.js', '/mirako.wasm')):
            self.send_header('Cache-Control', 'max-age=31536000, immutable')
        else:
            self.send_header('Cache-Control', 'max-age=86400')
        self.send_header('Content-Security-Policy', "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
                         "style-src 'self'; img-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; "
                         "manifest-src 'self'")
        super().end_headers()
    def log_request(self, code='-', size='-'):
        print(self.path, int(code), flush=True)
server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])),
                                         functools.partial(Host, directory=sys.argv[1]))
print('port', server.server_address[1], flush=True)
server.serve_forever()
`;

let log = [];
function startServer(port) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', ['-c', SERVER, site, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
    let buffer = '';
    child.stdout.on('data', (d) => {
      buffer += d;
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        const m = /^port (\d+)$/.exec(line);
        if (m) resolve({ child, port: Number(m[1]) });
        else log.push(line);
      }
    });
    child.on('exit', (code) => reject(new Error('the server ended: ' + code)));
  });
}
async function stopServer(server) {
  const gone = new Promise((r) => server.child.on('exit', r));
  server.child.kill();
  await gone;
}

function launch(profile) {
  if (browserName === 'chromium') {
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
                              args, userDataDir: profile });
  }
  return puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
                            headless: true, userDataDir: profile });
}

// Which build the page runs: the program its page names, and the one it fetched.
async function running(page) {
  await page.waitForFunction(() => window.Module && Module.mirakoHost && Module.mirakoHost.ready,
                             { polling: 50, timeout: 30000 });
  return page.evaluate(() => {
    const src = document.querySelector('script[src*="mirako.js?v="]').getAttribute('src');
    const wasm = performance.getEntriesByType('resource').map((e) => e.name).filter((n) => /mirako\.wasm\?v=/.test(n));
    return { page: src.split('?v=')[1], wasm: wasm.map((n) => n.split('?v=')[1]) };
  });
}
function assertBuild(seen, build, when) {
  if (seen.page !== build || seen.wasm.some((w) => w !== build)) {
    throw new Error(when + ': the page runs ' + JSON.stringify(seen) + ', not ' + build);
  }
}
const answers = (file) => log.filter((l) => l.split(' ')[0].split('?')[0].endsWith(file)).map((l) => l.split(' ')[1]);

(async () => {
  const parent = path.dirname(site);
  execFileSync('unzip', ['-q', '-o', zipA, '-d', parent]);
  let server = await startServer(0);
  const origin = 'http://127.0.0.1:' + server.port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mirako-update-'));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    await page.goto(origin);
    assertBuild(await running(page), buildA, 'release A, first visit');
    await page.waitForFunction(() => navigator.serviceWorker.controller, { polling: 50, timeout: 30000 });
    console.log(browserName + ': release A ' + buildA + ' runs, its service worker in control');

    // B over A, with the zip's own dates; then no network: A, from the service worker's cache.
    execFileSync('unzip', ['-q', '-o', zipB, '-d', parent]);
    await stopServer(server);
    await page.reload();
    assertBuild(await running(page), buildA, 'offline after B was unpacked');
    console.log(browserName + ': offline after B was unpacked, the reload runs A');

    // The network again: the first reload runs B.
    server = await startServer(server.port);
    log = [];
    await page.reload();
    assertBuild(await running(page), buildB, 'online, the first reload');
    console.log(browserName + ': online, the first reload runs release B ' + buildB +
                ' (index.html answered ' + answers('/').concat(answers('index.html')).join(',') +
                '; sw.js ' + (answers('sw.js').join(',') || 'not yet asked') + ')');
  } finally {
    await browser.close();
    await stopServer(server).catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error('check-update: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
