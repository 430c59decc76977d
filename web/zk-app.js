// What every page of the site shares as an installed app: the service worker that keeps the
// site for offline play (sw.js), the line that offers a new version once it is fetched whole,
// and the browser's promise to keep the player's levels (asked for at the first save or
// upload; the storage line says what the browser answered).
(function () {
  'use strict';

  // ---- a new version, offered, never forced --------------------------------------------
  // The old page keeps running on the old version's files until the player says reload.
  var asked = false;
  function offer(worker) {
    if (document.getElementById('update')) return;
    var line = document.createElement('div');
    line.id = 'update';
    line.setAttribute('role', 'status');
    line.appendChild(document.createTextNode('A new version is ready: '));
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = 'reload';
    b.addEventListener('click', function () {
      asked = true;
      worker.postMessage('zk-take-over');
    });
    line.appendChild(b);
    document.body.insertBefore(line, document.body.firstChild);
  }

  if ('serviceWorker' in navigator && window.isSecureContext) {
    var sw = navigator.serviceWorker;
    sw.addEventListener('controllerchange', function () {
      if (asked) location.reload();  // only the page whose reload was pressed
    });
    window.zkWorker = sw.register('sw.js').then(function (reg) {
      function watch(worker) {
        if (!worker) return;
        var check = function () {
          if (worker.state === 'installed' && sw.controller) offer(worker);
        };
        worker.addEventListener('statechange', check);
        check();
      }
      watch(reg.waiting);
      reg.addEventListener('updatefound', function () { watch(reg.installing); });
      // A page left open for days still hears of a new version: when it is looked at again,
      // and every hour.
      var update = function () { reg.update().catch(function () {}); };
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'visible') update();
      });
      setInterval(update, 3600 * 1000);
      return reg;
    }, function (e) {
      console.warn('This page cannot be kept for offline play: ' + e.message);
      return null;
    });
  }

  // ---- keeping the levels --------------------------------------------------------------
  // Without the browser's promise, its storage is best effort: it may clear it when the disk
  // runs short. Asked once a page, when the player first has something to lose.
  var keepAsked = null;
  window.zkAskToKeep = function () {
    if (keepAsked) return keepAsked;
    var storage = navigator.storage;
    var ask = storage && storage.persist
      ? (storage.persisted ? storage.persisted() : Promise.resolve(false)).then(function (already) {
          return already || storage.persist();
        })
      : Promise.resolve(false);
    keepAsked = ask.catch(function () { return false; }).then(function (kept) {
      var line = document.getElementById('storage');
      // A storage that cannot be used at all says so already, in stronger words.
      if (line && line.className !== 'problem') {
        line.textContent = kept ? 'Your levels are kept'
          : 'The browser may clear these levels when space runs short: Download keeps a copy';
        line.className = kept ? 'kept' : 'unkept';
      }
      window.zkKept = !!kept;
      return !!kept;
    });
    return keepAsked;
  };
})();
