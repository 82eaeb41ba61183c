// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The page's service worker: one build's files in one cache, named by a hash of their contents.
// A new build installs a new cache whole and deletes the old ones; the page itself comes from
// the network while there is one (so a new build is seen at once) and from the cache when not,
// and it names its program's files by its build, so one page never runs two builds' files.
'use strict';
var CACHE = 'mirako-@MIRAKO_BUILD@';
var FILES = ['@MIRAKO_FILES@'];
var NETWORK_MS = 4000;  // a network that does not answer by then counts as none

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return c.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('mirako-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

function fromCache(request) {
  return caches.open(CACHE).then(function (c) { return c.match(request); });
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
