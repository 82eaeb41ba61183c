// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The page around the canvas: the Module the program starts with, the key strip, the worker and
// the pictures added. A file of its own, loaded before mirako.js, so the page needs no inline
// script under a strict Content-Security-Policy.
'use strict';
var canvas = document.getElementById('screen');
var statusLine = document.getElementById('status');
function say(text, error) {
  statusLine.textContent = text;
  statusLine.className = error ? 'error' : '';
}
var params = new URLSearchParams(location.search);
// The program's code is fetched and compiled while mirako.js itself still loads.
// The build's files are named by the build, so a page never runs another build's program.
var build = '@MIRAKO_BUILD@';
var code = fetch('mirako.wasm?v=' + build, { credentials: 'same-origin' });
var compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(code) : Promise.reject())
  .catch(function () {
    return fetch('mirako.wasm?v=' + build, { credentials: 'same-origin' }).then(function (r) { return r.arrayBuffer(); })
      .then(function (b) { return WebAssembly.compile(b); });
  });
compiled.catch(function (e) { cannotStart(e); });
var Module = {
  canvas: canvas,
  instantiateWasm: function (imports, receive) {
    compiled.then(function (m) {
      return WebAssembly.instantiate(m, imports).then(function (instance) { receive(instance, m); });
    }).catch(cannotStart);
    return {};
  },
  mirakoSay: say,
  mirakoNote: function (t) { document.getElementById('note').textContent = t; },
  preRun: [function () {
    var host = Module.mirakoHost;
    // ?clock=HH:MM:SS: a clock that starts there and moves only with the program's delays, so
    // a game is the same every time (the tests).
    var m = /^(\d\d):(\d\d):(\d\d)$/.exec(params.get('clock') || '');
    if (m) host.fixedClockMs = ((+m[1] * 60 + +m[2]) * 60 + +m[3]) * 1000;
    host.listen(canvas);
    host.onShown = registerWorker;
    host.onSolved = function (on) { document.getElementById('solved').hidden = !on; };
    host.onText = function (all) { document.getElementById('text').textContent = all; };
    host.onEnded = function () {
      canvas.hidden = true;
      document.getElementById('closing').style.display = 'block';
      document.getElementById('again').focus();
    };
    canvas.focus();
  }],
  print: function (t) { console.log(t); },
  printErr: function (t) { console.warn(t); },
};
document.getElementById('again').addEventListener('click', function () { location.reload(); });

// The key strip: each button gives the real key's record. It never takes the focus from the
// canvas, so a keyboard goes on working beside it.
var strip = document.getElementById('strip');
strip.addEventListener('mousedown', function (e) { e.preventDefault(); });
strip.addEventListener('click', function (e) {
  var b = e.target.closest('button');
  if (!b || !Module.mirakoHost) return;
  Module.mirakoHost.pressKey(b.getAttribute('data-key'));
  if (!canvas.hidden) canvas.focus();
});
var keysToggle = document.getElementById('keystoggle');
keysToggle.addEventListener('click', function () {
  document.body.classList.toggle('keys');
  canvas.focus();
});

// A program that cannot start (a wrong or cut-short mirako.js or mirako.wasm, from a bad network
// or a bad cache): one line and a button to load again. The worker's caches go, so the next load
// comes from the network; the game's folder (saves and pictures) is never touched.
var failed = false;
function cannotStart(why) {
  if (failed) return;
  failed = true;
  if (typeof console !== 'undefined') console.warn('mirako: the program did not start: ' + (why && why.message || why));
  say('Spelets program kunde inte laddas (nätet gav ett felaktigt svar); sparade pussel och bilder finns kvar.', true);
  var again = document.createElement('button');
  again.id = 'reload';
  again.type = 'button';
  again.textContent = 'Ladda igen';
  again.addEventListener('click', function () { location.reload(); });
  statusLine.appendChild(document.createTextNode(' '));
  statusLine.appendChild(again);
  if (window.caches) {
    caches.keys().then(function (keys) {
      return Promise.all(keys.filter(function (k) { return k.indexOf('mirako-') === 0; })
        .map(function (k) { return caches.delete(k); }));
    }).catch(function () {});
  }
}
// mirako.js runs before the load event: without its host the program never came.
window.addEventListener('load', function () { if (!Module.mirakoHost) cannotStart('mirako.js did not run'); });

// Offline and installable: the worker, which fetches every file of the page, is registered
// only once the title is on the canvas and the browser is idle, so the first visit is not slowed.
// Each visit asks for the newest worker: an install that failed (a bad network) is tried again.
function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  var later = window.requestIdleCallback || function (f) { setTimeout(f, 200); };
  later(function () {
    navigator.serviceWorker.register('sw.js').then(function (r) { return r.update(); }).catch(function () {});
  }, { timeout: 3000 });
}

// Pictures by the file button or dropped on the page, one after another.
var pending = Promise.resolve();
function add(files) {
  Array.from(files).forEach(function (file) {
    pending = pending.then(function () {
      var slow = setTimeout(function () { say('Omvandlar ' + file.name + ' …'); }, 100);
      var scr = document.getElementById('format').value === 'scr';
      return new Promise(function (r) { setTimeout(r, 0); }).then(function () {
        return Module.mirakoAddFile(file, scr);
      }).then(function (name) {
        clearTimeout(slow);
        say(file.name + ' finns nu som ' + name + ' i bildvalet (F2).');
      }, function (e) {
        clearTimeout(slow);
        say(file.name + ': ' + e.message, true);
      });
    });
  });
  return pending;
}
var input = document.getElementById('add');
var warm = function () { if (Module.mirakoWarmConverter) Module.mirakoWarmConverter(); };
document.querySelector('label[for=add]').addEventListener('pointerenter', warm);
input.addEventListener('click', warm);
document.addEventListener('dragenter', warm);
input.addEventListener('change', function () {
  var files = Array.from(input.files);
  input.value = '';
  canvas.focus();  // the game goes on taking keys while pictures are added
  add(files);
});
document.addEventListener('dragover', function (e) {
  e.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
document.addEventListener('drop', function (e) {
  e.preventDefault();
  document.body.classList.remove('dropping');
  if (e.dataTransfer && e.dataTransfer.files.length) add(e.dataTransfer.files).then(function () { canvas.focus(); });
});
