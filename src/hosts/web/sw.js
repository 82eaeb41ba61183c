// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The page's service worker: one build's files in one cache, named by a hash of their contents.
// A new build installs a new cache whole and deletes the old ones; the page itself comes from
// the network while there is one (so a new build is seen at once) and from the cache when not,
// and it names its program's files by its build, so one page never runs two builds' files.
'use strict';
var CACHE = 'mirako-@MIRAKO_BUILD@';
// Each file with the first 128 bits of its bytes' SHA-256, written by the build; the page's folder ('./') is
// index.html again, fetched once.
var FILES = [@MIRAKO_FILES@];
var NETWORK_MS = 4000;  // a network that does not answer by then counts as none

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

// A file's response, kept only when it is this build's file: a 200 of this origin, not
// redirected, whose bytes have the build's hash. A hotel's login page, a redirect to one or a
// body cut short is refused, and so is the whole install: it is tried again at a later visit.
// The browser's HTTP cache answers first (the page has just fetched these files); only a copy
// that fails the check there is fetched again from the network.
function verified(url, hash) {
  var attempt = function (mode) {
    return fetch(new Request(url, { cache: mode, mode: 'same-origin', credentials: 'same-origin', redirect: 'manual' }))
      .then(function (r) {
        if (r.status !== 200 || r.type !== 'basic' || r.redirected ||
            new URL(r.url).origin !== self.location.origin) {
          throw new Error(url + ': answered ' + r.status + ' ' + r.type);
        }
        return r.arrayBuffer().then(function (bytes) {
          return crypto.subtle.digest('SHA-256', bytes).then(function (h) {
            if (hex(h).slice(0, 32) !== hash) throw new Error(url + ': not the build\'s bytes');
            return new Response(bytes, { status: 200, statusText: r.statusText, headers: r.headers });
          });
        });
      });
  };
  return attempt('default').catch(function () { return attempt('reload'); });
}

self.addEventListener('install', function (e) {
  e.waitUntil(caches.delete(CACHE).then(function () {
    return Promise.all(FILES.map(function (f) { return verified(f[0], f[1]); })).then(function (answers) {
      return caches.open(CACHE).then(function (c) {
        return Promise.all(FILES.map(function (f, i) {
          return f[0] === 'index.html' ? Promise.all([c.put('./', answers[i].clone()), c.put(f[0], answers[i])])
                                       : c.put(f[0], answers[i]);
        }));
      });
    }).catch(function (err) {
      // Nothing of a failed install stays behind.
      return caches.delete(CACHE).then(function () { throw err; });
    });
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('mirako-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// Looked up without opening the cache, which would make it again after the page dropped it.
function fromCache(request) {
  return caches.match(request, { cacheName: CACHE });
}

self.addEventListener('fetch', function (e) {
  var request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    e.respondWith(new Promise(function (resolve) {
      var done = false;
      var cached = function () {
        if (done) return;
        done = true;
        resolve(fromCache('index.html').then(function (r) { return r || Response.error(); }));
      };
      var timer = setTimeout(cached, NETWORK_MS);
      fetch(request).then(function (r) {
        if (done) return;
        done = true;
        clearTimeout(timer);
        resolve(r);
      }, cached);
    }));
    return;
  }
  e.respondWith(fromCache(request).then(function (r) { return r || fetch(request); }));
});
