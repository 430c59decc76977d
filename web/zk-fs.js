// The game folder in the page, linked into each program before its own code (--pre-js).
// The pictures and levels are preloaded to /assets and copied into /game; the files the
// programs wrote are kept in the browser's storage, one IndexedDB record each, and laid over
// them at start. A file the program closed after writing, renamed or removed is handed to
// the storage before the program goes on (the host waits for it), and other pages of the
// same address hear of it at once and take the new contents. A scripted run works in /run
// on the pictures and levels alone and keeps nothing.
//
// The records are those the pages always kept: database "/saved", store "FILE_DATA", key
// "/saved/<name>", value {timestamp, mode, contents}, so files kept by older pages are found.

var zkStore = {
  db: null,       // the open database, or null when the browser keeps nothing for us
  problem: null,  // why not, in words for the player
  saved: {},      // name -> contents read at start
};
var zkDirty = {};      // names in /game written, renamed or removed since last kept
var zkQuiet = false;   // the page itself lays files in: not the program's writes
var zkKeepBusy = false, zkKeepers = [];
var zkChannel = null;
var zkPageId = Math.random().toString(36).slice(2);
var kZkStoreName = 'FILE_DATA';

function zkSay(problem) {
  if (Module['zkStorageProblem']) Module['zkStorageProblem'](problem);
}

// Why the storage failed, in plain words, or '' when the browser's reason says nothing a
// player could act on (the raw error goes to the console).
function zkDescribe(e) {
  var name = (e && e.name) || '';
  if (e) console.warn('storage: ' + name + ' ' + (e.message || String(e)));
  if (name === 'QuotaExceededError') return 'the browser\'s storage for this page is full';
  if (name === 'SecurityError') return 'site data is blocked for this page';
  if (name === 'InvalidStateError') return 'a private window keeps nothing';
  return '';
}

// A writing transaction's end: `done(null)` once the storage has it whole, else
// `done(why)` in plain words; the failure is the page's to say, not the console's.
function zkWhenWritten(tx, done) {
  tx.oncomplete = function () { done(null); };
  tx.onerror = tx.onabort = function (e) {
    if (e && e.preventDefault) e.preventDefault();
    done(zkDescribe(tx.error));
  };
}

// Opens the storage and reads every record; `done` is called whatever happens, within a few
// seconds: a browser that never answers must not keep the program from starting.
function zkOpenStore(done) {
  var finished = false;
  function finish(problem) {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    if (problem != null) {
      zkStore.problem = problem;
      if (zkStore.db) zkStore.db.close();
      zkStore.db = null;
    }
    done();
  }
  var timer = setTimeout(function () { finish('the browser\'s storage did not answer'); }, 5000);
  var idb = null;
  try { idb = window.indexedDB; } catch (e) { return finish(zkDescribe(e)); }
  if (!idb) return finish('the browser offers pages no storage');
  var request;
  try {
    request = idb.open('/saved', 21);
  } catch (e) {
    return finish(zkDescribe(e));
  }
  request.onupgradeneeded = function () {
    var db = request.result;
    var store = db.objectStoreNames.contains(kZkStoreName)
      ? request.transaction.objectStore(kZkStoreName) : db.createObjectStore(kZkStoreName);
    if (!store.indexNames.contains('timestamp'))
      store.createIndex('timestamp', 'timestamp', {unique: false});
  };
  request.onerror = function (e) {
    if (e && e.preventDefault) e.preventDefault();
    finish(zkDescribe(request.error));
  };
  request.onsuccess = function () {
    var db = request.result;
    zkStore.db = db;
    // The start page's Forget button deletes the database: let it go.
    db.onversionchange = function () {
      db.close();
      if (zkStore.db === db) {
        zkStore.db = null;
        zkStore.problem = 'the saved files were removed from this browser';
        zkSay(zkStore.problem);
      }
    };
    try {
      var tx = db.transaction([kZkStoreName], 'readonly');
      var cursor = tx.objectStore(kZkStoreName).openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (!c) return;
        var name = zkNameOfKey(c.key);
        if (name && c.value && c.value.contents && !FS.isDir(c.value.mode))
          zkStore.saved[name] = c.value.contents;
        c.continue();
      };
      tx.oncomplete = function () { zkTryRoom(db, function () { finish(null); }); };
      tx.onerror = tx.onabort = function () { finish(zkDescribe(tx.error)); };
    } catch (e) {
      finish(zkDescribe(e));
    }
  };
}

// A full quota is found before the first save: a record the size of the largest level a
// page takes is written and removed again. A storage without that room keeps what it has;
// the player is told that new saves may last only until the tab closes.
var kZkRoomKey = '/zk-room-test';
function zkTryRoom(db, done) {
  var answered = false;
  function answer(full) {
    if (answered) return;
    answered = true;
    zkStore.full = full;
    done();
  }
  try {
    var tx = db.transaction([kZkStoreName], 'readwrite', {durability: 'strict'});
    tx.objectStore(kZkStoreName).put({timestamp: new Date(), mode: 0, contents: new Uint8Array(16384)},
                                     kZkRoomKey);
    tx.oncomplete = function () {
      try {
        db.transaction([kZkStoreName], 'readwrite').objectStore(kZkStoreName).delete(kZkRoomKey);
      } catch (e) {}
      answer(false);
    };
    tx.onerror = tx.onabort = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      answer(tx.error && tx.error.name === 'QuotaExceededError');
    };
  } catch (e) {
    answer(false);
  }
}

function zkNameOfKey(key) {
  if (typeof key !== 'string' || key.indexOf('/saved/') !== 0) return null;
  var name = key.slice(7);
  return name && name.indexOf('/') < 0 ? name : null;
}

function zkGameName(path) {
  if (typeof path !== 'string') return null;
  if (path.charAt(0) !== '/') path = PATH.join2(FS.cwd(), path);  // the program's bare names
  path = PATH.normalize(path);
  if (path.indexOf('/game/') !== 0) return null;
  var name = path.slice(6);
  return name && name.indexOf('/') < 0 ? name : null;
}

// A text handed to the module as C's bytes: `use` gets their address, and its result is the
// answer.
Module['zkWithText'] = function (text, use) {
  var bytes = new TextEncoder().encode(text);
  var at = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, at);
  HEAPU8[at + bytes.length] = 0;
  try { return use(at); } finally { _free(at); }
};
// What a file of the game folder is to the programs, as the module says (web_upload.cpp):
// {kind: 'level', number, enemies, players}, {kind: 'settings'} or {kind: 'other'}.
Module['zkFileFacts'] = function (name, size) {
  return JSON.parse(Module['zkWithText'](name, function (at) {
    return UTF8ToString(_zk_web_file_facts(at, size || 0));
  }));
};

// A program's scratch level (the play-test's, and its scratch files named after it) belongs to
// the tab that wrote it: it is never stored, sent to other tabs or taken from them, so two tabs
// play-testing at once never swap levels.
function zkTabOnly(name) {
  for (var end = name.length; end > 0; end = name.lastIndexOf('.', end - 1)) {
    var facts = Module['zkFileFacts'](name.slice(0, end), 0);
    if (facts.kind === 'level') return !facts.players;
  }
  return false;
}

function zkTouched(path) {
  var name = zkGameName(path);
  if (name && !zkQuiet && !zkTabOnly(name)) zkDirty[name] = true;
}

// What the program does to the game folder, seen from the file system's own calls: a
// stream written to (or created empty) when it closes, a rename's both names, a removal.
function zkTrack() {
  var open = FS.open, write = FS.write, close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.open = function (path, flags) {
    var stream = open.apply(FS, arguments);
    if (typeof flags === 'number' && (flags & (64 | 512))) stream.zkWritten = true;  // O_CREAT, O_TRUNC
    return stream;
  };
  FS.write = function (stream) {
    stream.zkWritten = true;
    return write.apply(FS, arguments);
  };
  FS.close = function (stream) {
    var path = stream.path, written = stream.zkWritten;
    var result = close.apply(FS, arguments);
    if (written) zkTouched(path);
    return result;
  };
  FS.rename = function (from, to) {
    var result = rename.apply(FS, arguments);
    zkTouched(from);
    zkTouched(to);
    return result;
  };
  FS.unlink = function (path) {
    var result = unlink.apply(FS, arguments);
    zkTouched(path);
    return result;
  };
}

function zkLay(name, contents) {
  zkQuiet = true;
  try {
    FS.writeFile('/game/' + name, contents);
  } finally {
    zkQuiet = false;
  }
}

// Another page kept these files: take the new contents, unless this page has its own
// changes of them still to keep (then this page's save comes later and wins).
function zkHeard(names) {
  var db = zkStore.db;
  if (!db) return;
  try {
    var tx = db.transaction([kZkStoreName], 'readonly');
    var store = tx.objectStore(kZkStoreName);
    names.forEach(function (name) {
      if (zkTabOnly(name)) return;
      var request = store.get('/saved/' + name);
      request.onsuccess = function () {
        var value = request.result;
        if (zkDirty[name] || !value || !value.contents) return;
        zkLay(name, value.contents);
        if (Module['zkFilesChanged']) Module['zkFilesChanged']();
      };
    });
  } catch (e) {}
}

// Hands every changed file to the storage in one transaction; `done` when it is committed
// or has failed (the player is told), never later than a few seconds.
function zkKeepRound() {
  zkKeepBusy = true;
  var waiting = zkKeepers;
  zkKeepers = [];
  var names = Object.keys(zkDirty).sort();
  zkDirty = {};
  var finished = false;
  function finish(problem) {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    if (problem != null) {
      var kept = names.filter(function (n) { return FS.analyzePath('/game/' + n).exists; });
      if (Module['zkNotKept']) Module['zkNotKept'](kept, problem);
    } else {
      if (zkChannel) zkChannel.postMessage({from: zkPageId, names: names});
      if (Module['zkFilesChanged']) Module['zkFilesChanged']();
      // The first file kept is when the browser is asked to keep them for good (zk-app.js).
      if (names.length && window.zkAskToKeep) window.zkAskToKeep();
    }
    zkKeepBusy = false;
    waiting.forEach(function (f) { f(problem); });
    if (zkKeepers.length) zkKeepRound();
  }
  var timer = setTimeout(function () { finish('the browser\'s storage did not answer'); }, 5000);
  if (!zkStore.db) return finish(zkStore.problem || '');
  try {
    var tx = zkStore.db.transaction([kZkStoreName], 'readwrite', {durability: 'strict'});
    var store = tx.objectStore(kZkStoreName);
    names.forEach(function (name) {
      var path = '/game/' + name;
      if (FS.analyzePath(path).exists) {
        var contents = FS.readFile(path);
        store.put({timestamp: new Date(), mode: FS.stat(path).mode, contents: contents},
                  '/saved/' + name);
      } else {
        store.delete('/saved/' + name);
      }
    });
    zkWhenWritten(tx, finish);
  } catch (e) {
    finish(zkDescribe(e));
  }
}

Module['zkFilesDirty'] = function () {
  for (var name in zkDirty) return true;
  return false;
};
// `done(problem)`: null when the storage has the files, else why not in plain words ('' for
// no reason to give).
Module['zkKeepFiles'] = function (done) {
  zkKeepers.push(done || function () {});
  if (!zkKeepBusy) zkKeepRound();
};
Module['zkKeepBusy'] = function () { return zkKeepBusy || Module['zkFilesDirty'](); };
Module['zkStore'] = zkStore;

// Forgets one file: its record leaves the storage and the game folder gets back the file the
// game came with, or loses it. `done(problem)` as for keeping.
Module['zkForget'] = function (name, done) {
  var path = '/game/' + name, shipped = '/assets/' + name;
  zkQuiet = true;
  try {
    if (FS.analyzePath(shipped).exists) FS.writeFile(path, FS.readFile(shipped));
    else if (FS.analyzePath(path).exists) FS.unlink(path);
  } finally {
    zkQuiet = false;
  }
  delete zkDirty[name];
  if (!zkStore.db) return done(null);
  try {
    var tx = zkStore.db.transaction([kZkStoreName], 'readwrite', {durability: 'strict'});
    tx.objectStore(kZkStoreName).delete('/saved/' + name);
    zkWhenWritten(tx, done);
  } catch (e) {
    done(zkDescribe(e));
  }
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/game');
  FS.mkdir('/run');
  if (Module['zkScript'] != null) {
    FS.writeFile('/zk-script.txt', Module['zkScript']);
    return;
  }
  addRunDependency('zk-saved');
  zkOpenStore(function () {
    if (zkStore.problem != null) zkSay(zkStore.problem);
    else if (zkStore.full && Module['zkStorageFull']) Module['zkStorageFull']();
    removeRunDependency('zk-saved');
  });
});

var zkFolder = null;     // the program's current directory
var zkStartFiles = {};   // name -> 'mtime size' at start (a scripted run's outputs are the rest)

function zkFiles(dir) {
  var out = {};
  FS.readdir(dir).forEach(function (name) {
    if (name === '.' || name === '..') return;
    var st = FS.stat(dir + '/' + name);
    if (FS.isFile(st.mode)) out[name] = st;
  });
  return out;
}

var zkInitialized = Module['onRuntimeInitialized'];
Module['onRuntimeInitialized'] = function () {
  var headless = Module['zkScript'] != null;
  zkFolder = headless ? '/run' : '/game';
  Object.keys(zkFiles('/assets')).forEach(function (name) {
    FS.writeFile(zkFolder + '/' + name, FS.readFile('/assets/' + name));
  });
  // A scripted run may be handed files of its own (a level to draw), laid over the game's.
  var given = Module['zkRunFiles'] || {};
  if (headless) Object.keys(given).forEach(function (name) { FS.writeFile('/run/' + name, given[name]); });
  if (!headless) {
    Object.keys(zkStore.saved).forEach(function (name) {
      if (!zkTabOnly(name)) zkLay(name, zkStore.saved[name]);  // one an older page stored stays out
    });
    zkStore.saved = {};
    zkTrack();
    if (window.BroadcastChannel) {
      zkChannel = new BroadcastChannel('zk-files');
      zkChannel.onmessage = function (e) {
        if (e.data && e.data.from !== zkPageId && Array.isArray(e.data.names)) zkHeard(e.data.names);
      };
    }
  }
  var files = zkFiles(zkFolder);
  Object.keys(files).forEach(function (name) {
    zkStartFiles[name] = files[name].mtime.getTime() + ' ' + files[name].size;
  });
  FS.chdir(zkFolder);
  if (zkInitialized) zkInitialized();
};

// The files a scripted run wrote (shots, screens, dumps), by name.
Module['zkOutputFiles'] = function () {
  var out = {};
  if (zkFolder === null) return out;
  var files = zkFiles(zkFolder);
  Object.keys(files).forEach(function (name) {
    var st = files[name];
    if (zkStartFiles[name] === st.mtime.getTime() + ' ' + st.size) return;
    out[name] = FS.readFile(zkFolder + '/' + name);
  });
  return out;
};
