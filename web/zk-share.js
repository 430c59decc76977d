// Levels in a link. The editor's page copies the chosen level as a link to itself:
//   zkedit.html#level=<the file's bytes, base64url without padding>&n=<its number>
// written and read by the module's own codec (formats/level_link.h). Opening such a link on
// the editor's page offers to keep the level under that number (or a free one), checked by
// the program's own readers as an upload is; on the game's page it is played at once, alone
// (zkgame --level), without changing any file of the player's. The fragment stays in the
// browser: no server ever sees the level.
(function () {
  'use strict';
  var program = document.body.dataset.program;
  var editor = program === 'zkedit';
  var fileNote = document.getElementById('filenote');

  // ---- base64url (RFC 4648, section 5), no padding, for the plays in a link --------------
  function encode(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  // null for anything that is not base64url without padding.
  function decode(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    var s;
    try {
      s = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '===='.slice(text.length % 4 || 4));
    } catch (e) {
      return null;
    }
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    // Bits past the last byte must be zero, so that one level has one link.
    return encode(bytes) === text ? bytes : null;
  }

  function withText(text, use) { return Module.zkWithText(text, use); }
  // The level a link carries, read by the module: null for none, {problem}, or {bytes, n, name}.
  function sharedLevel(hash) {
    var read = JSON.parse(withText(hash, function (at) {
      return Module.UTF8ToString(Module._zk_web_read_level_link(at));
    }));
    if (!read || read.problem) return read;
    var at = Module._zk_web_link_bytes();
    return {bytes: Module.HEAPU8.slice(at, at + read.size), n: read.number, name: read.name};
  }
  // The fragment of the link to a level, written by the module.
  function levelFragment(bytes, number) {
    var data = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, data);
    var text = Module.UTF8ToString(Module._zk_web_level_link(data, bytes.length, number));
    Module._free(data);
    return text;
  }
  // The program's level names and its settings file, from its description.
  function names() { return window.zkProgram(); }
  function levelName(k) { return names().levels.prefix + k; }
  function facts(name, size) { return window.zkFileFacts(name, size); }

  function say(text, problem) {
    if (!fileNote) return;
    fileNote.textContent = text;
    fileNote.className = problem ? 'problem' : '';
  }
  function check(name, bytes) {
    return window.zkCheckUpload ? window.zkCheckUpload(name, bytes) : '';
  }
  // What a player would meet in the level, tried in a hidden run: {text, mark}; text "" when
  // nothing is wrong.
  function tried(name, bytes) {
    if (!window.zkTryLevel) return Promise.resolve({text: '', mark: ''});
    say('Trying the level as a player would\u2026');
    return window.zkTryLevel(name, bytes);
  }
  function exists(name) { return Module.FS.analyzePath('/game/' + name).exists; }
  function freeNumber() {
    var levels = names().levels;
    for (var k = 0; k <= levels.highest; k++)
      if (k !== levels.scratch && !exists(levels.prefix + k)) return k;
    return -1;
  }
  // The address without the link's fragment, so a reload does not ask again.
  function forgetLink() {
    try { history.replaceState(null, '', location.pathname + location.search); } catch (e) {}
  }

  // One start a page: a play in the link wins over a level in it, which is then left aside.
  // The level is read by the module once it is there; here only whether the address carries one.
  var replayFragment = /(?:^#|&)replay=([^&]*)/.exec(location.hash);
  var link = !replayFragment && /(?:^#|&)level=/.test(location.hash);
  if (!window.Module) return;
  // A scripted run of the editor takes no links; the game's plays the linked level too, so
  // that a script can show what the link plays.
  var scripted = Module.zkScript != null;

  // A link opened over this very page changes only the fragment: the page starts again to
  // take it.
  window.addEventListener('hashchange', function () {
    if (/(^#|&)(level|replay)=/.test(location.hash)) location.reload();
  });

  // ---- the editor: Copy link, and keeping a shared level ------------------------------
  if (editor && !scripted) {
    var copy = document.createElement('button');
    copy.id = 'copylink';
    copy.type = 'button';
    copy.textContent = 'Copy link';
    copy.title = 'a link to this page that carries the chosen level';
    var download = document.getElementById('download');
    if (download) download.parentNode.insertBefore(copy, download.nextSibling);
    copy.addEventListener('click', function () {
      var name = document.getElementById('files').value;
      var chosen = name ? facts(name, 0) : {kind: 'other'};
      if (chosen.kind !== 'level') {
        say('Choose a level in the list to copy as a link.', true);
        return;
      }
      var bytes = Module.FS.readFile('/game/' + name);
      var url = location.origin + location.pathname + '#' + levelFragment(bytes, chosen.number);
      window.zkLastLink = url;
      var done = function () { say('A link to ' + name + ' is copied: whoever opens it can keep or play it.'); };
      var shown = function () {
        say('Copy this link to ' + name + ':');
        var box = document.createElement('input');
        box.value = url;
        box.readOnly = true;
        fileNote.appendChild(document.createElement('br'));
        fileNote.appendChild(box);
        box.select();
      };
      if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(url).then(done, shown);
      else shown();
    });

    var started = Module.zkStarted;
    Module.zkStarted = function () {
      if (started) started.apply(this, arguments);
      var shared = link && sharedLevel(location.hash);
      if (shared) window.zkSharedDone = keepShared(shared);
    };
  }

  // Asks where to keep the shared level; resolves to the name it was kept as, or null.
  function keepShared(shared) {
    forgetLink();
    if (shared.problem) {
      say('This link\'s level cannot be used: ' + shared.problem + '.', true);
      return Promise.resolve(null);
    }
    var name = shared.name;
    var no = check(name, shared.bytes);
    if (no) {
      say('This link\'s level cannot be used: ' + no + '.', true);
      return Promise.resolve(null);
    }
    return tried(name, shared.bytes).then(function (trial) {
      var warning = trial.text ? trial.text + '. ' : '';
      if (exists(name)) {
        if (!confirm(warning + name + ' is already in this browser. Replace it with the shared level?')) {
          var k = freeNumber();
          name = k >= 0 && confirm(warning + 'Keep the shared level as ' + levelName(k) + '?') ? levelName(k) : null;
        }
      } else if (!confirm(warning + 'Keep the shared level as ' + name + (warning ? ' anyway?' : '?'))) {
        name = null;
      }
      if (!name) {
        say('The shared level is not kept' + (warning ? ': ' + trial.text.charAt(0).toLowerCase() + trial.text.slice(1) : '') + '.');
        return null;
      }
      return keepBytes(name, shared.bytes, 'The shared level is ' + name + ' now: open it with F5.' +
                                           (warning ? ' ' + warning : ''), trial.mark);
    });
  }

  // ---- Upload: a level's number chosen ------------------------------------------------
  // A browser names a second download of zklevel.1 "zklevel (1).1", another system may give
  // ZKLEVEL.1, and a friend may send "castle.lvl": any file the size of a level is offered
  // under a number the player chooses, a free one suggested. A level whose number is taken
  // may replace it or go under another number.
  // The number of a level named with `text` as its number, -1 when no level is named so.
  function validNumber(text) {
    var f = facts(levelName(text), 0);
    return f.kind === 'level' ? f.number : -1;
  }
  function suggestion(name) {
    var m = /(\d+)\D*$/.exec(name);
    var k = m ? validNumber(m[1]) : -1;
    return k >= 0 && !exists(levelName(k)) ? k : freeNumber();
  }
  function askNumber(what, name) {
    var k = suggestion(name);
    var answer = prompt(what + ': which number? A free one is ' + k + '.', String(k));
    if (answer == null) {
      say(what + ' is not taken.');
      return -1;
    }
    var n = validNumber(answer.trim());
    if (n < 0) say('Not taken: ' + answer.trim() + ' is not a level number (0 to ' + names().levels.highest + ').', true);
    return n;
  }
  function keepBytes(name, bytes, done, mark) {
    Module.FS.writeFile('/game/' + name, bytes);
    if (window.zkMarkLevel) window.zkMarkLevel(name, bytes, mark || '');
    return new Promise(function (resolve) {
      Module.zkKeepFiles(function (problem) {
        if (problem != null) say(name + ' is in this page only: the browser keeps no files here; use Download to keep it.', true);
        else say(done, !!mark);
        var list = document.getElementById('files');
        if (list && list.querySelector('option[value="' + name + '"]')) list.value = name;
        resolve(name);
      });
    });
  }
  var plainUpload = window.zkUpload;
  if (plainUpload && !scripted) {
    window.zkUpload = function (fileName, bytes) {
      // A second download of the settings may come as "zkrent (1).cfg".
      var settings = names().settingsFile, dot = settings.lastIndexOf('.');
      var named = fileName.toLowerCase();
      if (named.indexOf(settings.slice(0, dot)) === 0 && named.slice(-(settings.length - dot)) === settings.slice(dot))
        return plainUpload(settings, bytes);
      if (Module._zk_web_level_enemies(bytes.length) < 0) return plainUpload(fileName, bytes);
      var exact = facts(fileName, bytes.length);
      var n = exact.kind === 'level' ? exact.number : -1;
      if (n < 0) n = askNumber(fileName, fileName);
      if (n < 0) return Promise.resolve(false);
      var name = levelName(n);
      var no = check(name, bytes);
      if (no) {
        say('Not taken: ' + (fileName === name ? no : fileName + ' as ' + no) + '.', true);
        return Promise.resolve(false);
      }
      if (exists(name) &&
          !confirm(name + ' is already in this browser. Replace it with the file from your disk?')) {
        var other = askNumber(fileName + ' (not over ' + name + ')', '');
        if (other < 0) return Promise.resolve(false);
        if (exists(levelName(other))) {
          say('Not taken: ' + levelName(other) + ' is in this browser too.', true);
          return Promise.resolve(false);
        }
        n = other;
        name = levelName(n);
      }
      return tried(name, bytes).then(function (trial) {
        if (trial.text && !confirm(trial.text + '. Keep ' + name + ' anyway?')) {
          say(name + ' is not taken: ' + trial.text.charAt(0).toLowerCase() + trial.text.slice(1) + '.');
          return false;
        }
        return keepBytes(name, bytes, (fileName === name ? name : fileName + ' is ' + name + ' and') +
                                      ' is in the browser now' + (editor ? ': open it with F5.' : '.') +
                                      (trial.text ? ' ' + trial.text + '.' : ''), trial.mark)
          .then(function () { return true; });
      });
    };
  }

  // ---- a play in a link ---------------------------------------------------------------
  //   zkgame.html#replay=<base64url of a gzip stream of JSON {recording, files}>
  // recording: the session's keys as the recorder writes them (a script of the headless
  // format, up to the moment Stop was pressed); files: every file the play read that the
  // game did not come with (the player's levels, zkrent.cfg), base64. Played back in a folder
  // of its own made of the game's files and those, so the player's files play no part.
  function gzip(bytes, mode) {
    var stream = new Blob([bytes]).stream().pipeThrough(
      mode === 'in' ? new DecompressionStream('gzip') : new CompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }
  function b64(bytes) { return btoa(String.fromCharCode.apply(null, bytes)); }
  function unb64(text) { return Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); }); }
  function same(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  // How long a recording plays, in seconds: its waits added up.
  function playLength(text) {
    var ms = 0;
    text.split('\n').forEach(function (line) {
      var m = /^\s*wait\s+([0-9.]+)/.exec(line);
      if (m) ms += +m[1];
    });
    return (ms / 1000).toFixed(1);
  }
  function replayLink(recording) {
    // The play ends where Stop was pressed: the close that followed is not part of it.
    var lines = recording.split('\n');
    var close = lines.indexOf('close');
    if (close >= 0) lines = lines.slice(0, close);
    var text = lines.join('\n') + '\n';
    var files = {};
    lines.forEach(function (line) {
      var m = /^# file (\S+) /.exec(line);
      if (!m || files[m[1]]) return;
      var mine = Module.FS.analyzePath('/game/' + m[1]), shipped = Module.FS.analyzePath('/assets/' + m[1]);
      if (!mine.exists) return;
      var bytes = Module.FS.readFile('/game/' + m[1]);
      if (!shipped.exists || !same(bytes, Module.FS.readFile('/assets/' + m[1]))) files[m[1]] = b64(bytes);
    });
    var json = new TextEncoder().encode(JSON.stringify({program: program, recording: text, files: files}));
    return gzip(json).then(function (packed) {
      return location.origin + location.pathname + '#replay=' + encode(packed);
    });
  }
  function readReplay(text) {
    var packed = decode(text);
    if (!packed) return Promise.reject(new Error('it is not written as a play link writes it (cut short?)'));
    return gzip(packed, 'in').then(function (json) {
      var play = JSON.parse(new TextDecoder().decode(json));
      if (!play || typeof play.recording !== 'string' || !/^\s*wait\s/m.test(play.recording))
        throw new Error('it holds no recording');
      if (!play.files || typeof play.files !== 'object') play.files = {};
      // Links made before plays named their program are the game's.
      var of = play.program || 'zkgame';
      if (of !== program)
        throw new Error(of === 'zkedit' ? 'it is a play of the level editor: open it on the editor\'s page (zkedit.html)'
                        : of === 'zkgame' ? 'it is a play of the game: open it on the game\'s page (zkgame.html)'
                        : 'it is a play of a program these pages do not have');
      Object.keys(play.files).forEach(function (name) {
        play.files[name] = unb64(play.files[name]);
      });
      return play;
    }).catch(function (e) {
      throw new Error(e && e.message && !/^[A-Z]/.test(e.message) ? e.message : 'it cannot be unpacked');
    });
  }
  function linkLine() {
    var line = document.getElementById('shared');
    if (!line) {
      line = document.createElement('div');
      line.id = 'shared';
      line.setAttribute('role', 'status');
      var main = document.querySelector('main');
      main.parentNode.insertBefore(line, main);
    }
    return line;
  }

  var recordingNow = new URLSearchParams(location.search).has('record');
  var rec = null;
  if (!editor && !scripted && !replayFragment) {
    rec = document.createElement('button');
    rec.id = 'record';
    rec.type = 'button';
    rec.textContent = recordingNow ? 'Stop recording' : 'Record';
    rec.title = recordingNow ? 'end the play here and make a link that replays it'
                             : 'start again, recording the play, to send it as a link';
    var quit = document.getElementById('quit');
    quit.parentNode.insertBefore(rec, quit);
    rec.addEventListener('click', function () {
      if (!recordingNow) {
        location.href = location.pathname + '?record';
        return;
      }
      if (window.zkState !== 'running') return;
      window.zkStopped = true;
      Module._zk_web_close();
    });
  }
  // A recorded session of either program becomes a link when it ends.
  if (recordingNow && !scripted && !replayFragment) {
    var exited = Module.onExit;
    Module.onExit = function (status) {
      if (exited) exited.apply(this, arguments);
      if (rec) rec.disabled = true;
      if (!window.zkRecording) return;
      replayLink(window.zkRecording).then(function (url) {
        window.zkReplayLink = url;
        var line = linkLine();
        line.textContent = 'The play is recorded (' + playLength(window.zkRecording) + ' s): ';
        var box = document.createElement('input');
        box.value = url;
        box.readOnly = true;
        box.size = 40;
        var copyIt = document.createElement('button');
        copyIt.type = 'button';
        copyIt.textContent = 'Copy link';
        copyIt.addEventListener('click', function () {
          box.select();
          if (navigator.clipboard) navigator.clipboard.writeText(url).catch(function () {});
        });
        line.appendChild(box);
        line.appendChild(copyIt);
      }, function (e) {
        linkLine().textContent = 'The play cannot be made into a link: ' + e.message + '.';
      });
    };
  }

  // Opening a play's link: the program starts once the link is read, in a folder of its own.
  if (replayFragment && !scripted) {
    var shownLine = linkLine();
    shownLine.textContent = 'Reading the shared play\u2026';
    var play = readReplay(replayFragment[1]);
    var ready = false, waiting = null;
    play.then(function () { ready = true; if (waiting) waiting(); },
              function () { ready = true; if (waiting) waiting(); });
    Module.noInitialRun = true;
    var initialized2 = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = function () {
      if (initialized2) initialized2.apply(this, arguments);
      var go = function () {
        play.then(function (p) {
          // The files that come with it are checked as uploads are, once the readers are there.
          Object.keys(p.files).forEach(function (n) {
            var no = check(n, p.files[n]);
            if (no) throw new Error(no);
          });
          return p;
        }).then(function (p) {
          Module.FS.mkdir('/replay');
          Module.FS.readdir('/assets').forEach(function (n) {
            if (n !== '.' && n !== '..') Module.FS.writeFile('/replay/' + n, Module.FS.readFile('/assets/' + n));
          });
          Object.keys(p.files).forEach(function (n) { Module.FS.writeFile('/replay/' + n, p.files[n]); });
          Module.FS.writeFile('/zk-replay.txt', p.recording);
          window.zkReplayLength = playLength(p.recording);
          shownLine.textContent = 'Replaying a shared play (' + window.zkReplayLength +
                                  ' s) in a folder of its own: your levels are left as they are.';
          var exited = Module.onExit;
          Module.onExit = function (status) {
            if (exited) exited.apply(this, arguments);
            // The recording ran out: the play ends there, which is no failure of the program's.
            if (status === 124) {
              shownLine.textContent = 'The replay has ended, after ' + window.zkReplayLength +
                                      ' s: this is the last moment of the play.';
              document.getElementById('status').textContent = 'The replay has ended. Restart plays it again.';
            } else {
              shownLine.textContent = 'The replay has ended: the program ended itself during the play.';
            }
          };
          Module.callMain(['--gamedir', '/replay', '--replay', '/zk-replay.txt']);
        }, function (e) {
          shownLine.textContent = 'This link\'s play cannot be replayed: ' + e.message + '.';
          shownLine.className = 'problem';
          Module.callMain((Module.arguments || []).slice());
        });
      };
      if (ready) go(); else waiting = go;
    };
  }

  // ---- the game: the shared level played at once, alone -------------------------------
  // The program starts only once the level is checked; a bad link says so, and the game
  // starts as always.
  if (!editor && link) {
    var line = document.createElement('div');
    line.id = 'shared';
    line.setAttribute('role', 'status');
    var main = document.querySelector('main');
    main.parentNode.insertBefore(line, main);
    Module.noInitialRun = true;
    var initialized = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = function () {
      if (initialized) initialized.apply(this, arguments);
      var args = (Module.arguments || []).slice();
      var shared = sharedLevel(location.hash) || {problem: 'it carries no level'};
      var no = shared.problem || check(shared.name, shared.bytes);
      if (no) {
        line.textContent = 'This link\'s level cannot be played: ' + no + '.';
        line.className = 'problem';
        window.zkSharedPlayed = false;
        Module.callMain(args);
        return;
      }
      // Tried first, as a player would meet it; the player may play it anyway.
      line.textContent = 'Trying the shared level as a player would\u2026';
      (scripted ? Promise.resolve({text: ''}) : tried(shared.name, shared.bytes)).then(function (trial) {
        say('');
        if (trial.text && !confirm(trial.text + '. Play it anyway?')) {
          line.textContent = 'The shared level is not played: ' + trial.text.charAt(0).toLowerCase() +
                             trial.text.slice(1) + '.';
          line.className = 'problem';
          window.zkSharedPlayed = false;
        } else {
          Module.FS.mkdir('/shared');
          Module.FS.writeFile('/shared/' + shared.name, shared.bytes);
          args.push('--level', '/shared/' + shared.name);
          line.textContent = 'Playing the shared level (' + shared.name + ') on its own: your levels are left as they are.' +
                             (trial.text ? ' ' + trial.text + '.' : '');
          line.className = trial.text ? 'problem' : '';
          window.zkSharedPlayed = true;
        }
        Module.callMain(args);
      });
      return;
    };
  }
})();
