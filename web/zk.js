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

  // ---- the program's description, read from the module ----------------------------------
  // Its legend, buttons, touch controls, pads and file names are the program's own facts: the
  // module hands them over as data (host/page_description.h), the page only lays them out.
  function running() { return window.zkState === 'running' && window.Module && Module._zk_web_key; }
  var about = null;  // the last description read: it stays when the program has ended
  function described() {
    var text = running() && Module._zk_web_program ? Module.UTF8ToString(Module._zk_web_program()) : '';
    if (text) about = JSON.parse(text);
    return about;
  }
  window.zkProgram = described;
  function press(usage, down) {
    if (running() && usage) Module._zk_web_key(usage, down ? 1 : 0);
  }
  function playKey(which) {  // the game's move left, move right and fire keys, from zkrent.cfg
    return running() && Module._zk_web_play_key ? Module._zk_web_play_key(which) : 0;
  }
  // What a file of the game folder is to the programs, from the module (zk-fs.js): {kind:
  // 'level', number, enemies, players} (enemies null for a size no level has, players false for
  // a program's scratch level), {kind: 'settings'} or {kind: 'other'}.
  function fileFacts(name, size) {
    if (!window.Module || !Module._zk_web_file_facts || !Module.zkFileFacts) return {kind: 'other'};
    return Module.zkFileFacts(name, size);
  }
  window.zkFileFacts = fileFacts;

  // ---- the screen: screenshot, fullscreen with the keyboard lock, scale ------------------
  // The program's side makes the picture and names it, as the window's screenshots are;
  // it comes back through Module.zkSaveShot.
  function screenshot() {
    if (running() && Module._zk_web_screenshot) Module._zk_web_screenshot();
  }

  var fullNote = document.getElementById('fullnote');
  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(function () {});
  }
  // In fullscreen the browser may let the page have every key (Ctrl+W, Ctrl+N, Ctrl+Tab) but
  // Escape, which stays the browser's: one Esc leaves fullscreen, the next reaches the program.
  // The keys are those of the host's key table (KeyboardEvent.code), from the module.
  function lockedCodes() {
    var codes = window.Module && Module._zk_web_key_codes ? JSON.parse(Module.UTF8ToString(Module._zk_web_key_codes())) : [];
    return codes.filter(function (code) { return code !== 'Escape'; });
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
    var program = described();
    if (!program) return;
    var table = el('table');
    program.legend.forEach(function (r) { table.appendChild(row(r[0], r[1])); });
    legend.appendChild(el('h2', {}, 'Keys'));
    legend.appendChild(table);
    if (padsWanted && !padsConnected) {
      legend.appendChild(el('p', {'class': 'hint', id: 'padwait'}, 'Press a button on the pad to start it.'));
    } else if (padsConnected) {
      var pad = el('table', {id: 'padlegend'});
      program.padLegend.forEach(function (r) { pad.appendChild(row(r[0], r[1])); });
      legend.appendChild(el('h2', {}, 'Pad'));
      legend.appendChild(pad);
    }
    legend.appendChild(el('p', {'class': 'hint'}, program.hint));
  }
  // A button of the description presses a fixed key, or a play key as the program has it now.
  function keyOf(button) {
    return button.play >= 0 ? function () { return playKey(button.play); } : fixed(button.usage);
  }
  function fillKeys() {
    keyBar.textContent = '';
    if (!about) return;
    about.buttons.forEach(function (k) {
      var b = keyButton(k.label, keyOf(k), k.title);
      b.id = 'key-' + k.id;
      keyBar.appendChild(b);
    });
  }
  // Touch: the program's controls under the screen (the game: left, right, fire, Enter, Esc).
  function fillTouch() {
    touchBar.textContent = '';
    if (!about) return;
    about.touch.forEach(function (c) {
      var b = keyButton(c.label, keyOf(c));
      b.id = 'touch-' + c.id;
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
  // under the touch controls whose characters the module presses as the keys that type them.
  function typeChar(c) {
    if (running() && Module._zk_web_type) Module._zk_web_type(c.charCodeAt(0));
  }
  function fillTyping() {
    if (!about || !about.typing) return;
    var box = el('input', {id: 'typing', type: 'text', autocomplete: 'off', autocapitalize: 'off',
                           'aria-label': 'type into the program', placeholder: 'Type here'});
    box.value = ' ';  // a character to delete, so that Backspace is seen too
    box.addEventListener('input', function () {
      var v = box.value;
      if (v.length === 0) {
        typeChar('\b');
      } else {
        for (var i = 1; i < v.length; i++) typeChar(v.charAt(i));
      }
      box.value = ' ';
    });
    box.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') {
        e.preventDefault();
        typeChar('\r');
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
  // The page reads each pad's buttons (the browser's standard layout, one bit a button) and
  // left stick at every display frame and hands them to the module, which presses keys by the
  // program's own pad table, counting two pads and the D-pad and stick as one.
  var padsSeen = {};
  function padState(pad) {
    var mask = 0;
    for (var i = 0; i < pad.buttons.length && i < 31; i++)
      if (pad.buttons[i] && (pad.buttons[i].pressed || pad.buttons[i].value > 0.5)) mask |= 1 << i;
    Module._zk_web_pad(pad.index, mask, pad.axes[0] || 0, pad.axes[1] || 0);
    padsSeen[pad.index] = true;
  }
  // Pads are looked at only while one is connected: asking the browser for them keeps a
  // polling thread of its own busy. (Chromium tells of a pad once a button is pressed.)
  var padsConnected = 0, polling = false;
  function releasePads() {
    if (window.Module && Module._zk_web_pad_gone)
      Object.keys(padsSeen).forEach(function (i) { Module._zk_web_pad_gone(+i); });
    padsSeen = {};
  }
  function pollPads() {
    if (!padsConnected || window.zkState === 'ended' || window.zkState === 'failed') {
      polling = false;
      releasePads();
      return;
    }
    if (running() && navigator.getGamepads && Module._zk_web_pad) {
      var pads = [];
      try { pads = navigator.getGamepads() || []; } catch (e) {}
      for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) padState(pads[i]);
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
  function padDisconnected(e) {
    padsConnected = Math.max(0, padsConnected - 1);
    if (e && e.gamepad && padsSeen[e.gamepad.index] && running()) {
      Module._zk_web_pad_gone(e.gamepad.index);
      delete padsSeen[e.gamepad.index];
    }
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
  // The host lets every key go when the focus goes, and a pad held presses again.

  // ---- the files the browser keeps: download, upload -------------------------------------
  var fileList = document.getElementById('files');
  var fileNote = document.getElementById('filenote');
  function isKeptName(name) {
    // A program's scratch level (the play-test's) is the tab's own: not one of the player's.
    var facts = fileFacts(name, 0);
    return facts.kind === 'settings' || (facts.kind === 'level' && facts.players);
  }
  function gameFolderFiles() {
    if (!window.Module || !Module.FS) return [];
    var names = [];
    try {
      names = Module.FS.readdir('/game').filter(function (n) {
        return isKeptName(n) && Module.FS.isFile(Module.FS.stat('/game/' + n).mode);
      });
    } catch (e) {}
    var order = function (name) { var f = fileFacts(name, 0); return f.kind === 'level' ? f.number : -1; };
    return names.sort(function (a, b) { return order(a) - order(b); });
  }
  function fillFiles() {
    var keep = fileList.value;
    fileList.textContent = '';
    gameFolderFiles().forEach(function (n) {
      var facts = fileFacts(n, Module.FS.stat('/game/' + n).size);
      var what = facts.kind === 'settings' ? 'settings' : 'level ' + facts.number + ', ' + facts.enemies + ' enemies';
      var mark = facts.kind === 'settings' ? '' : markOf(n);
      fileList.appendChild(el('option', mark ? {value: n, 'class': 'warned'} : {value: n},
                              n + ' (' + what + ')' + (mark ? ' \u26a0 ' + mark : '')));
    });
    if (keep && fileList.querySelector('option[value="' + keep + '"]')) fileList.value = keep;
    showPictures();
  }
  fileList.addEventListener('focus', fillFiles);
  fileList.addEventListener('change', markChosen);

  // ---- the levels' small pictures ----------------------------------------------------------
  // Each level in the list is shown as the editor draws it right after opening it: the
  // module's editor draws its field for the level's bytes with the game's pictures and hands
  // back the PNG, which the page only scales down. The running program, its files and its
  // recording never see any of it. A level is drawn again only when its bytes change.
  var pictureBox = document.getElementById('pictures');
  var moduleParts = null;    // {glue, code (compiled), data} once the page has loaded them
  var pictures = {};         // name + ' ' + the level's bytes in base64 -> {png: Promise, figure}
  var pictureTurn = Promise.resolve();
  var kPictureWidth = 160, kPictureHeight = 100;
  function drawnByTheEditor(name, bytes) {
    return new Promise(function (resolve, reject) {
      var number = fileFacts(name, bytes.length).number;
      var data = Module._malloc(Math.max(1, bytes.length)), sizeAt = Module._malloc(4);
      Module.HEAPU8.set(bytes, data);
      var at = Module._zk_web_level_picture(data, bytes.length, number, sizeAt);
      var size = Module.HEAP32[sizeAt >> 2];
      var png = size ? Module.HEAPU8.slice(at, at + size) : null;
      Module._free(data);
      Module._free(sizeAt);
      if (png) resolve(png);
      else reject(new Error(name + ' could not be drawn: ' +
                            Module.UTF8ToString(Module._zk_web_level_picture_problem())));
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
    var facts = fileFacts(name, size);
    figure.appendChild(el('figcaption', null, facts.number + ': ' + facts.enemies + (facts.enemies === 1 ? ' enemy' : ' enemies')));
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
    if (!pictureBox || !window.Module || !Module._zk_web_level_picture || !Module.HEAPU8 ||
        Module.zkScript != null) return;
    var now = {};
    var figures = gameFolderFiles().filter(function (n) { return fileFacts(n, 0).kind === 'level'; }).map(function (n) {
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

  // ---- a shared level tried before it is kept ------------------------------------------
  // A program run headless in a hidden frame of its own, on a second copy of the module: the
  // folder /run holds the game's pictures and levels and `files`; the running program, its
  // files and the browser's storage never see it. Resolves to what the run left: {status,
  // stdout, stderr, outputs (the files it wrote, by name), ms (the machine time it reached)};
  // the frame goes once the run has ended, so nothing of it is left running.
  function hiddenRun(name, args, script, files) {
    return new Promise(function (resolve, reject) {
      if (!moduleParts) return reject(new Error('the program has not loaded'));
      var frame = document.createElement('iframe');
      frame.hidden = true;
      frame.tabIndex = -1;
      frame.setAttribute('aria-hidden', 'true');
      document.body.appendChild(frame);
      var w = frame.contentWindow, over = false, out = [], said = [];
      // The frame's own arrays, so the module there sees nothing of this page's.
      var own = function (from) { var to = new w.Uint8Array(from.length); to.set(from); return to; };
      var finish = function (result, why) {
        if (over) return;
        over = true;
        setTimeout(function () { frame.remove(); });
        if (result) resolve(result);
        else reject(new Error(why || said.join(' ')));
      };
      var given = {};
      Object.keys(files).forEach(function (n) { given[n] = own(files[n]); });
      w.Module = {
        thisProgram: name,
        arguments: ['--headless', '/zk-script.txt'].concat(args),
        zkScript: script,
        zkRunFiles: given,
        print: function (line) { out.push(line); },
        printErr: function (line) { said.push(line); },
        getPreloadedPackage: function () { return own(new Uint8Array(moduleParts.data)).buffer; },
        instantiateWasm: function (imports, success) {
          moduleParts.code.then(function (code) {
            return w.WebAssembly.instantiate(code, imports).then(function (instance) { success(instance, code); });
          }).catch(function (e) { finish(null, e.message); });
          return {};
        },
        onExit: function (status) {
          var m = w.Module;
          finish({status: status, stdout: out, stderr: said, outputs: m.zkOutputFiles ? m.zkOutputFiles() : {},
                  ms: m._zk_web_machine_ms ? m._zk_web_machine_ms() : 0});
        },
        onAbort: function (what) { finish(null, String(what)); },
      };
      var s = frame.contentDocument.createElement('script');
      s.textContent = moduleParts.glue;
      frame.contentDocument.body.appendChild(s);
    });
  }
  // An uploaded or linked level is played in a hidden run first, as a player would play it
  // (Enter at the title menu, then a minute of the level, with the player's zkrent.cfg), and
  // what a player would meet is said before it is kept: a run-time error and when, or a level
  // that never ends. The answer is "" when the minute passed (or the game ended) as usual.
  var kTrialStart = 1000, kTrialPlay = 60000;
  var runTimeErrors = {200: 'a division by zero', 202: 'the stack is full', 203: 'too many shots for the memory',
                       204: 'a pointer gone wrong', 205: 'a number too large', 207: 'a number out of range'};
  function tryLevel(name, bytes) {
    if (fileFacts(name, bytes.length).enemies === 0)
      return Promise.resolve({text: 'This level has no enemies: it never ends by itself; Esc ends it',
                              mark: 'never ends by itself'});
    var files = {};
    files[name] = bytes;
    var settingsFile = (described() || {}).settingsFile, settings = '/game/' + settingsFile;
    if (settingsFile && window.Module && Module.FS && Module.FS.analyzePath(settings).exists)
      files[settingsFile] = Module.FS.readFile(settings);
    var script = 'wait ' + kTrialStart + '\ntap Return\nwait ' + kTrialPlay + '\n';
    // One hidden run at a time, the levels' pictures included.
    var trial = pictureTurn = pictureTurn.catch(function () {}).then(function () {
      return hiddenRun('zkgame', ['--level', '/run/' + name], script, files);
    });
    return trial.then(function (run) {
      var m = null;
      run.stdout.concat(run.stderr).forEach(function (line) { m = m || /Run-time error (\d+)/.exec(line); });
      if (!m && (run.status === 0 || run.status === 124)) return {text: '', mark: ''};
      var after = ' after ' + Math.max(0, (run.ms - kTrialStart) / 1000).toFixed(1) + ' s of play';
      if (!m) return {text: 'This level ends the game with exit code ' + run.status + after, mark: 'ends with exit code ' + run.status};
      var why = runTimeErrors[+m[1]];
      return {text: 'This level ends the game with run-time error ' + m[1] + after + (why ? ' (' + why + ')' : ''),
              mark: 'ends with run-time error ' + m[1]};
    }, function (e) {
      console.warn(name + ' could not be tried: ' + e.message);
      return {text: '', mark: ''};
    });
  }
  window.zkTryLevel = tryLevel;
  // The levels kept after a warning, marked in the list as long as their bytes stay the same
  // (remembered in the browser, beside the files).
  function fnv(bytes) {
    var h = 0x811c9dc5;
    for (var i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
    return h.toString(16) + ':' + bytes.length;
  }
  function trialMarks() {
    try { return JSON.parse(localStorage.getItem('zk-trials') || '{}') || {}; } catch (e) { return {}; }
  }
  window.zkMarkLevel = function (name, bytes, mark) {
    var marks = trialMarks();
    if (mark) marks[name] = {hash: fnv(bytes), mark: mark};
    else delete marks[name];
    try { localStorage.setItem('zk-trials', JSON.stringify(marks)); } catch (e) {}
    fillFiles();
  };
  function markOf(name) {
    var m = trialMarks()[name];
    return m && m.hash === fnv(Module.FS.readFile('/game/' + name)) ? m.mark : '';
  }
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
    var data = Module._malloc(Math.max(1, bytes.length));
    if (!data) return name + ' is too large for this page';
    Module.HEAPU8.set(bytes, data);
    try {
      return Module.zkWithText(name, function (at) {
        return Module.UTF8ToString(Module._zk_web_check_upload(at, data, bytes.length));
      });
    } finally {
      Module._free(data);
    }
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
                  (fileFacts(name, 0).kind === 'settings' ? ' (read when a program starts).' : editor ? ': open it with F5.' : '.'));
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
    if (window.zkState === 'ended' || window.zkState === 'failed') return;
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
  // A file of the site that could not be had, in a player's words: {file, why}.
  function siteFileProblem(file, why, offline) {
    var e = new Error(file + ' ' + why);
    e.zkFile = file;
    e.zkWhy = why;
    e.zkOffline = offline || navigator.onLine === false;
    return e;
  }
  function fetchCounted(url, slot, size) {
    return fetch(url).catch(function () {
      throw siteFileProblem(url, 'could not be fetched');
    }).then(function (r) {
      if (r.headers.get('Zk-Offline')) throw siteFileProblem(url, 'is missing', true);
      if (!r.ok) throw siteFileProblem(url, r.status === 404 ? 'is missing' : 'could not be fetched (' + r.status + ')');
      // The decoded size from the build, else an uncompressed transfer's length.
      var length = size || (r.headers.get('Content-Encoding') ? 0 : +r.headers.get('Content-Length') || 0);
      loaded[slot][1] = length;
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader(), parts = [], got = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            // The build wrote every file's size: a file of another size is cut short or not ours.
            if (size && got !== size) throw siteFileProblem(url, 'is damaged (' + got + ' bytes, not ' + size + ')');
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

  // The page cannot go on: one plain line and a Restart. A file of the site that is missing
  // or damaged is named; offline, the worker's copy lacked it, which the next visit online
  // mends.
  function failed(text) {
    if (window.zkState === 'failed') return;
    var wasRunning = window.zkState === 'running';
    window.zkState = 'failed';
    // A running program sleeps on and is never woken again: it stops where it stands.
    if (window.Module) Module.zkStopped = true;
    document.body.classList.add('ended');
    say(text + ' Restart starts it again.');
    if (wasRunning) fillFiles();
  }
  function siteIncomplete(e) {
    if (!e || !e.zkFile) return false;
    failed(e.zkOffline
      ? 'The offline copy of this site is incomplete (' + e.zkFile + ' ' + e.zkWhy +
        '): it will be repaired at the next visit online.'
      : e.zkWhy === 'could not be fetched' ? e.zkFile + ' could not be fetched: the connection to the site failed.'
      : 'This site is incomplete: ' + e.zkFile + ' ' + e.zkWhy + ' on the server.');
    return true;
  }
  window.zkFailed = function (e) {
    console.error(e);
    failed('The program has stopped: the page itself went wrong' +
           (window.zkState === 'running' ? ' while it ran' : '') + '. Your saved levels are kept.');
  };
  // The pages' own files that do not load (zk.css, zk-share.js, zk-app.js) are said too: the
  // page's first lines hear of them (zkMissing), even of zk.js.
  window.zkSiteFileMissing = function (name) { siteIncomplete(siteFileProblem(name, 'is missing')); };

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
    // The service worker's first install waits for these (zk-app.js).
    window.zkFetched = Promise.all([wasm, data, glue]).catch(function () {});
    var dataBytes = null;
    window.Module = {
      canvas: canvas,
      thisProgram: program,  // the module runs the program the page names
      arguments: args,
      zkScript: script,
      print: function (line) { stdout.push(line); console.log(line); },
      printErr: function (line) { stderr.push(line); console.warn(line); },
      zkSaveShot: function (name, blob) { download(name, blob).click(); },
      setStatus: function (text) {
        if (text && window.zkState === 'loading' && !/^Downloading|\(\d+\/\d+\)/.test(text)) say(text);
      },
      getPreloadedPackage: function () { return dataBytes; },
      instantiateWasm: function (imports, success) {
        wasm.then(function (bytes) {
          return WebAssembly.instantiate(bytes, imports).catch(function () {
            throw siteFileProblem(kModule + '.wasm', 'is damaged');
          });
        }).then(function (r) { success(r.instance, r.module); },
                function (e) { if (!siteIncomplete(e)) window.zkFailed(e); });
        return {};
      },
      zkStarted: function () {
        if (window.zkState === 'failed') return;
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
      zkFailed: window.zkFailed,
      zkStorageProblem: storageProblem,
      zkStorageFull: storageFull,
      zkNotKept: notKept,
      zkFilesChanged: function () { fillFiles(); if (!editor) fillLegend(); },
      onExit: ended,
      // The module itself failed (a trap): not the program's own end.
      onAbort: function (what) {
        console.error(what);
        failed('The program has stopped: something inside it went wrong in this browser.');
      },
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
      // The glue runs as it is added: an error meanwhile is a glue that is not ours.
      var broken = false, spot = function (e) { broken = true; e.preventDefault(); };
      window.addEventListener('error', spot);
      document.body.appendChild(s);
      window.removeEventListener('error', spot);
      if (broken) siteIncomplete(siteFileProblem(kModule + '.js', 'is damaged'));
    }, function (e) { if (!siteIncomplete(e)) window.zkFailed(e); });
  }

  if (window.zkMissing) {
    window.zkSiteFileMissing(window.zkMissing);
  } else if (params.has('script')) {
    start(params.get('script'));
  } else if (params.has('scripturl')) {
    fetch(params.get('scripturl'))
      .then(function (r) { if (!r.ok) throw new Error(r.status + ' ' + r.statusText); return r.text(); })
      .then(start, function (e) { say('The script cannot be fetched: ' + e.message); });
  } else {
    start(null);
  }
})();
