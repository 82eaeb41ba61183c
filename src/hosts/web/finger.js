// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The MIRAKO developers
// Fingers on the canvas (run before the program starts, after host_web.js). One finger aims: the
// pointer follows it while it is down, so a menu's highlight or the board's frame shows what it
// is on, and lifting it is the left button there; held still it is the right button. Two
// fingers zoom the page's view of the canvas and move it, and press nothing. The game's pixels
// never change: only the canvas's place and scale on the page do, so the page pixel under a
// finger is still the one the canvas's box gives.
'use strict';

var MirakoLongPressMs = 500;  // a touch held this long without moving is the right button
var MirakoTouchSlop = 10;     // CSS pixels a finger may wander and still be held still
var MirakoMaxZoom = 6;        // a piece of the 800 at about 70 CSS pixels on a phone

var MirakoFingers = {
  host: null,
  canvas: null,
  at: null,
  touch: null,     // the finger that aims
  pinch: null,     // two fingers on the view
  resting: false,  // fingers of a pinch still down: none of them aims
  zoom: { s: 1, x: 0, y: 0 },  // the view while in play: scale, and the shift of its top left
  shown: false,    // the shift on the canvas now, while zoomed
  playing: false,  // the board is in play (no menu, message or panel over it)
  cell: null,      // the cursor's cell at the last present [x, y, w, h] in page pixels

  listen: function (host, canvas, at) {
    var self = this;
    this.host = host;
    this.canvas = canvas;
    this.at = at;
    var opts = { passive: false };
    canvas.addEventListener('touchstart', function (e) { self.start(e); }, opts);
    canvas.addEventListener('touchmove', function (e) { self.move(e); }, opts);
    canvas.addEventListener('touchend', function (e) { self.lift(e); }, opts);
    canvas.addEventListener('touchcancel', function (e) { self.lift(e); }, opts);
    window.addEventListener('resize', function () { self.apply(); });
  },

  find: function (list, id) {
    for (var i = 0; i < list.length; ++i) if (list[i].identifier === id) return list[i];
    return null;
  },

  point: function (t) {
    var p = this.at(t);
    if (p) this.host.push([3, p[0], p[1]]);
  },

  // The touch events are taken whole: the page neither scrolls nor zooms, no mouse events follow.
  start: function (e) {
    e.preventDefault();
    var host = this.host;
    if (e.touches.length >= 2) {
      // A second finger: the first one picks nothing; in play the two move the view.
      if (this.touch) clearTimeout(this.touch.timer);
      this.touch = null;
      this.resting = true;
      if (!this.pinch && this.playing) {
        var a = e.touches[0], b = e.touches[1];
        this.pinch = { a: a.identifier, b: b.identifier, d: this.spread(a, b), m: this.middle(a, b),
                       s: this.zoom.s, x: this.zoom.x, y: this.zoom.y };
      }
      return;
    }
    if (this.touch || this.resting || !e.changedTouches.length) return;
    this.canvas.focus();
    var t = e.changedTouches[0];
    host.tapAt = undefined;  // the last tap changed nothing on the canvas
    var touch = { id: t.identifier, x: t.clientX, y: t.clientY, moved: false, long: false };
    this.touch = touch;
    this.point(t);
    touch.timer = setTimeout(function () {
      if (touch.moved || touch.done) return;
      touch.long = true;
      host.startAudio();
      host.push([4, 2]);
      host.push([4, 0]);
    }, MirakoLongPressMs);
  },

  move: function (e) {
    e.preventDefault();
    if (this.pinch) {
      var a = this.find(e.touches, this.pinch.a), b = this.find(e.touches, this.pinch.b);
      if (a && b) this.pinchTo(a, b);
      return;
    }
    var touch = this.touch;
    var t = touch && this.find(e.changedTouches, touch.id);
    if (!t || touch.long) return;
    if (Math.hypot(t.clientX - touch.x, t.clientY - touch.y) > MirakoTouchSlop) touch.moved = true;
    this.point(t);  // the highlight or the frame follows the finger
  },

  lift: function (e) {
    e.preventDefault();
    if (e.touches.length === 0) {
      this.resting = false;
      this.pinch = null;
    } else if (this.pinch && (!this.find(e.touches, this.pinch.a) || !this.find(e.touches, this.pinch.b))) {
      this.pinch = null;
    }
    var touch = this.touch;
    var t = touch && this.find(e.changedTouches, touch.id);
    if (!t) return;
    clearTimeout(touch.timer);
    touch.done = true;
    this.touch = null;
    if (e.type !== 'touchend' || touch.long) return;
    // Lifting picks what is under the finger now, as a mouse click there would.
    this.point(t);
    var host = this.host;
    host.tapAt = [e.timeStamp, performance.now()];  // for the tap-to-present figure
    host.startAudio();
    host.push([4, 1]);
    host.push([4, 0]);
  },

  spread: function (a, b) { return Math.max(1, Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY)); },
  middle: function (a, b) { return [(a.clientX + b.clientX) / 2, (a.clientY + b.clientY) / 2]; },

  // The canvas's box as the page lays it out, without the view's zoom, in client pixels.
  base: function () {
    var c = this.canvas, r = c.getBoundingClientRect(), on = this.shown;
    return { left: r.left - (on ? on.x : 0), top: r.top - (on ? on.y : 0), width: c.offsetWidth, height: c.offsetHeight };
  },

  // The point of the canvas under the pinch's first middle stays under its middle now.
  pinchTo: function (a, b) {
    var p = this.pinch, box = this.base(), m = this.middle(a, b);
    var s = Math.min(MirakoMaxZoom, Math.max(1, p.s * this.spread(a, b) / p.d));
    var u = (p.m[0] - box.left - p.x) / p.s, v = (p.m[1] - box.top - p.y) / p.s;
    this.zoom = { s: s, x: m[0] - box.left - s * u, y: m[1] - box.top - s * v };
    this.apply();
  },

  // The view kept on the canvas: zoomed, the canvas covers the whole of its stage (the space the
  // page gives it) and never shows past its own edges; while smaller than the stage it stands
  // in the stage's middle, as the page lays it out.
  clamp: function (box) {
    var z = this.zoom, st = this.canvas.parentElement.getBoundingClientRect();
    // One axis: the stage's start and size as seen from the canvas's box, the canvas's size.
    var fit = function (shift, from, room, size) {
      var big = z.s * size;
      if (big <= room) return from + (room - big) / 2;
      return Math.min(from, Math.max(from + room - big, shift));
    };
    z.x = fit(z.x, st.left - box.left, st.width, box.width);
    z.y = fit(z.y, st.top - box.top, st.height, box.height);
  },

  apply: function () {
    var box = this.base();
    this.clamp(box);
    var z = this.zoom, on = this.playing && z.s > 1;
    this.canvas.style.transform = on ? 'translate(' + z.x + 'px, ' + z.y + 'px) scale(' + z.s + ')' : '';
    this.shown = on ? { x: z.x, y: z.y } : false;
  },

  // After each picture: the whole view while a menu, message or panel is up, the zoom again in
  // play, and the view moved to the frame when the keys took it off the view.
  presented: function () {
    if (typeof Module._WebPlayView !== 'function') return;
    var v = Module._WebPlayView() >> 2;
    var playing = HEAP32[v] === 1;
    var cell = [HEAP32[v + 1], HEAP32[v + 2], HEAP32[v + 3], HEAP32[v + 4]];
    var moved = playing && this.cell && (cell[0] !== this.cell[0] || cell[1] !== this.cell[1]);
    this.cell = playing ? cell : null;
    if (playing !== this.playing) {
      this.playing = playing;
      if (!playing) this.pinch = null;
      this.apply();
    }
    // A finger has the frame under it; the keys may take it anywhere.
    if (moved && this.shown && !this.touch && !this.pinch && !this.resting) this.follow(cell);
  },

  follow: function (cell) {
    var box = this.base(), z = this.zoom, st = this.canvas.parentElement.getBoundingClientRect();
    var kx = box.width / 640 * z.s, ky = box.height / 350 * z.s;
    // The cell and the stage from the canvas's box.
    var left = cell[0] * kx + z.x, top = cell[1] * ky + z.y;
    var right = left + cell[2] * kx, bottom = top + cell[3] * ky;
    var vl = st.left - box.left, vt = st.top - box.top, vr = vl + st.width, vb = vt + st.height;
    // Brought in with a cell's margin (the clamp keeps the view on the canvas).
    var mx = cell[2] * kx, my = cell[3] * ky;
    if (left < vl) z.x += vl - left + mx;
    else if (right > vr) z.x -= right - vr + mx;
    if (top < vt) z.y += vt - top + my;
    else if (bottom > vb) z.y -= bottom - vb + my;
    this.apply();
  },
};
