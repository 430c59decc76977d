// The game folder in the page, linked into each program before its own code (--pre-js).
// The pictures and levels are preloaded to /assets; the files the program writes are kept
// in the browser's storage (IndexedDB, mounted at /saved) and laid over them at start, so
// a level saved in the editor is there after a reload and in the game's page too. A
// scripted run works in /run on the pictures and levels alone and keeps nothing.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/saved');
  FS.mkdir('/game');
  FS.mkdir('/run');
  if (Module['zkScript'] != null) {
    FS.writeFile('/zk-script.txt', Module['zkScript']);
    return;
  }
  FS.mount(IDBFS, {}, '/saved');
  addRunDependency('zk-saved');
  FS.syncfs(true, function (err) {
    if (err) Module['printErr']('the saved files cannot be read: ' + err);
    removeRunDependency('zk-saved');
  });
});

var zkFolder = null;     // the program's current directory
var zkSnapshot = {};     // name -> 'mtime size' as last kept
var zkSyncing = false, zkSyncAgain = false;

function zkFiles(dir) {
  var out = {};
  FS.readdir(dir).forEach(function (name) {
    if (name === '.' || name === '..') return;
    var st = FS.stat(dir + '/' + name);
    if (FS.isFile(st.mode)) out[name] = st;
  });
  return out;
}

function zkCopy(from, to) {
  FS.writeFile(to, FS.readFile(from));
}

var zkInitialized = Module['onRuntimeInitialized'];
Module['onRuntimeInitialized'] = function () {
  var headless = Module['zkScript'] != null;
  zkFolder = headless ? '/run' : '/game';
  Object.keys(zkFiles('/assets')).forEach(function (name) {
    zkCopy('/assets/' + name, zkFolder + '/' + name);
  });
  if (!headless) {
    Object.keys(zkFiles('/saved')).forEach(function (name) {
      zkCopy('/saved/' + name, zkFolder + '/' + name);
    });
  }
  var files = zkFiles(zkFolder);
  Object.keys(files).forEach(function (name) {
    zkSnapshot[name] = files[name].mtime.getTime() + ' ' + files[name].size;
  });
  Module['zkStartFiles'] = Object.keys(files);
  FS.chdir(zkFolder);
  if (zkInitialized) zkInitialized();
};

function zkSync() {
  if (zkSyncing) {
    zkSyncAgain = true;
    return;
  }
  zkSyncing = true;
  FS.syncfs(false, function (err) {
    zkSyncing = false;
    if (err) Module['printErr']('the files cannot be saved in the browser: ' + err);
    if (zkSyncAgain) {
      zkSyncAgain = false;
      zkSync();
    }
  });
}

// Called by the host now and then while the program waits, and once at its end: whatever
// changed in the game folder since the last look goes to the browser's storage.
Module['zkPersist'] = function (final) {
  if (Module['zkScript'] != null || zkFolder === null) return;
  var now = Date.now();
  var files = zkFiles(zkFolder);
  var changed = false;
  Object.keys(files).forEach(function (name) {
    var st = files[name];
    var key = st.mtime.getTime() + ' ' + st.size;
    if (zkSnapshot[name] === key) return;
    zkCopy(zkFolder + '/' + name, '/saved/' + name);
    changed = true;
    // Written within the last moments: it may still be written to within the same
    // millisecond, so it is looked at again next time.
    zkSnapshot[name] = now - st.mtime.getTime() < 5 ? null : key;
  });
  Object.keys(zkSnapshot).forEach(function (name) {
    if (files[name]) return;
    delete zkSnapshot[name];
    try { FS.unlink('/saved/' + name); changed = true; } catch (e) {}
  });
  if (changed) zkSync();
};
Module['zkPersistBusy'] = function () { return zkSyncing; };

// The files a scripted run wrote (shots, screens, dumps), by name.
Module['zkOutputFiles'] = function () {
  var out = {};
  if (zkFolder === null) return out;
  var files = zkFiles(zkFolder);
  Object.keys(files).forEach(function (name) {
    var st = files[name];
    if (zkSnapshot[name] === st.mtime.getTime() + ' ' + st.size) return;
    out[name] = FS.readFile(zkFolder + '/' + name);
  });
  return out;
};
