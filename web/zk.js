// The page of one program (body data-program): loads it into the canvas, shows its closing
// line when it ends, and runs a script of the headless format when the address gives one:
//   zkgame.html?script=<the script's text, URL-encoded>   or   ?scripturl=<a file's URL>
// A scripted run leaves window.zkResult: {status, stdout, stderr, files: {name: base64}}.
// With ?record the session's keys are written as such a script, offered when the run ends
// (window.zkRecording holds its text), for the headless host to replay.
// Around the canvas: the key legend, buttons for the keys a laptop lacks, touch controls,
// pads, the files kept in the browser (download, upload), scale and fullscreen.
(function () {
  'use strict';
  var program = document.body.dataset.program;
  var editor = program === 'zkedit';
  var canvas = document.getElementById('canvas');
  var screenBox = document.getElementById('screen');
  var statusLine = document.getElementById('status');
  var storageLine = document.getElementById('storage');
  var closing = document.getElementById('closing');
  var outputs = document.getElementById('outputs');
  var params = new URLSearchParams(location.search);
  var stdout = [], stderr = [];
  var shots = 0;
  window.zkState = 'loading';

  function say(text) { statusLine.textContent = text; }
  function el(tag, attrs, text) {
    var e = document.createElement(tag);
    Object.keys(attrs || {}).forEach(function (k) { e.setAttribute(k, attrs[k]); });
    if (text != null) e.textContent = text;
    return e;
  }

  function base64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  function download(name, blob) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    return a;
  }

  // ---- keys, as the key table names them -------------------------------------------------
  var U = {Return: 40, Escape: 41, Space: 44, F1: 58, Pause: 72, Insert: 73, Home: 74,
           PageUp: 75, Delete: 76, End: 77, PageDown: 78, Right: 79, Left: 80, Down: 81,
           Up: 82, KeypadMinus: 86, KeypadPlus: 87};
  function running() { return window.zkState === 'running' && window.Module && Module._zk_web_key; }
  function keyName(usage) {
    return running() || (window.Module && Module._zk_web_key_name)
      ? Module.UTF8ToString(Module._zk_web_key_name(usage)) : '';
  }
  function press(usage, down) {
    if (running() && usage) Module._zk_web_key(usage, down ? 1 : 0);
  }
  function playKey(which) {  // the game's move left, move right and fire keys, from zkrent.cfg
    var u = running() && Module._zk_web_play_key ? Module._zk_web_play_key(which) : 0;
    return u || [U.Left, U.Right, 224][which];
  }

  // ---- the screen: screenshot, fullscreen with the keyboard lock, scale ------------------
  // The program's side makes the picture, scaled as the window's screenshots are.
  function screenshot() {
    if (!running() || !Module._zk_web_screenshot) return;
    var sizePtr = Module._malloc(4);
    var at = Module._zk_web_screenshot(sizePtr);
    var size = Module.HEAP32[sizePtr >> 2];
    Module._free(sizePtr);
    if (!size) return;
    var blob = new Blob([Module.HEAPU8.slice(at, at + size)], {type: 'image/png'});
    shots++;
    download(program + '-' + String(shots).padStart(4, '0') + '.png', blob).click();
  }

  var fullNote = document.getElementById('fullnote');
  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(function () {});
  }
  // In fullscreen the browser may let the page have every key (Ctrl+W, Ctrl+N, Ctrl+Tab) but
  // Escape, which stays the browser's: one Esc leaves fullscreen, the next reaches the program.
  // The keys are those of the host's key table (KeyboardEvent.code).
  function lockedCodes() {
    var codes = [];
    for (var c = 65; c <= 90; c++) codes.push('Key' + String.fromCharCode(c));
    for (var d = 0; d <= 9; d++) codes.push('Digit' + d, 'Numpad' + d);
    for (var f = 1; f <= 12; f++) codes.push('F' + f);
    return codes.concat(['Enter', 'Backspace', 'Tab', 'Space', 'Minus', 'Equal', 'BracketLeft',
      'BracketRight', 'Backslash', 'Semicolon', 'Quote', 'Backquote', 'Comma', 'Period', 'Slash',
      'CapsLock', 'PrintScreen', 'ScrollLock', 'Pause', 'Insert', 'Home', 'PageUp', 'Delete', 'End',
      'PageDown', 'ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'NumLock', 'NumpadDivide',
      'NumpadMultiply', 'NumpadSubtract', 'NumpadAdd', 'NumpadEnter', 'NumpadDecimal', 'ContextMenu',
      'ControlLeft', 'ShiftLeft', 'AltLeft', 'MetaLeft', 'ControlRight', 'ShiftRight', 'AltRight',
      'MetaRight']);
  }
  document.addEventListener('fullscreenchange', function () {
    var kb = navigator.keyboard;
    if (document.fullscreenElement) {
      if (kb && kb.lock) {
        kb.lock(lockedCodes()).then(function () {
          fullNote.textContent = 'Fullscreen: every key but Esc reaches the program; Esc leaves fullscreen.';
        }, function () {
          fullNote.textContent = 'Fullscreen: this browser keeps Ctrl+W, Ctrl+T and Ctrl+N; Esc leaves fullscreen.';
        });
      } else {
        fullNote.textContent = 'Fullscreen: this browser keeps Ctrl+W, Ctrl+T and Ctrl+N (no keyboard lock); Esc leaves fullscreen.';
      }
      canvas.focus();
    } else {
      if (kb && kb.unlock) kb.unlock();
      fullNote.textContent = '';
    }
    applyScale();
  });

  // Fit: as large as the room allows at 4:3. N x: every row of the picture N screen pixels
  // tall (the screen's 200 rows, 4:3), so no row is taller than another.
  var scaleChoice = document.getElementById('scale');
  function applyScale() {
    var k = parseInt(scaleChoice.value, 10);
    if (!k) {
      canvas.style.width = canvas.style.height = '';
      canvas.classList.remove('fixed');
      return;
    }
    var dpr = window.devicePixelRatio || 1;
    canvas.classList.add('fixed');
    canvas.style.height = (200 * k / dpr) + 'px';
    canvas.style.width = (800 * k / 3 / dpr) + 'px';
  }
  function fillScales() {
    var dpr = window.devicePixelRatio || 1;
    var keep = scaleChoice.value;
    scaleChoice.textContent = '';
    scaleChoice.appendChild(el('option', {value: '0'}, 'Fit'));
    for (var k = 1; k <= 8; k++) {
      if (k > 1 && 200 * k / dpr > Math.max(screen.height, 400)) break;
      scaleChoice.appendChild(el('option', {value: String(k)},
                                 k + '\u00d7 (' + Math.round(800 * k / 3) + '\u00d7' + 200 * k + ')'));
    }
    var stored = keep;
    try { if (!stored) stored = localStorage.getItem('zk-scale'); } catch (e) {}
    scaleChoice.value = stored && scaleChoice.querySelector('option[value="' + stored + '"]') ? stored : '0';
    applyScale();
  }
  scaleChoice.addEventListener('change', function () {
    try { localStorage.setItem('zk-scale', scaleChoice.value); } catch (e) {}
    applyScale();
    canvas.focus();
  });
  window.addEventListener('resize', applyScale);
  fillScales();

  // Alt+Enter belongs to the page, as it belongs to the window on the desktop. An Esc that
  // reaches the page in fullscreen (a browser that hands it on) leaves fullscreen too, as the
  // browser's own Esc does, and never reaches the program.
  window.addEventListener('keydown', function (e) {
    if (e.code === 'Enter' && e.altKey && !e.repeat) {
      e.preventDefault();
      fullscreen();
    } else if (e.code === 'Escape' && document.fullscreenElement) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) document.exitFullscreen().catch(function () {});
    }
  }, true);

  function button(id, action) {
    var b = document.getElementById(id);
    b.addEventListener('click', function () { action(); if (window.zkState === 'running') canvas.focus(); });
  }
  button('fullscreen', fullscreen);
  button('shot', screenshot);
  button('quit', function () { if (window.Module && Module._zk_web_close) Module._zk_web_close(); });
  button('restart', function () { location.reload(); });
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });

  // ---- the legend and the keys a laptop may lack -----------------------------------------
  // Buttons press the physical key while held; they never take the focus from the canvas.
  function keyButton(label, usage, title) {
    var b = el('button', {'class': 'key', type: 'button', title: title || ''}, label);
    // A tap is held for a few ticks at least, so that a key the game reads while it is held
    // (fire) sees it down. Held by as many pointers as are on it.
    var holders = 0, downAt = 0, key = 0;
    b.zkPress = function () {
      if (holders++) return;
      downAt = performance.now();
      key = usage();
      b.classList.add('down');
      press(key, true);
    };
    // `now`: a finger slid on to another control lets go at once, before the next press.
    b.zkRelease = function (now) {
      if (!holders || --holders) return;
      b.classList.remove('down');
      var k = key, wait = now ? 0 : 60 - (performance.now() - downAt);
      if (wait <= 0) press(k, false);
      else setTimeout(function () { press(k, false); }, wait);
    };
    // The touch controls follow the finger (see fingers below); the other buttons keep it.
    var mine = {};
    function up(e) {
      if (!mine[e.pointerId]) return;
      delete mine[e.pointerId];
      b.zkRelease();
    }
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (b.classList.contains('touch') || mine[e.pointerId]) return;
      if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      mine[e.pointerId] = true;
      b.zkPress();
    });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // Enter or Space on the focused button: a press and a release.
    b.addEventListener('click', function (e) {
      if (e.detail !== 0) return;
      press(usage(), true);
      setTimeout(function () { press(usage(), false); }, 60);
    });
    return b;
  }
  function fixed(u) { return function () { return u; }; }

  var legend = document.getElementById('legend');
  var keyBar = document.getElementById('keys');
  var touchBar = document.getElementById('touch');
  function row(keys, what) {
    var tr = el('tr');
    tr.appendChild(el('th', {}, keys));
    tr.appendChild(el('td', {}, what));
    return tr;
  }
  function fillLegend() {
    legend.textContent = '';
    var n = keyName;
    var rows = editor ? [
      [n(U.Up) + ' ' + n(U.Down) + ' ' + n(U.Left) + ' ' + n(U.Right), 'move the enemy a pixel'],
      [n(U.Home) + ' ' + n(U.End) + ' ' + n(U.PageUp) + ' ' + n(U.PageDown), 'to the left, right, top, bottom edge'],
      [n(U.Insert), 'copy the enemy'], [n(U.Delete), 'erase the enemy'],
      ['+  -', 'the next, the previous enemy (' + n(U.KeypadPlus) + ', ' + n(U.KeypadMinus) + ')'],
      [n(U.Return), 'play the level'], ['F1', 'help'], ['F2', 'a new level'],
      ['F3', 'game settings (keys, speeds)'], ['F4', 'level settings'],
      ['F5', 'open a level'], ['F6', 'save the level'], [n(U.Escape), 'quit'],
    ] : [
      [n(U.Up) + ' ' + n(U.Down) + ', ' + n(U.Return), 'choose in the menu, start'],
      [n(playKey(0)) + ' / ' + n(playKey(1)), 'move the ship'],
      [n(playKey(2)), 'fire (held)'],
      [n(U.Pause), 'pause (or the Pause button)'], [n(U.F1), 'help'],
      [n(U.Escape), 'back to the menu; in the menu: quit'],
    ];
    var table = el('table');
    rows.forEach(function (r) { table.appendChild(row(r[0], r[1])); });
    legend.appendChild(el('h2', {}, 'Keys'));
    legend.appendChild(table);
    if (padsWanted && !padsConnected) {
      legend.appendChild(el('p', {'class': 'hint', id: 'padwait'}, 'Press a button on the pad to start it.'));
    } else if (padsConnected) {
      var pad = el('table', {id: 'padlegend'});
      (editor ? [['D-pad, stick', 'move the enemy (the arrows)'], ['LB / RB', 'the previous, the next enemy'],
                 ['A', 'choose (' + n(U.Return) + ')'], ['B', 'back (' + n(U.Escape) + ')']]
              : [['Start', 'choose in the menu, start (' + n(U.Return) + ')'], ['A, right trigger', 'fire'],
                 ['D-pad, left stick', 'move the ship; up and down in the menu'],
                 ['Back', 'back to the menu (' + n(U.Escape) + ')'], ['Y', 'help'], ['X', 'pause']])
        .forEach(function (r) { pad.appendChild(row(r[0], r[1])); });
      legend.appendChild(el('h2', {}, 'Pad'));
      legend.appendChild(pad);
    }
    legend.appendChild(el('p', {'class': 'hint'}, editor
      ? 'The keys F3 sets are the game\'s. Keys held with Ctrl or Alt stay the browser\'s; Tab leaves the screen.'
      : 'Keys are set in the editor (F3). Click the screen to give it the keys; Tab leaves it.'));
  }
  function fillKeys() {
    keyBar.textContent = '';
    var names = editor
      ? [['Ins', U.Insert], ['Del', U.Delete], ['Home', U.Home], ['End', U.End],
         ['PgUp', U.PageUp], ['PgDn', U.PageDown], ['F1', 58], ['F2', 59], ['F3', 60],
         ['F4', 61], ['F5', 62], ['F6', 63]]
      : [['Pause', U.Pause], ['F1', 58]];
    names.forEach(function (k) {
      var b = keyButton(k[0], fixed(k[1]), 'presses ' + keyName(k[1]));
      b.id = 'key-' + k[0];
      keyBar.appendChild(b);
    });
  }
  // Touch: left, right, fire, Enter and Esc under the screen (the editor: the four arrows).
  function fillTouch() {
    touchBar.textContent = '';
    var controls = editor
      ? [['\u25c0', fixed(U.Left), 'left'], ['\u25b2', fixed(U.Up), 'up'], ['\u25bc', fixed(U.Down), 'down'],
         ['\u25b6', fixed(U.Right), 'right'], ['Enter', fixed(U.Return), 'enter'], ['Esc', fixed(U.Escape), 'esc']]
      : [['\u25c0', function () { return playKey(0); }, 'left'],
         ['\u25b6', function () { return playKey(1); }, 'right'],
         ['Fire', function () { return playKey(2); }, 'fire'],
         ['Enter', fixed(U.Return), 'enter'], ['Esc', fixed(U.Escape), 'esc']];
    controls.forEach(function (c) {
      var b = keyButton(c[0], c[1]);
      b.id = 'touch-' + c[2];
      b.classList.add('touch');
      touchBar.appendChild(b);
    });
  }
  // A finger on the touch controls presses the control under it; sliding onto another one
  // moves the press there (from Left to Right without lifting the thumb). Between two
  // controls the last one stays held.
  var fingers = {};  // pointerId -> the control it holds
  function fingerOn(id, b) {
    var was = fingers[id];
    if (was === b) return;
    if (was) was.zkRelease(!!b);
    if (b) {
      fingers[id] = b;
      b.zkPress();
    } else {
      delete fingers[id];
    }
  }
  function controlAt(e) {
    var under = document.elementFromPoint(e.clientX, e.clientY);
    return under && under.closest ? under.closest('#touch .touch') : null;
  }
  touchBar.addEventListener('pointerdown', function (e) {
    var b = e.target.closest ? e.target.closest('.touch') : null;
    if (!b) return;
    e.preventDefault();
    try { touchBar.setPointerCapture(e.pointerId); } catch (x) {}
    fingerOn(e.pointerId, b);
  });
  touchBar.addEventListener('pointermove', function (e) {
    if (!fingers[e.pointerId]) return;
    var b = controlAt(e);
    if (b) fingerOn(e.pointerId, b);
  });
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    touchBar.addEventListener(type, function (e) { fingerOn(e.pointerId, null); });
  });

  // Typing without a keyboard (the editor's forms ask for numbers and values): a text box
  // under the touch controls whose characters are pressed as the keys that type them.
  var typeKeys = {' ': [44], '-': [45], '=': [46], '.': [55], ',': [54], '/': [56], ';': [51],
                  '\'': [52], '+': [46, 1], '_': [45, 1], ':': [51, 1], '*': [37, 1]};
  function typeChar(c) {
    var k = null;
    if (c >= 'a' && c <= 'z') k = [4 + c.charCodeAt(0) - 97];
    else if (c >= 'A' && c <= 'Z') k = [4 + c.charCodeAt(0) - 65, 1];
    else if (c >= '1' && c <= '9') k = [30 + c.charCodeAt(0) - 49];
    else if (c === '0') k = [39];
    else k = typeKeys[c] || null;
    if (!k) return;
    if (k[1]) press(225, true);
    press(k[0], true);
    press(k[0], false);
    if (k[1]) press(225, false);
  }
  function fillTyping() {
    if (!editor) return;
    var box = el('input', {id: 'typing', type: 'text', autocomplete: 'off', autocapitalize: 'off',
                           'aria-label': 'type into the program', placeholder: 'Type here'});
    box.value = ' ';  // a character to delete, so that Backspace is seen too
    box.addEventListener('input', function () {
      var v = box.value;
      if (v.length === 0) {
        press(42, true);  // Backspace
        press(42, false);
      } else {
        for (var i = 1; i < v.length; i++) typeChar(v.charAt(i));
      }
      box.value = ' ';
    });
    box.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') {
        e.preventDefault();
        press(40, true);
        press(40, false);
      }
    });
    var label = el('label', {'class': 'typing'}, 'Type ');
    label.appendChild(box);
    touchBar.appendChild(label);
  }

  var touchScreen = params.has('touch') || (window.matchMedia && matchMedia('(pointer: coarse)').matches) ||
                    'ontouchstart' in window;
  if (touchScreen) document.body.classList.add('touchscreen');

  // ---- pads: the Gamepad API pressed as the window host presses a pad --------------------
  // Game: D-pad left/right and the left stick (past a quarter of its range) the move keys,
  // south button and right trigger the fire key, Start Enter, Back Esc, D-pad up/down
  // Up/Down, north F1, west Pause. Editor: D-pad and stick the arrows, shoulders - and +,
  // south Enter, east Esc. Two pads play as one.
  var padSent = {};
  function padWanted(pad, want) {
    var b = function (i) { return pad.buttons[i] && (pad.buttons[i].pressed || pad.buttons[i].value > 0.5); };
    var x = pad.axes[0] || 0, y = pad.axes[1] || 0;
    var left = b(14) || x < -0.25, right = b(15) || x > 0.25;
    if (editor) {
      var up = b(12) || y < -0.25, down = b(13) || y > 0.25;
      if (left) want[U.Left] = 1;
      if (right) want[U.Right] = 1;
      if (up) want[U.Up] = 1;
      if (down) want[U.Down] = 1;
      if (b(4)) want[U.KeypadMinus] = 1;
      if (b(5)) want[U.KeypadPlus] = 1;
      if (b(0)) want[U.Return] = 1;
      if (b(1)) want[U.Escape] = 1;
      return;
    }
    if (left) want[playKey(0)] = 1;
    if (right) want[playKey(1)] = 1;
    if (b(0) || b(7)) want[playKey(2)] = 1;
    if (b(9)) want[U.Return] = 1;
    if (b(8)) want[U.Escape] = 1;
    if (b(12)) want[U.Up] = 1;
    if (b(13)) want[U.Down] = 1;
    if (b(3)) want[U.F1] = 1;
    if (b(2)) want[U.Pause] = 1;
  }
  // Pads are looked at only while one is connected: asking the browser for them keeps a
  // polling thread of its own busy. (Chromium tells of a pad once a button is pressed.)
  var padsConnected = 0, polling = false;
  function releasePads() {
    Object.keys(padSent).forEach(function (u) { press(+u, false); });
    padSent = {};
  }
  function pollPads() {
    if (!padsConnected || window.zkState === 'ended') {
      polling = false;
      releasePads();
      return;
    }
    if (running() && navigator.getGamepads) {
      var want = {};
      var pads = [];
      try { pads = navigator.getGamepads() || []; } catch (e) {}
      for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) padWanted(pads[i], want);
      Object.keys(padSent).forEach(function (u) { if (!want[u]) { press(+u, false); delete padSent[u]; } });
      Object.keys(want).forEach(function (u) { if (!padSent[u]) { press(+u, true); padSent[u] = 1; } });
    }
    requestAnimationFrame(pollPads);
  }
  function startPolling() {
    if (polling || !padsConnected || !running()) return;
    polling = true;
    requestAnimationFrame(pollPads);
  }
  // Even listening for a pad keeps a polling thread of Chromium's busy (about 1.5 % of a
  // core), so the page listens only once the player says a pad is there; the choice is
  // remembered in the browser.
  var padsWanted = false;
  function wantPads(on) {
    if (on && !padsWanted) {
      window.addEventListener('gamepadconnected', padConnected);
      window.addEventListener('gamepaddisconnected', padDisconnected);
    } else if (!on && padsWanted) {
      window.removeEventListener('gamepadconnected', padConnected);
      window.removeEventListener('gamepaddisconnected', padDisconnected);
      padsConnected = 0;
    }
    padsWanted = on;
    padChoice.checked = on;
    try { localStorage.setItem('zk-pads', on ? '1' : '0'); } catch (e) {}
    if (running()) fillLegend();
  }
  function padConnected() {
    padsConnected++;
    if (running()) fillLegend();
    startPolling();
  }
  function padDisconnected() {
    padsConnected = Math.max(0, padsConnected - 1);
    if (running()) fillLegend();
  }
  var padChoice = el('input', {id: 'usepad', type: 'checkbox'});
  var padLabel = el('label', {id: 'padchoice', title: 'Listen for a gamepad (then press one of its buttons)'});
  padLabel.appendChild(padChoice);
  padLabel.appendChild(document.createTextNode(' Play with a gamepad'));
  padChoice.addEventListener('change', function () {
    wantPads(padChoice.checked);
    if (window.zkState === 'running') canvas.focus();
  });
  document.getElementById('side').insertBefore(padLabel, document.getElementById('fileform'));
  var padStored = null;
  try { padStored = localStorage.getItem('zk-pads'); } catch (e) {}
  if (padStored === '1') wantPads(true);
  // The host lets every key go when the focus goes: the pad presses again what is held.
  window.addEventListener('blur', function () { padSent = {}; });
  canvas.addEventListener('blur', function () { padSent = {}; });

  // ---- the files the browser keeps: download, upload -------------------------------------
  var fileList = document.getElementById('files');
  var fileNote = document.getElementById('filenote');
  function isKeptName(name) {
    // zklevel.0 is the play-test's scratch level, the tab's own: not one of the player's files.
    var m = /^zklevel\.([1-9][0-9]{0,4})$/.exec(name);
    return name === 'zkrent.cfg' || (m && +m[1] <= 65535);
  }
  function gameFolderFiles() {
    if (!window.Module || !Module.FS) return [];
    var names = [];
    try {
      names = Module.FS.readdir('/game').filter(function (n) {
        return isKeptName(n) && Module.FS.isFile(Module.FS.stat('/game/' + n).mode);
      });
    } catch (e) {}
    return names.sort(function (a, b) {
      var na = a === 'zkrent.cfg' ? -1 : +a.slice(8), nb = b === 'zkrent.cfg' ? -1 : +b.slice(8);
      return na - nb;
    });
  }
  function fillFiles() {
    var keep = fileList.value;
    fileList.textContent = '';
    gameFolderFiles().forEach(function (n) {
      var size = Module.FS.stat('/game/' + n).size;
      var what = n === 'zkrent.cfg' ? 'settings' : 'level ' + n.slice(8) + ', ' + (size - 14) / 12 + ' enemies';
      fileList.appendChild(el('option', {value: n}, n + ' (' + what + ')'));
    });
    if (keep && fileList.querySelector('option[value="' + keep + '"]')) fileList.value = keep;
    showPictures();
  }
  fileList.addEventListener('focus', fillFiles);
  fileList.addEventListener('change', markChosen);

  // ---- the levels' small pictures ----------------------------------------------------------
  // Each level in the list is shown as the editor draws it. A second copy of the module, in a
  // hidden frame of its own, runs the editor headless (no sleeping, machine time jumps) in a
  // folder holding the game's pictures and that one level, opens the level and takes a shot;
  // the page only scales the shot down. The running program, its files and its recording
  // never see any of it. One copy runs at a time, and a level is drawn again only when its
  // bytes change.
  var pictureBox = document.getElementById('pictures');
  var moduleParts = null;    // {glue, code (compiled), data} once the page has loaded them
  var pictures = {};         // name + ' ' + the level's bytes in base64 -> {png: Promise, figure}
  var pictureTurn = Promise.resolve();
  var kPictureWidth = 160, kPictureHeight = 100;
  function pictureScript(number) {
    return 'wait 300\ntap F5\nwait 100\ntype ' + number + '\ntap Return\nwait 300\nshot level.png\n' +
           'tap Escape\nwait 200\n';
  }
  function drawnByTheEditor(name, bytes) {
    return new Promise(function (resolve, reject) {
      var frame = document.createElement('iframe');
      frame.hidden = true;
      frame.tabIndex = -1;
      frame.setAttribute('aria-hidden', 'true');
      document.body.appendChild(frame);
      var w = frame.contentWindow, over = false, said = [];
      // The frame's own arrays, so the module there sees nothing of this page's.
      var own = function (from) { var to = new w.Uint8Array(from.length); to.set(from); return to; };
      var finish = function (png, why) {
        if (over) return;
        over = true;
        setTimeout(function () { frame.remove(); });
        if (png) resolve(png);
        else reject(new Error(name + ' could not be drawn: ' + (why || said.join(' '))));
      };
      var files = {};
      files[name] = own(bytes);
      w.Module = {
        thisProgram: 'zkedit',
        arguments: ['--headless', '/zk-script.txt'],
        zkScript: pictureScript(name.slice(8)),
        zkRunFiles: files,
        print: function () {},
        printErr: function (line) { said.push(line); },
        getPreloadedPackage: function () { return own(new Uint8Array(moduleParts.data)).buffer; },
        instantiateWasm: function (imports, success) {
          moduleParts.code.then(function (code) {
            return w.WebAssembly.instantiate(code, imports).then(function (instance) { success(instance, code); });
          }).catch(function (e) { finish(null, e.message); });
          return {};
        },
        onExit: function () {
          var out = w.Module.zkOutputFiles ? w.Module.zkOutputFiles()['level.png'] : null;
          finish(out && new Uint8Array(out));
        },
        onAbort: function (what) { finish(null, String(what)); },
      };
      var s = frame.contentDocument.createElement('script');
      s.textContent = moduleParts.glue;
      frame.contentDocument.body.appendChild(s);
    });
  }
  function markChosen() {
    Array.prototype.forEach.call(pictureBox.children, function (f) {
      f.classList.toggle('chosen', f.getAttribute('data-name') === fileList.value);
    });
  }
  // The small picture is an image, not a canvas: a canvas is a layer of its own that the
  // browser visits again at every picture the program's screen shows, an image is painted
  // once with the rest of the side panel.
  function pictureFigure(name, size, png) {
    var figure = el('figure', {'data-name': name, title: name});
    var picture = el('img', {width: kPictureWidth, height: kPictureHeight, alt: name});
    figure.appendChild(picture);
    figure.appendChild(el('figcaption', null, name.slice(8) + ': ' + (size - 14) / 12 + (size === 26 ? ' enemy' : ' enemies')));
    figure.addEventListener('click', function () {
      fileList.value = name;
      markChosen();
    });
    png.then(function (bytes) {
      var url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      return new Promise(function (resolve, reject) {
        picture.onload = function () { URL.revokeObjectURL(url); resolve(); };
        picture.onerror = function () { URL.revokeObjectURL(url); reject(new Error(name + ' could not be shown')); };
        picture.src = url;
      });
    }).then(function () {
      figure.classList.add('drawn');
    }, function (e) {
      figure.classList.add('failed');
      figure.title = e.message;
      console.warn(e.message);
    });
    return figure;
  }
  function showPictures() {
    if (!pictureBox || !moduleParts || Module.zkScript != null) return;
    var now = {};
    var figures = gameFolderFiles().filter(function (n) { return n !== 'zkrent.cfg'; }).map(function (n) {
      var bytes = Module.FS.readFile('/game/' + n);
      var key = n + ' ' + base64(bytes);
      var known = now[key] = pictures[key];
      if (!known) {
        var png = pictureTurn = pictureTurn.catch(function () {})
                                           .then(function () { return drawnByTheEditor(n, bytes); });
        known = now[key] = {png: png, figure: pictureFigure(n, bytes.length, png)};
      }
      return known.figure;
    });
    pictures = now;
    pictureBox.replaceChildren.apply(pictureBox, figures);
    markChosen();
  }
  // For tests: a level's picture as the editor's shot (PNG, base64), once drawn.
  window.zkLevelPicture = function (name) {
    var key = Object.keys(pictures).filter(function (k) { return k.split(' ')[0] === name; })[0];
    return key ? pictures[key].png.then(base64) : Promise.resolve(null);
  };
  document.getElementById('download').addEventListener('click', function () {
    var name = fileList.value;
    if (!name) return;
    var bytes = Module.FS.readFile('/game/' + name);
    download(name, new Blob([bytes], {type: 'application/octet-stream'})).click();
    note(name + ' downloaded.');
    if (window.zkState === 'running') canvas.focus();
  });
  // Whether a file can be used is asked of the program's own readers in the module: "" when
  // it can, else the reason in one line. Also what a shared file goes through.
  function CheckUpload(name, bytes) {
    if (!window.Module || !Module._zk_web_check_upload || !Module.HEAPU8)
      return name + ' cannot be checked before the program has loaded';
    var nameBytes = new TextEncoder().encode(name);
    var at = Module._malloc(nameBytes.length + 1), data = Module._malloc(Math.max(1, bytes.length));
    if (!at || !data) return name + ' is too large for this page';
    Module.HEAPU8.set(nameBytes, at);
    Module.HEAPU8[at + nameBytes.length] = 0;
    Module.HEAPU8.set(bytes, data);
    var answer = Module.UTF8ToString(Module._zk_web_check_upload(at, data, bytes.length));
    Module._free(at);
    Module._free(data);
    return answer;
  }
  window.zkCheckUpload = CheckUpload;
  function note(text, problem) {  // each note is about the last thing done
    fileNote.textContent = text;
    fileNote.className = problem ? 'problem' : '';
  }
  function notKeptNote(name) {
    return name + ' is in this page only: this browser keeps no files for this page, so it lasts' +
           ' until the tab closes; use Download to keep it.';
  }
  window.zkUpload = function (name, bytes) {  // also the tests' way in
    var no = CheckUpload(name, bytes);
    if (no) {
      note('Not taken: ' + no + '.', true);
      return Promise.resolve(false);
    }
    if (gameFolderFiles().indexOf(name) >= 0 &&
        !confirm(name + ' is already in this browser. Replace it with the file from your disk?')) {
      note(name + ' kept as it was.');
      return Promise.resolve(false);
    }
    Module.FS.writeFile('/game/' + name, bytes);
    return new Promise(function (resolve) {
      Module.zkKeepFiles(function (problem) {
        fillFiles();
        fileList.value = name;
        if (problem != null) note(notKeptNote(name), true);
        else note(name + ' is in the browser now' +
                  (name === 'zkrent.cfg' ? ' (read when a program starts).' : editor ? ': open it with F5.' : '.'));
        resolve(true);
      });
    });
  };
  // Forget: one file leaves the browser; a level the game came with is its own again.
  window.zkForgetFile = function (name) {
    return new Promise(function (resolve) {
      if (!name || !Module.zkForget) return resolve(false);
      var shipped = Module.FS.analyzePath('/assets/' + name).exists;
      if (!confirm('Forget ' + name + ' in this browser?' +
                   (shipped ? ' The game\'s own ' + name + ' takes its place.' : ''))) {
        note(name + ' kept as it was.');
        return resolve(false);
      }
      Module.zkForget(name, function (problem) {
        fillFiles();
        if (problem != null) note(name + ' could not be forgotten: the browser\'s storage failed' +
                                  (problem ? ' (' + problem + ')' : '') + '.', true);
        else note(name + (shipped ? ' is the game\'s own again.' : ' is forgotten.'));
        resolve(problem == null);
      });
    });
  };
  document.getElementById('forgetfile').addEventListener('click', function () {
    window.zkForgetFile(fileList.value).then(function () {
      if (window.zkState === 'running') canvas.focus();
    });
  });
  var uploadInput = document.getElementById('uploadfile');
  document.getElementById('upload').addEventListener('click', function () { uploadInput.click(); });
  uploadInput.addEventListener('change', function () {
    var files = Array.prototype.slice.call(uploadInput.files);
    uploadInput.value = '';
    files.reduce(function (p, f) {
      return p.then(function () { return f.arrayBuffer(); })
              .then(function (buf) { return window.zkUpload(f.name, new Uint8Array(buf)); });
    }, Promise.resolve()).then(function () { canvas.focus(); });
  });

  // ---- the browser's storage, said plainly -----------------------------------------------
  function sentence(problem) { return problem.charAt(0).toUpperCase() + problem.slice(1) + '.'; }
  function storageProblem(problem) {
    storageLine.textContent = 'This browser keeps no files for this page: levels last until the tab' +
      ' closes. ' + (problem ? sentence(problem) + ' ' : '') + 'Use Download to keep a level.';
    storageLine.className = 'problem';
  }
  function storageFull() {
    storageLine.textContent = 'The browser\'s storage for this page is full: a level saved now lasts' +
      ' until the tab closes. Make room in the browser\'s site settings, or use Download to keep a level.';
    storageLine.className = 'problem';
  }
  function notKept(names, problem) {
    storageLine.textContent = (names.length ? names.join(', ') + ' saved in this page only, until the tab closes. ' : '') +
      (problem ? sentence(problem) : 'This browser keeps no files for this page.') + ' Use Download to keep them.';
    storageLine.className = 'problem';
    window.zkNotKept = (window.zkNotKept || []).concat(names);
    fillFiles();
  }

  // Leaving the editor with a level that shows MODIFIED or keys and speeds changed in F3 and
  // not saved (or files not yet kept) asks first.
  window.addEventListener('beforeunload', function (e) {
    if (window.zkState !== 'running' || !window.Module) return;
    var modified = editor && ((Module._zk_web_level_modified && Module._zk_web_level_modified()) ||
                              (Module._zk_web_settings_modified && Module._zk_web_settings_modified()));
    var unkept = Module.zkKeepBusy && Module.zkKeepBusy();
    if (modified || unkept) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // ---- the end of a run ------------------------------------------------------------------
  function ended(status) {
    if (window.zkState === 'ended') return;
    window.zkState = 'ended';
    window.zkExitStatus = status;
    document.body.classList.add('ended');
    var lines = stdout.slice();
    while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
    closing.textContent = lines.join('\n');
    var text = program + ' has ended (exit code ' + status + ').';
    if (stderr.length) text += '\n' + stderr.join('\n');
    say(text + ' Restart starts it again.');
    fillFiles();
    if (recording) {
      try {
        window.zkRecording = Module.FS.readFile('/zk-record.txt', {encoding: 'utf8'});
        outputs.appendChild(download(program + '-session.txt',
                                     new Blob([window.zkRecording], {type: 'text/plain'})));
      } catch (e) {}
    }
    if (Module.zkScript != null) {
      var files = Module.zkOutputFiles ? Module.zkOutputFiles() : {};
      var result = {status: status, stdout: stdout, stderr: stderr, files: {}};
      Object.keys(files).sort().forEach(function (name) {
        result.files[name] = base64(files[name]);
        outputs.appendChild(download(name, new Blob([files[name]])));
      });
      window.zkResult = result;
      // The canvas shows the script's last shot: a scripted run draws nothing as it goes.
      var last = null;
      Module.zkScript.split('\n').forEach(function (line) {
        var m = /^\s*shot\s+(\S+)/.exec(line);
        if (m && files[m[1]]) last = files[m[1]];
      });
      if (last && window.createImageBitmap) {
        createImageBitmap(new Blob([last], {type: 'image/png'})).then(function (picture) {
          canvas.width = picture.width;
          canvas.height = picture.height;
          canvas.getContext('2d').drawImage(picture, 0, 0);
        });
      }
    }
  }

  var recording = params.has('record');

  // ---- loading: the module's code, its glue and its data, counted together ---------------
  // One module holds both programs (zkpages.*), so both pages load the same files once. The
  // count is of decoded bytes against the sizes the build wrote (zk-sizes.json), whatever a
  // server compresses.
  var kModule = 'zkpages';
  var loaded = window.zkLoading = {js: [0, 0], wasm: [0, 0], data: [0, 0]};
  function showLoading() {
    if (window.zkState !== 'loading') return;
    var got = 0, total = 0;
    Object.keys(loaded).forEach(function (k) { got += loaded[k][0]; total += loaded[k][1]; });
    var kb = function (n) { return Math.round(n / 1024); };
    say(total && got < total ? 'Loading\u2026 ' + kb(got) + ' of ' + kb(total) + ' KB'
                             : 'Starting\u2026');
  }
  function fetchCounted(url, slot, size) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
      // The decoded size from the build, else an uncompressed transfer's length.
      var length = size || (r.headers.get('Content-Encoding') ? 0 : +r.headers.get('Content-Length') || 0);
      loaded[slot][1] = length;
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader(), parts = [], got = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var out = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { out.set(p, at); at += p.length; });
            loaded[slot] = [got, got];
            showLoading();
            return out.buffer;
          }
          parts.push(step.value);
          got += step.value.length;
          loaded[slot][0] = got;
          if (loaded[slot][1] < got) loaded[slot][1] = got;
          showLoading();
          return pump();
        });
      }
      return pump();
    });
  }

  function start(script) {
    var args = script != null ? ['--headless', '/zk-script.txt'] : [];
    if (recording) args.push('--record', '/zk-record.txt');
    var sizes = fetch('zk-sizes.json').then(function (r) { return r.ok ? r.json() : {}; })
                                      .catch(function () { return {}; });
    var file = function (name, slot) {
      return sizes.then(function (known) { return fetchCounted(name, slot, known[name]); });
    };
    var wasm = file(kModule + '.wasm', 'wasm'), data = file(kModule + '.data', 'data');
    var glue = file(kModule + '.js', 'js');
    var dataBytes = null;
    window.Module = {
      canvas: canvas,
      thisProgram: program,  // the module runs the program the page names
      arguments: args,
      zkScript: script,
      print: function (line) { stdout.push(line); console.log(line); },
      printErr: function (line) { stderr.push(line); console.warn(line); },
      setStatus: function (text) {
        if (text && window.zkState === 'loading' && !/^Downloading|\(\d+\/\d+\)/.test(text)) say(text);
      },
      getPreloadedPackage: function () { return dataBytes; },
      instantiateWasm: function (imports, success) {
        wasm.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
            .then(function (r) { success(r.instance, r.module); },
                  function (e) { say(kModule + '.wasm cannot be loaded: ' + e.message); });
        return {};
      },
      zkStarted: function () {
        window.zkState = 'running';
        say('');
        fillLegend();
        fillKeys();
        fillTouch();
        fillTyping();
        fillFiles();
        canvas.focus();
        startPolling();
      },
      zkStorageProblem: storageProblem,
      zkStorageFull: storageFull,
      zkNotKept: notKept,
      zkFilesChanged: function () { fillFiles(); if (!editor) fillLegend(); },
      onExit: ended,
      onAbort: function (what) { stderr.push(String(what)); ended(-1); },
    };
    if (script != null) {
      window.zkState = 'running';
      document.body.classList.add('scripted');
      say('Running the script\u2026');
    }
    // The glue runs once the data is here, so the module finds it ready.
    Promise.all([glue, data]).then(function (parts) {
      dataBytes = parts[1];
      moduleParts = {glue: new TextDecoder().decode(parts[0]), data: dataBytes,
                     code: wasm.then(function (bytes) { return WebAssembly.compile(bytes); })};
      var s = document.createElement('script');
      s.textContent = moduleParts.glue + '\n//# sourceURL=' + kModule + '.js';
      document.body.appendChild(s);
    }, function (e) { say('The program cannot be loaded (' + e.message + '): build the pages with make web.'); });
  }

  if (params.has('script')) {
    start(params.get('script'));
  } else if (params.has('scripturl')) {
    fetch(params.get('scripturl'))
      .then(function (r) { if (!r.ok) throw new Error(r.status + ' ' + r.statusText); return r.text(); })
      .then(start, function (e) { say('The script cannot be fetched: ' + e.message); });
  } else {
    start(null);
  }
})();
