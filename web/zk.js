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
  // In fullscreen the browser may let the page have every key (Ctrl+W, Ctrl+N, Ctrl+Tab).
  document.addEventListener('fullscreenchange', function () {
    var kb = navigator.keyboard;
    if (document.fullscreenElement) {
      if (kb && kb.lock) {
        kb.lock().then(function () {
          fullNote.textContent = 'Fullscreen: every key reaches the program; hold Esc to leave.';
        }, function () {
          fullNote.textContent = 'Fullscreen: this browser keeps Ctrl+W, Ctrl+T and Ctrl+N.';
        });
      } else {
        fullNote.textContent = 'Fullscreen: this browser keeps Ctrl+W, Ctrl+T and Ctrl+N (no keyboard lock).';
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

  // Alt+Enter belongs to the page, as it belongs to the window on the desktop.
  window.addEventListener('keydown', function (e) {
    if (e.code === 'Enter' && e.altKey && !e.repeat) {
      e.preventDefault();
      fullscreen();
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
    // (fire) sees it down.
    var held = false, downAt = 0, key = 0;
    function up() {
      if (!held) return;
      held = false;
      b.classList.remove('down');
      var k = key;
      setTimeout(function () { press(k, false); }, Math.max(0, 60 - (performance.now() - downAt)));
    }
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (b.setPointerCapture) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      if (held) return;
      held = true;
      downAt = performance.now();
      key = usage();
      b.classList.add('down');
      press(key, true);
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
    legend.appendChild(el('p', {'class': 'hint'}, editor
      ? 'The keys F3 sets are the game\'s. Keys held with Ctrl or Alt stay the browser\'s; Tab leaves the screen.'
      : 'Keys are set in the editor (F3). Click the screen to give it the keys; Tab leaves it. A pad plays too.'));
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
  function pollPads() {
    if (running() && navigator.getGamepads) {
      var want = {};
      var pads = [];
      try { pads = navigator.getGamepads() || []; } catch (e) {}
      for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) padWanted(pads[i], want);
      Object.keys(padSent).forEach(function (u) { if (!want[u]) { press(+u, false); delete padSent[u]; } });
      Object.keys(want).forEach(function (u) { if (!padSent[u]) { press(+u, true); padSent[u] = 1; } });
    }
    if (window.zkState !== 'ended') requestAnimationFrame(pollPads);
  }
  // The host lets every key go when the focus goes: the pad presses again what is held.
  window.addEventListener('blur', function () { padSent = {}; });
  canvas.addEventListener('blur', function () { padSent = {}; });

  // ---- the files the browser keeps: download, upload -------------------------------------
  var fileList = document.getElementById('files');
  var fileNote = document.getElementById('filenote');
  function isKeptName(name) {
    var m = /^zklevel\.(0|[1-9][0-9]{0,4})$/.exec(name);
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
  }
  fileList.addEventListener('focus', fillFiles);
  document.getElementById('download').addEventListener('click', function () {
    var name = fileList.value;
    if (!name) return;
    var bytes = Module.FS.readFile('/game/' + name);
    download(name, new Blob([bytes], {type: 'application/octet-stream'})).click();
    if (window.zkState === 'running') canvas.focus();
  });
  // What a level or the settings file must look like: the name the programs use and a size
  // the format allows (a level: 14 bytes of settings and 12 a enemy; the settings: 21).
  function refusal(name, size) {
    if (!isKeptName(name))
      return name + ' is not a level or settings file: they are named zklevel.<number> (zklevel.1 ... zklevel.65535) or zkrent.cfg';
    if (name === 'zkrent.cfg' && size !== 21)
      return name + ' has ' + size + ' bytes: a settings file has 21';
    if (name !== 'zkrent.cfg' && (size < 14 || (size - 14) % 12 !== 0))
      return name + ' has ' + size + ' bytes: a level has 14 and 12 more for each enemy';
    return null;
  }
  window.zkUpload = function (name, bytes) {  // also the tests' way in
    var no = refusal(name, bytes.length);
    if (no) {
      fileNote.textContent = 'Not taken: ' + no + '.';
      fileNote.className = 'problem';
      return Promise.resolve(false);
    }
    if (gameFolderFiles().indexOf(name) >= 0 &&
        !confirm(name + ' is already in this browser. Replace it with the file from your disk?')) {
      fileNote.textContent = name + ' kept as it was.';
      fileNote.className = '';
      return Promise.resolve(false);
    }
    Module.FS.writeFile('/game/' + name, bytes);
    return new Promise(function (resolve) {
      Module.zkKeepFiles(function () {
        fillFiles();
        fileList.value = name;
        if (fileNote.className !== 'problem') {
          fileNote.textContent = name + ' is in the browser now' +
            (name === 'zkrent.cfg' ? ' (read when a program starts).' : editor ? ': open it with F5.' : '.');
          fileNote.className = '';
        }
        resolve(true);
      });
    });
  };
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
  function storageProblem(problem) {
    storageLine.textContent = 'Levels can\'t be kept in this browser: ' + problem +
      '. The programs run from memory; use Download to keep your levels.';
    storageLine.className = 'problem';
  }
  function notKept(names, problem) {
    storageLine.textContent = (names.length ? names.join(', ') + ' saved in this page only. ' : '') +
      'Levels can\'t be kept in this browser: ' + problem + '; use Download to keep them.';
    storageLine.className = 'problem';
    window.zkNotKept = (window.zkNotKept || []).concat(names);
    fillFiles();
  }

  // Leaving the editor with a level that shows MODIFIED (or files not yet kept) asks first.
  window.addEventListener('beforeunload', function (e) {
    if (window.zkState !== 'running' || !window.Module) return;
    var modified = editor && Module._zk_web_level_modified && Module._zk_web_level_modified();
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

  // ---- loading: the program's code and its data, counted together ------------------------
  var loaded = window.zkLoading = {wasm: [0, 0], data: [0, 0]};
  function showLoading() {
    var got = loaded.wasm[0] + loaded.data[0], total = loaded.wasm[1] + loaded.data[1];
    if (window.zkState !== 'loading') return;
    var kb = function (n) { return Math.round(n / 1024); };
    say(total && got < total ? 'Loading\u2026 ' + kb(got) + ' of ' + kb(total) + ' KB'
                             : 'Starting\u2026');
  }
  function fetchCounted(url, slot) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
      // A compressed transfer's length is not the length of what arrives: the count is then
      // of what arrived only.
      var length = r.headers.get('Content-Encoding') ? 0 : +r.headers.get('Content-Length') || 0;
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
          if (loaded[slot][1] < got) loaded[slot][1] = 0;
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
    window.Module = {
      canvas: canvas,
      arguments: args,
      zkScript: script,
      print: function (line) { stdout.push(line); console.log(line); },
      printErr: function (line) { stderr.push(line); console.warn(line); },
      setStatus: function (text) {
        var m = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (m) {
          loaded.data = [+m[1], +m[2]];
          showLoading();
        } else if (text && window.zkState === 'loading' && !/^Downloading/.test(text)) {
          say(text);
        }
      },
      instantiateWasm: function (imports, success) {
        fetchCounted(program + '.wasm', 'wasm')
          .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
          .then(function (r) { success(r.instance, r.module); },
                function (e) { say(program + '.wasm cannot be loaded: ' + e.message); });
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
        requestAnimationFrame(pollPads);
      },
      zkStorageProblem: storageProblem,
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
    var s = document.createElement('script');
    s.src = program + '.js';
    s.onerror = function () { say(program + '.js cannot be loaded: build the pages with make web.'); };
    document.body.appendChild(s);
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
