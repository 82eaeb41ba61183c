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
    if (this.dirty) this.sync();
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
    this.presents++;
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
    this.sync(function () { if (self.onEnded) self.onEnded(self.output, code); });
  },

  // Writes the folder to IndexedDB in one transaction, so a reload keeps the old or the new state.
  sync: function (done) {
    var self = this;
    if (this.syncing) {
      this.dirty = true;
      if (done) this.afterSync = (this.afterSync || []).concat([done]);
      return;
    }
    this.dirty = false;
    this.syncing = true;
    FS.syncfs(false, function (err) {
      self.syncing = false;
      if (!err) self.syncs++;
      var after = self.afterSync || [];
      self.afterSync = null;
      if (done) after.push(done);
      if (self.dirty) self.sync();
      after.forEach(function (f) { f(err); });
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
    canvas.addEventListener('blur', function () { self.push([5]); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden && self.dirty) self.sync();
    });
  },
};
Module.mirakoHost = mirakoHost;

// Writes to the folder are noticed here and made durable at the program's next idle point.
function MirakoWatchWrites() {
  ['write', 'rename', 'unlink', 'truncate'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function () {
      mirakoHost.dirty = true;
      return original.apply(FS, arguments);
    };
  });
}

// The game's folder: IndexedDB-backed, seeded with the bundled pictures while it holds none (the
// first visit). The program starts at once (its title needs no file); input is held back until
// the folder is there.
function MirakoOpenFolder() {
  FS.mkdir(MirakoFolder);
  var persistent = true;
  try {
    FS.mount(IDBFS, {}, MirakoFolder);
  } catch (e) {
    persistent = false;
  }
  FS.chdir(MirakoFolder);
  var ready = function () {
    MirakoWatchWrites();
    mirakoHost.setReady();
  };
  FS.syncfs(true, function (err) {
    if (err) {
      persistent = false;
      if (Module.mirakoStatus) Module.mirakoStatus('The game folder cannot be kept in this browser: nothing is saved for the next visit.');
    }
    if (FS.readdir(MirakoFolder).some(function (n) { return /\.(PCX|SCR)$/i.test(n); })) return ready();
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
      if (persistent) FS.syncfs(false, function () {});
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
      reject(new Error('not a picture this page reads (PNG, JPEG, WebP, GIF, BMP)'));
    };
    img.src = url;
  }).then(function (d) {
    var w = d.img.naturalWidth, h = d.img.naturalHeight;
    var fail = function (why) { URL.revokeObjectURL(d.url); throw new Error(why); };
    if (!(w > 0 && h > 0)) fail('the picture has no pixels');
    if (w > MirakoMaxPhotoSide || h > MirakoMaxPhotoSide)
      fail('the picture is ' + w + ' x ' + h + ' pixels; at most ' + MirakoMaxPhotoSide + ' a side is taken');
    if (w * h > MirakoMaxPhotoPixels)
      fail('the picture is ' + w + ' x ' + h + ' pixels; the page takes at most ' +
           MirakoMaxPhotoPixels / 1e6 + ' million pixels');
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
function MirakoJob(kind, name, scr, data) {
  if (mirakoHost.over) return Promise.reject(new Error('the game has ended; start it again first'));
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
      else mirakoHost.sync(function () { resolve(reply); });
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
  if (!Module._WebPhotoBegin(width, height)) return Promise.reject(new Error('the picture cannot be taken'));
  var strip = Math.max(1, Math.min(height, Math.floor(4 * 1024 * 1024 / (width * 4))));
  for (var y = 0; y < height; y += strip) {
    var rows = Math.min(strip, height - y);
    var ptr = Module._WebPhotoStrip(rows);
    HEAPU8.set(rowsOf(y, rows), ptr);
    Module._WebPhotoPut(y, rows);
  }
  return MirakoJob(1, name, scr, null);
};

Module.mirakoAddFile = function (file, scr) {
  var name = file.name || 'picture';
  var ext = (/\.([^.]*)$/.exec(name) || ['', ''])[1].toUpperCase();
  if (file.size > MirakoMaxFileBytes) {
    return Promise.reject(new Error('the file is ' + Math.round(file.size / 1048576) + ' MiB; at most ' +
                                    MirakoMaxFileBytes / 1048576 + ' MiB is taken'));
  }
  if (file.size === 0) return Promise.reject(new Error('the file is empty'));
  if (ext === 'PCX' || ext === 'SCR') {
    return MirakoReadFile(file).then(function (b) {
      return MirakoJob(0, name, ext === 'SCR', new Uint8Array(b));
    });
  }
  return MirakoDecode(file).then(function (d) {
    return Module.mirakoConvertRgba(name, d.width, d.height, function (y, rows) {
      return d.context.getImageData(0, y, d.width, rows).data;
    }, scr);
  });
};
Module.mirakoDecode = MirakoDecode;
