// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// The page's half of the browser backend (run before the program starts). It only queues the
// player's events, draws the pixels it is handed, sounds the oscillator and keeps the game's folder
// in IndexedDB; the program pulls the events and decides everything else.
'use strict';

var MirakoQueueLimit = 1024;  // a flood beyond this is dropped: the BIOS buffer holds 15 keys
var MirakoMaxFileBytes = 64 * 1024 * 1024;
var MirakoMaxPhotoSide = 20000;           // the converter's own limit
var MirakoMaxPhotoPixels = 50 * 1000 * 1000;  // what a tab can decode and hold twice over
var MirakoMaxJpegScans = 32;  // the converter's own limit: each scan is a pass over the whole photo
var MirakoFolder = '/mirako';

// Keys with a DOS code of their own: [character, scan code] by KeyboardEvent.code. The keypad is
// the cursor block whatever NumLock says, as in the window.
var MirakoKeys = {
  Enter: [13, 28], NumpadEnter: [13, 28], Escape: [27, 1], Backspace: [8, 14],
  ArrowUp: [0, 72], ArrowDown: [0, 80], ArrowLeft: [0, 75], ArrowRight: [0, 77],
  Home: [0, 71], End: [0, 79], PageUp: [0, 73], PageDown: [0, 81], Insert: [0, 82], Delete: [0, 83],
  Numpad7: [0, 71], Numpad8: [0, 72], Numpad9: [0, 73], Numpad4: [0, 75], Numpad6: [0, 77],
  Numpad1: [0, 79], Numpad2: [0, 80], Numpad3: [0, 81], Numpad0: [0, 82], NumpadDecimal: [0, 83],
};

function MirakoDosKey(e) {
  if (e.code === 'Tab') return e.shiftKey ? [0, 15] : [9, 15];
  var f = /^F([1-9]|10)$/.exec(e.key);
  if (f) {
    // The BIOS gives shifted, control and alt function keys scan codes of their own.
    var base = e.altKey ? 104 : e.ctrlKey ? 94 : e.shiftKey ? 84 : 59;
    return [0, base + Number(f[1]) - 1];
  }
  return MirakoKeys[e.code] || null;
}

var mirakoHost = {
  queue: [],
  wake: null,
  idle: 0,        // how often the program has waited with nothing queued (tests watch this)
  waiting: false,
  presents: 0,
  syncs: 0,       // folder writes made durable
  dirty: false,
  retry: false,   // the last store failed
  waiters: [],
  syncing: false,
  hz: 0,
  audio: null,
  canvas: null,
  context: null,
  output: '',
  fixedClockMs: -1,
  ready: false,   // the game's folder is in place: input may go to the program
  channel: null,
  turn: null,

  push: function (event) {
    var q = this.queue;
    if (event[0] === 3 && q.length && q[q.length - 1][0] === 3) {
      q[q.length - 1] = event;  // moves coalesce
    } else if (q.length < MirakoQueueLimit) {
      q.push(event);
    }
    if (this.wake) {
      var w = this.wake;
      this.wake = null;
      this.waiting = false;
      w();
    }
  },

  setReady: function () {
    this.ready = true;
    this.folderIsReady();
    if (this.queue.length) this.push([0]);  // wakes a waiting program for what is held
  },

  pull: function (out) {
    if (!this.ready) return 0;
    var e = this.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 6; ++i) HEAP32[(out >> 2) + i] = e[i] | 0;
    return 1;
  },

  wait: function () {
    var self = this;
    if (this.queue.length && this.ready) return Promise.resolve();
    this.idle++;
    this.waiting = true;
    if (this.hz === 0 && this.audio && this.audio.context.state === 'running') {
      this.audio.context.suspend();  // an idle page keeps no audio running
    }
    if (this.dirty || this.retry) this.sync();
    if (this.onIdle) this.onIdle();
    return new Promise(function (resolve) { self.wake = resolve; });
  },

  // One turn of the browser's event loop without the clamping of timers.
  yieldTurn: function () {
    var self = this;
    if (!this.channel) {
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = function () {
        var t = self.turn;
        self.turn = null;
        if (t) t();
      };
    }
    return new Promise(function (resolve) {
      self.turn = resolve;
      self.channel.port2.postMessage(0);
    });
  },

  present: function (ptr) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, ptr, 640 * 350 * 4);
    this.context.putImageData(new ImageData(bytes, 640, 350), 0, 0);
    if (++this.presents === 1 && this.onShown) this.onShown();
    MirakoFingers.presented();
    if (this.tapAt !== undefined) {
      // From the finger's lift to the changed canvas, for the page's performance timeline: from
      // the event's own time, and from when the page had it (the rest is the browser's).
      var now = performance.now();
      if (performance.measure) {
        performance.measure('mirako-tap', { start: this.tapAt[0], end: now });
        performance.measure('mirako-tap-page', { start: this.tapAt[1], end: now });
      }
      this.tapAt = undefined;
    }
  },

  // A key of the page's key strip: the record the real key gives (a KeyboardEvent code).
  pressKey: function (code) {
    var k = MirakoDosKey({ code: code, key: code });
    if (!k) return;
    this.startAudio();
    this.push([1, k[0], k[1]]);
  },

  startAudio: function () {
    if (this.audio) return;
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    var context = new AC();
    var osc = context.createOscillator();
    var gain = context.createGain();
    osc.type = 'square';
    gain.gain.value = 0;
    osc.connect(gain);
    gain.connect(context.destination);
    osc.start();
    this.audio = { context: context, osc: osc, gain: gain };
    if (this.hz === 0) context.suspend();
  },

  tone: function (hz) {
    this.hz = hz;
    var a = this.audio;
    if (!a) return;
    var t = a.context.currentTime;
    if (hz > 0) {
      if (a.context.state !== 'running') a.context.resume();
      a.osc.frequency.setValueAtTime(hz, t);
      a.gain.gain.setValueAtTime(0.06, t);
    } else {
      a.gain.gain.setValueAtTime(0, t);
    }
  },

  // The puzzle is solved, until the next swap, level or picture: said under the canvas and in the
  // tab's title, as the window says it in its title.
  solved: function (on) {
    this.isSolved = !!on;
    document.title = on ? 'MIRAKO \u2013 l\u00f6st!' : 'MIRAKO';
    if (this.onSolved) this.onSolved(this.isSolved);
  },

  showDisplay: function (on) {
    this.canvas.hidden = !on;
    if (on) this.canvas.focus();
  },

  text: function (s) {
    this.output += s;
    if (this.onText) this.onText(this.output);
  },

  ended: function (code) {
    var self = this;
    this.over = true;
    this.keepTab('');  // "Spela igen" starts at the title
    this.sync(function () { if (self.onEnded) self.onEnded(self.output, code); });
  },

  // Stores what changed in the folder since the last store, file by file (see MirakoStore).
  sync: function (done) {
    var self = this;
    if (done) this.waiters.push(done);
    if (this.syncing) {
      this.dirty = true;
      return;
    }
    var mine = this.waiters;
    this.waiters = [];
    this.dirty = false;
    this.retry = false;
    this.syncing = true;
    MirakoStore.write(function (err) {
      self.syncing = false;
      if (err) self.retry = true;  // tried again at the next write or idle point
      else self.syncs++;
      if (self.dirty) self.sync();
      mine.forEach(function (f) { f(err); });
    });
  },

  listen: function (canvas) {
    var self = this;
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    canvas.addEventListener('keydown', function (e) {
      self.startAudio();
      if (e.key === 'F11') {  // the host's key, as in the window
        e.preventDefault();
        if (!e.repeat) {
          if (document.fullscreenElement) document.exitFullscreen();
          else if (canvas.requestFullscreen) canvas.requestFullscreen();
        }
        return;
      }
      var k = MirakoDosKey(e);
      if (k) {
        e.preventDefault();
        self.push([1, k[0], k[1]]);
        return;
      }
      var chars = Array.from(e.key);
      var altGraph = e.getModifierState && e.getModifierState('AltGraph');
      if (chars.length === 1 && (altGraph || !(e.ctrlKey || e.metaKey || e.altKey))) {
        e.preventDefault();
        self.push([2, chars[0].codePointAt(0)]);
      }
    });
    var at = function (e) {
      var r = canvas.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) return null;
      // The page pixel under the pointer; the mouse driver clamps what lies outside.
      var x = Math.floor((e.clientX - r.left) * 640 / r.width);
      var y = Math.floor((e.clientY - r.top) * 350 / r.height);
      return [Math.max(-32768, Math.min(32767, x)), Math.max(-32768, Math.min(32767, y))];
    };
    canvas.addEventListener('mousemove', function (e) {
      var p = at(e);
      if (p) self.push([3, p[0], p[1]]);
    });
    var buttons = function (e) {
      self.startAudio();
      var p = at(e);
      if (p && e.type === 'mousedown') self.push([3, p[0], p[1]]);
      self.push([4, (e.buttons & 1) | (e.buttons & 2)]);
    };
    canvas.addEventListener('mousedown', function (e) { canvas.focus(); e.preventDefault(); buttons(e); });
    window.addEventListener('mouseup', buttons);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // Fingers (finger.js): one aims and picks where it lifts, two zoom and move the view.
    MirakoFingers.listen(this, canvas, at);
    canvas.addEventListener('blur', function () { self.push([5]); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden && (self.dirty || self.retry)) self.sync();
      if (!document.hidden) MirakoStore.refresh();
    });
  },
};
Module.mirakoHost = mirakoHost;

// The tab's own record of the game in play (tab_record.cpp writes and reads it): in the tab's
// session storage, which a reload, a tab the browser dropped and "reopen closed tab" keep and no
// other tab reads. A browser that keeps none simply starts at the title.
var MirakoTabKey = 'mirako-tab';
mirakoHost.tabRecord = function () {
  try {
    return sessionStorage.getItem(MirakoTabKey);
  } catch (e) {
    return null;
  }
};
mirakoHost.keepTab = function (text) {
  try {
    if (text) sessionStorage.setItem(MirakoTabKey, text);
    else sessionStorage.removeItem(MirakoTabKey);
  } catch (e) { /* full or refused: the next change tries again */ }
};
mirakoHost.folderReady = new Promise(function (resolve) { mirakoHost.folderIsReady = resolve; });

// The game's folder is a memory file system the program reads and writes; IndexedDB keeps it,
// one record per file. Every tab of the page shares that store, so a tab only ever writes the
// files it changed itself (never a whole copy of its folder, which would delete what another tab
// added) and tells the other tabs which files it wrote, and they take those in.
var MirakoStore = {
  db: null,
  opening: null,
  known: {},        // name: { node, writes, ver } as this tab last stored or took it in
  applying: false,  // the store's own changes to the folder are not the program's writes
  tab: Math.random().toString(36).slice(2),
  count: 0,
  channel: null,
  failed: false,    // the last store failed: said on the status line until one succeeds
  asked: false,     // whether lasting storage has been asked for
  timeoutMs: 10000,

  say: function (text, error) { if (Module.mirakoSay) Module.mirakoSay(text, error); },

  // The database, opened once; null when the browser gives none (then nothing is kept).
  open: function () {
    var self = this;
    if (this.db) return Promise.resolve(this.db);
    if (this.opening) return this.opening;
    this.opening = new Promise(function (resolve) {
      var settle = function (db) {
        clearTimeout(timer);
        self.opening = null;
        if (db) {
          self.db = db;
          db.onversionchange = function () { db.close(); self.db = null; };
          db.onclose = function () { if (self.db === db) self.db = null; };
        }
        resolve(db);
      };
      var timer = setTimeout(function () { settle(null); }, self.timeoutMs);
      var request;
      try {
        request = indexedDB.open('mirako', 1);
      } catch (e) {
        return settle(null);
      }
      request.onupgradeneeded = function () { request.result.createObjectStore('folder'); };
      request.onsuccess = function () { settle(request.result); };
      request.onerror = function () { settle(null); };
      request.onblocked = function () { settle(null); };
    });
    return this.opening;
  },

  // Runs one transaction on the folder's store; done(err) once it is complete or has failed (a
  // browser that never answers counts as failed).
  transact: function (mode, body, done) {
    var self = this;
    this.open().then(function (db) {
      if (!db) return done(new Error('no database'));
      var finished = false;
      var finish = function (err, value) {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        done(err, value);
      };
      var timer = setTimeout(function () { finish(new Error('the browser did not answer')); }, self.timeoutMs);
      var t;
      try {
        t = db.transaction('folder', mode);
        var value = body(t.objectStore('folder'));
        t.oncomplete = function () { finish(null, value); };
        t.onerror = function () { finish(t.error || new Error('write failed')); };
        t.onabort = function () { finish(t.error || new Error('write aborted')); };
      } catch (e) {
        if (t) try { t.abort(); } catch (x) { /* already over */ }
        finish(e);
      }
    });
  },

  node: function (name) {
    try {
      var n = FS.lookupPath(MirakoFolder + '/' + name).node;
      return FS.isFile(n.mode) ? n : null;
    } catch (e) {
      return null;
    }
  },

  // Whether the program changed the file since this tab last stored or took it in.
  changed: function (name) {
    var k = this.known[name], n = this.node(name);
    if (!k) return !!n;
    return !n || n !== k.node || (n.mirakoWrites | 0) !== k.writes;
  },

  // Puts a file another tab wrote into the folder. A new node, so a file the program still has
  // open keeps what it was reading.
  take: function (name, data, ver, at) {
    this.applying = true;
    try {
      var tmp = MirakoFolder + '/.mirako-in';
      FS.writeFile(tmp, data);
      FS.rename(tmp, MirakoFolder + '/' + name);
      var n = this.node(name);
      n.mirakoAt = at || 0;
      this.known[name] = { node: n, writes: n.mirakoWrites | 0, ver: ver };
    } finally {
      this.applying = false;
    }
  },

  drop: function (name) {
    this.applying = true;
    try {
      if (this.node(name)) FS.unlink(MirakoFolder + '/' + name);
      delete this.known[name];
    } finally {
      this.applying = false;
    }
  },

  // Stores the files this tab changed: each put or deleted alone, all in one transaction (a
  // reload keeps the old or the new state of every file).
  write: function (done) {
    var self = this, puts = [], dels = [];
    var here = FS.readdir(MirakoFolder).filter(function (n) { return n !== '.' && n !== '..' && self.node(n); });
    here.forEach(function (name) {
      if (name.charAt(0) !== '.' && self.changed(name)) {
        var n = self.node(name);
        puts.push({ name: name, node: n, writes: n.mirakoWrites | 0, data: FS.readFile(MirakoFolder + '/' + name),
                    ver: self.tab + '.' + ++self.count, at: n.mirakoAt || 0 });
      }
    });
    Object.keys(this.known).forEach(function (name) {
      if (!self.node(name)) dels.push(name);
    });
    if (!puts.length && !dels.length) return done(null);
    // A copy another tab stored since this tab last took the file in is never written over by an
    // older one (this tab's store may have failed and been tried again long after): it is kept,
    // taken in, and said. Read and written in the one transaction, so no tab stores in between.
    this.transact('readwrite', function (store) {
      var kept = [];
      var newer = function (name, at, r) {
        var k = self.known[name];
        if (!r || (k && r.ver === k.ver) || !(r.data instanceof Uint8Array) || (at && (r.at || 0) < at)) return false;
        kept.push({ name: name, record: r });
        return true;
      };
      puts.forEach(function (p) {
        var q = store.get(p.name);
        q.onsuccess = function () {
          if (!newer(p.name, p.at, q.result)) store.put({ data: p.data, ver: p.ver, at: p.at }, p.name);
        };
      });
      dels.forEach(function (name) {
        var q = store.get(name);
        q.onsuccess = function () { if (!newer(name, 0, q.result)) store.delete(name); };
      });
      return kept;
    }, function (err, kept) {
      if (err) {
        // A store that failed to write may refuse every later write: the next try opens it anew.
        if (self.db) {
          try { self.db.close(); } catch (e) { /* closed already */ }
          self.db = null;
        }
        if (typeof console !== 'undefined') console.warn('mirako store: ' + (err.name || '') + ' ' + (err.message || err));
        self.failed = true;
        self.say('Webbläsaren kunde inte spara ' + puts.concat(dels.map(function (n) { return { name: n }; }))
          .map(function (p) { return p.name; }).join(', ') + ' (är lagringen full?). ' +
          'Spelet går vidare; det sparas när det finns plats igen.', true);
        return done(err);
      }
      var lost = kept.map(function (c) { return c.name; });
      puts = puts.filter(function (p) { return lost.indexOf(p.name) < 0; });
      dels = dels.filter(function (name) { return lost.indexOf(name) < 0; });
      puts.forEach(function (p) { self.known[p.name] = { node: p.node, writes: p.writes, ver: p.ver }; });
      dels.forEach(function (name) { delete self.known[name]; });
      kept.forEach(function (c) { self.take(c.name, c.record.data, c.record.ver, c.record.at); });
      if (self.failed) {
        self.failed = false;
        self.say('Nu är allt sparat i webbläsaren.');
      }
      var pictures = lost.filter(function (n) { return /\.(PCX|SCR)$/i.test(n); });
      if (lost.indexOf('MIRAKO.SAV') >= 0) {
        self.say('En annan flik har sparat ett nyare pussel; det behölls. Spara igen för att spara detta.', true);
      } else if (pictures.length) {
        self.say('En annan flik har lagt in en nyare ' + pictures.join(', ') + '; den behölls.', true);
      }
      if (puts.some(function (p) { return p.name === 'MIRAKO.SAV'; })) self.keep();
      if (self.channel) {
        self.channel.postMessage({ put: puts.map(function (p) { return [p.name, p.ver]; }), del: dels });
      }
      done(null);
    });
  },

  // Takes in what the store holds that differs from what this tab knows, for the names given
  // (all when none are), leaving alone files the program changed and has not stored yet.
  refresh: function (names, done) {
    var self = this;
    done = done || function () {};
    if (!this.db && !names) return done();
    this.transact('readonly', function (store) {
      var found = {};
      var req = store.openCursor();
      req.onsuccess = function () {
        var c = req.result;
        if (!c) return;
        if (!names || names.indexOf(c.key) >= 0) found[c.key] = c.value;
        c.continue();
      };
      return found;
    }, function (err, found) {
      if (err) return done();
      Object.keys(found).forEach(function (name) {
        var r = found[name], k = self.known[name];
        if (!/^[^./][^/]*$/.test(name) || !r || !(r.data instanceof Uint8Array)) return;
        if (self.changed(name) || (k && k.ver === r.ver)) return;
        self.take(name, r.data, r.ver, r.at);
      });
      // Gone from the store: another tab deleted it (its own temporary file).
      (names || Object.keys(self.known)).forEach(function (name) {
        if (!found[name] && self.known[name] && !self.changed(name)) self.drop(name);
      });
      done();
    });
  },

  // At the first save or added picture: the browser is asked to keep the page's storage.
  keep: function () {
    var self = this;
    if (this.asked || !navigator.storage || !navigator.storage.persist) return;
    this.asked = true;
    navigator.storage.persisted().then(function (p) { return p || navigator.storage.persist(); })
      .then(function (kept) {
        if (!kept && Module.mirakoNote) {
          Module.mirakoNote('Webbläsaren kan rensa sparade pussel och bilder när utrymmet tar slut.');
        }
      }, function () {});
  },

  // Everything the store holds, into the folder; done() also when there is no store. The other
  // tabs are heard from before the store is read, so no file stored meanwhile is missed.
  load: function (done) {
    var self = this;
    this.listen();
    this.transact('readonly', function (store) {
      var all = {};
      var req = store.openCursor();
      req.onsuccess = function () {
        var c = req.result;
        if (!c) return;
        all[c.key] = c.value;
        c.continue();
      };
      return all;
    }, function (err, all) {
      if (err) {
        self.heard = null;
        return done(err);
      }
      Object.keys(all).forEach(function (name) {
        var r = all[name];
        if (/^[^./][^/]*$/.test(name) && r && r.data instanceof Uint8Array) self.take(name, r.data, r.ver, r.at);
      });
      var loaded = function () {
        var heard = self.heard;
        self.heard = null;
        if (heard.length) self.refresh(heard);
        done(null);
      };
      if (Object.keys(all).length) return loaded();
      self.earlier(loaded);
    });
  },

  // A folder the page's earlier builds kept (the whole folder in one database named after its
  // path) is taken in once, into the folder, to be stored file by file. It is left as it was.
  earlier: function (done) {
    var finished = false;
    var finish = function () {
      if (!finished) done();
      finished = true;
    };
    setTimeout(finish, this.timeoutMs);
    if (!indexedDB.databases) return finish();
    indexedDB.databases().then(function (list) {
      if (!list.some(function (d) { return d.name === MirakoFolder; })) return finish();
      var request = indexedDB.open(MirakoFolder);
      request.onerror = finish;
      request.onsuccess = function () {
        var db = request.result;
        try {
          var req = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
          req.onerror = function () { db.close(); finish(); };
          req.onsuccess = function () {
            var c = req.result;
            if (!c) {
              db.close();
              return finish();
            }
            var name = String(c.key).slice(MirakoFolder.length + 1), v = c.value;
            if (!finished && String(c.key).indexOf(MirakoFolder + '/') === 0 && /^[^./][^/]*$/.test(name) &&
                v && v.contents && FS.isFile(v.mode) && !MirakoStore.node(name)) {
              FS.writeFile(MirakoFolder + '/' + name, new Uint8Array(v.contents));
            }
            c.continue();
          };
        } catch (e) {
          db.close();
          finish();
        }
      };
    }, finish);
  },

  // The other tabs' word of the files they stored, kept in heard until the store has been read.
  listen: function () {
    var self = this;
    this.heard = [];
    if (typeof BroadcastChannel === 'undefined') return;
    this.channel = new BroadcastChannel('mirako-folder');
    this.channel.onmessage = function (e) {
      var m = e.data || {};
      var names = [].concat((m.put || []).map(function (p) { return p[0]; }), m.del || [])
        .filter(function (n) { return typeof n === 'string'; });
      if (!names.length) return;
      if (self.heard) self.heard = self.heard.concat(names).slice(-1000);
      else self.refresh(names);
    };
  },
};

// Writes to the folder are noticed here and stored at the program's next idle point. Each write
// counts on its file, so a file written twice in one millisecond is still seen as changed.
function MirakoWatchWrites() {
  var touched = function (node) {
    if (MirakoStore.applying) return;
    if (node) {
      node.mirakoWrites = (node.mirakoWrites | 0) + 1;
      node.mirakoAt = Date.now();  // which of two tabs' copies is the newer
    }
    mirakoHost.dirty = true;
  };
  var write = FS.write;
  FS.write = function (stream) {
    touched(stream && stream.node);
    return write.apply(FS, arguments);
  };
  var open = FS.open;
  FS.open = function (path, flags) {
    var stream = open.apply(FS, arguments);
    var writing = typeof flags === 'string' ? /[wa+]/.test(flags) : (flags & 3) !== 0 || (flags & 576) !== 0;
    if (writing) touched(stream && stream.node);
    return stream;
  };
  ['rename', 'unlink', 'truncate', 'ftruncate', 'rmdir'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function () {
      touched(null);
      return original.apply(FS, arguments);
    };
  });
}

// The game's folder, seeded with the bundled pictures while it holds none (the first visit).
// The program starts at once (its title needs no file); input is held back until the folder is
// there.
function MirakoOpenFolder() {
  FS.mkdir(MirakoFolder);
  FS.chdir(MirakoFolder);
  MirakoWatchWrites();
  var ready = function () { mirakoHost.setReady(); };
  MirakoStore.load(function (err) {
    if (err) {
      MirakoStore.say('Webbläsaren kan inte spara spelets mapp: inget sparas till nästa besök.', true);
    }
    if (FS.readdir(MirakoFolder).some(function (n) { return /\.(PCX|SCR)$/i.test(n); })) {
      if (mirakoHost.dirty) mirakoHost.sync();  // a folder taken in from an earlier build
      return ready();
    }
    var base = Module.mirakoPictures || 'pictures/';
    fetch(base + 'list.txt').then(function (r) { return r.ok ? r.text() : ''; }).then(function (list) {
      var names = list.split('\n').map(function (s) { return s.trim(); }).filter(function (s) {
        return /^[A-Z0-9_]{1,8}\.(PCX|SCR)$/.test(s);
      });
      return Promise.all(names.map(function (name) {
        return fetch(base + name).then(function (r) {
          if (!r.ok) return null;
          return r.arrayBuffer().then(function (b) {
            FS.writeFile(MirakoFolder + '/' + name, new Uint8Array(b));
          });
        }).catch(function () { return null; });
      }));
    }).catch(function () { return null; }).then(function () {
      mirakoHost.sync();
      ready();
    });
  });
}

Module.preRun = (Module.preRun || []).concat([MirakoOpenFolder]);
Module.noExitRuntime = true;

// Pictures the player gives: PCX and SCR files go in as they are; photos are decoded by the
// browser and converted by the converter's core. Each calls report(ok, message).
function MirakoReadFile(file) {
  if (file.arrayBuffer) return file.arrayBuffer();
  return new Response(file).arrayBuffer();
}

function MirakoDecode(file) {
  // The size is read from the header (an image element reports it before decoding the pixels),
  // so an oversized photo is refused before it takes the memory.
  return new Promise(function (resolve, reject) {
    var url = URL.createObjectURL(file);
    var img = new Image();
    img.onload = function () { resolve({ img: img, url: url }); };
    img.onerror = function () {
      URL.revokeObjectURL(url);
      reject(new Error('ingen bild som sidan kan läsa (PNG, JPEG, WebP, GIF, BMP)'));
    };
    img.src = url;
  }).then(function (d) {
    var w = d.img.naturalWidth, h = d.img.naturalHeight;
    var fail = function (why) { URL.revokeObjectURL(d.url); throw new Error(why); };
    if (!(w > 0 && h > 0)) fail('bilden har inga bildpunkter');
    if (w > MirakoMaxPhotoSide || h > MirakoMaxPhotoSide)
      fail('bilden är ' + w + ' x ' + h + ' bildpunkter; högst ' + MirakoMaxPhotoSide + ' på en sida tas');
    if (w * h > MirakoMaxPhotoPixels)
      fail('bilden är ' + w + ' x ' + h + ' bildpunkter; sidan tar högst ' +
           MirakoMaxPhotoPixels / 1e6 + ' miljoner bildpunkter');
    return file.slice(0, 3).arrayBuffer().then(function (head) {
      var b = new Uint8Array(head);
      var jpeg = b.length === 3 && b[0] === 0xFF && b[1] === 0xD8 && b[2] === 0xFF;
      // A JPEG is taken at the reduced scale the desktop tool decodes it at: the largest n/8 of
      // its size that still keeps twice the screen's pixels each way across the part shown.
      var n = 8;
      if (jpeg) {
        var rw = w, rh = h;
        if (rw / rh > 4 / 3) rw = rh * 4 / 3;
        else rh = rw * 3 / 4;
        for (n = 1; n < 8; ++n) {
          if (rw * n / 8 >= 2 * 640 && rh * n / 8 >= 2 * 350) break;
        }
      }
      var sw = Math.ceil(w * n / 8), sh = Math.ceil(h * n / 8);
      var options = { colorSpaceConversion: 'none', premultiplyAlpha: 'none' };
      if (n < 8) {
        options.resizeWidth = sw;
        options.resizeHeight = sh;
        options.resizeQuality = 'high';
      }
      var bitmap = function () {
        return createImageBitmap(file, options).then(function (bm) {
          w = bm.width;
          h = bm.height;
          return bm;
        }, function () { return d.img; });
      };
      if (n === 8 || typeof ImageDecoder === 'undefined') return bitmap();
      // The image decoder can decode at the reduced scale straight away, as libjpeg does.
      var decoder = new ImageDecoder({ data: file.stream(), type: 'image/jpeg', desiredWidth: sw,
                                       desiredHeight: sh, colorSpaceConversion: 'none' });
      return decoder.decode({ frameIndex: 0 }).then(function (r) {
        decoder.close();
        w = r.image.displayWidth;
        h = r.image.displayHeight;
        return r.image;
      }).catch(function () {
        decoder.close();
        return bitmap();
      });
    }).then(function (bitmap) {
      URL.revokeObjectURL(d.url);
      var c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(w, h) : document.createElement('canvas');
      c.width = w;
      c.height = h;
      var g = c.getContext('2d', { willReadFrequently: true });
      g.drawImage(bitmap, 0, 0);
      if (bitmap.close) bitmap.close();
      return { width: w, height: h, context: g };
    });
  });
}

// A file for the game's folder is written on the program's own stack (its atomic write waits for
// the folder's store), as an event the program pulls: job number, format, name and data.
var mirakoJobs = { next: 1, pending: {} };

// Free names (CAT2.PCX ...) are chosen against the store, not against this tab's copy of the
// folder: one tab at a time (a Web Lock) takes in what the store holds, has its file written under
// a free name and stores it, so tabs adding the same name at once each get a name of their own.
// The name is the page's as soon as the file is in the folder; the lock is held until it is stored.
function MirakoClaimingName(job) {
  if (typeof navigator === 'undefined' || !navigator.locks) return job();
  return new Promise(function (resolve, reject) {
    navigator.locks.request('mirako-names', function () {
      return new Promise(function (r) { MirakoStore.refresh(null, r); }).then(job).then(function (name) {
        resolve(name);
        return new Promise(function (r) { mirakoHost.sync(r); });
      }, reject);
    }).catch(reject);
  });
}

function MirakoJob(kind, name, scr, data) {
  if (kind === 4) return MirakoRunJob(kind, name, scr, data);
  return MirakoClaimingName(function () { return MirakoRunJob(kind, name, scr, data); });
}

function MirakoRunJob(kind, name, scr, data) {
  if (mirakoHost.over) return Promise.reject(new Error('spelet är slut; starta det igen först'));
  var n = lengthBytesUTF8(name) + 1, s = _malloc(n);
  stringToUTF8(name, s, n);
  var p = 0;
  if (data) {
    p = _malloc(data.length || 1);
    HEAPU8.set(data, p);
  }
  var id = mirakoJobs.next++;
  return new Promise(function (resolve, reject) {
    mirakoJobs.pending[id] = function (reply) {
      if (reply.charAt(0) === '!') reject(new Error(reply.slice(1)));
      else {
        // In the folder now, and listed; storing it follows (a full store is said on its own).
        resolve(reply);
        MirakoStore.keep();
        mirakoHost.sync();
      }
    };
    mirakoHost.push([6, id, kind | (scr ? 2 : 0), s, p, data ? data.length : 0]);
  });
}
Module.mirakoJobDone = function (id, reply) {
  var done = mirakoJobs.pending[id];
  delete mirakoJobs.pending[id];
  if (done) done(reply);
};

// The converter's code runs at its full speed only once the engine has seen it work: a small
// conversion (nothing is written) when the player looks like adding a picture makes the first
// photo as quick as the next.
Module.mirakoWarmConverter = function () {
  if (mirakoJobs.warm || mirakoHost.over) return;
  mirakoJobs.warm = true;
  MirakoJob(4, '', false, null).catch(function () {});
};

// Hands decoded RGBA to the program in strips, so no second whole copy is made in its memory.
Module.mirakoConvertRgba = function (name, width, height, rowsOf, scr) {
  if (!Module._WebPhotoBegin(width, height)) return Promise.reject(new Error('bilden kan inte tas'));
  var strip = Math.max(1, Math.min(height, Math.floor(4 * 1024 * 1024 / (width * 4))));
  for (var y = 0; y < height; y += strip) {
    var rows = Math.min(strip, height - y);
    var ptr = Module._WebPhotoStrip(rows);
    HEAPU8.set(rowsOf(y, rows), ptr);
    Module._WebPhotoPut(y, rows);
  }
  return MirakoJob(1, name, scr, null);
};

// The scans of a JPEG (0 for any other file), counted up to one past the limit: the segments by
// their lengths, the coded data after each scan byte by byte to the next marker.
function MirakoJpegScans(b) {
  if (b.length < 4 || b[0] !== 0xFF || b[1] !== 0xD8) return 0;
  var scans = 0;
  for (var i = 2; i + 1 < b.length && scans <= MirakoMaxJpegScans;) {
    var m = b[i + 1];
    if (b[i] !== 0xFF || m === 0xFF) {
      ++i;
    } else if (m === 0x00 || m === 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;  // a stuffed byte or a restart in the coded data
    } else if (m === 0xD9 || i + 3 >= b.length) {
      break;
    } else {
      if (m === 0xDA) ++scans;
      i += 2 + ((b[i + 2] << 8) | b[i + 3]);
    }
  }
  return scans;
}

Module.mirakoAddFile = function (file, scr) {
  var name = file.name || 'picture';
  var ext = (/\.([^.]*)$/.exec(name) || ['', ''])[1].toUpperCase();
  if (file.size > MirakoMaxFileBytes) {
    return Promise.reject(new Error('filen är ' + Math.round(file.size / 1048576) + ' MiB; högst ' +
                                    MirakoMaxFileBytes / 1048576 + ' MiB tas'));
  }
  if (file.size === 0) return Promise.reject(new Error('filen är tom'));
  if (ext === 'PCX' || ext === 'SCR') {
    return MirakoReadFile(file).then(function (b) {
      return MirakoJob(0, name, ext === 'SCR', new Uint8Array(b));
    });
  }
  return MirakoReadFile(file).then(function (b) {
    if (MirakoJpegScans(new Uint8Array(b)) > MirakoMaxJpegScans) {
      throw new Error('JPEG-bilden har fler än ' + MirakoMaxJpegScans +
                      ' avsökningar (en progressiv fil skulle ta för lång tid att avkoda); den tas inte');
    }
    return MirakoDecode(file);
  }).then(function (d) {
    return Module.mirakoConvertRgba(name, d.width, d.height, function (y, rows) {
      return d.context.getImageData(0, y, d.width, rows).data;
    }, scr);
  });
};
Module.mirakoDecode = MirakoDecode;
