// What every page of the site shares as an installed app: the service worker that keeps the
// site for offline play (sw.js), the line that offers a new version once it is fetched whole,
// and the browser's promise to keep the player's levels (asked for at the first save or
// upload; the storage line says what the browser answered).
(function () {
  'use strict';

  // ---- a new version, offered, never forced --------------------------------------------
  // The old page keeps running on the old version's files until the player says reload.
  // When another tab let the new version take over, this page runs on the old one (its cache
  // is kept while it is open) and its reload is a plain one.
  var asked = false;
  function offer(worker, text) {
    var line = document.getElementById('update');
    if (!line) {
      line = document.createElement('div');
      line.id = 'update';
      line.setAttribute('role', 'status');
      document.body.insertBefore(line, document.body.firstChild);
    }
    line.textContent = text || 'A new version is ready: ';
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = 'reload';
    b.addEventListener('click', function () {
      asked = true;
      if (worker && worker.state === 'installed') worker.postMessage('zk-take-over');
      else location.reload();
    });
    line.appendChild(b);
  }

  if ('serviceWorker' in navigator && window.isSecureContext) {
    var sw = navigator.serviceWorker;
    // The version that served this page, as its worker tells it; the worker keeps that
    // version's files while this page is open (and not on its way out).
    var version = null, leaving = false;
    if (sw.controller) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) { version = e.data; };
      sw.controller.postMessage('zk-version', [channel.port2]);
    }
    window.addEventListener('pagehide', function () { leaving = true; });
    window.addEventListener('pageshow', function () { leaving = false; });  // back from the history
    // On its way out, unless the page asked to stay (the editor's unsaved level).
    window.addEventListener('beforeunload', function (e) { if (!e.defaultPrevented) leaving = true; });
    sw.addEventListener('message', function (e) {
      if (e.data === 'zk-which-version' && e.ports[0]) e.ports[0].postMessage(asked || leaving ? '' : version);
    });
    sw.addEventListener('controllerchange', function () {
      if (asked) location.reload();  // the page whose reload was pressed
      else if (version) offer(null, 'A new version has taken over in another tab: ');
    });
    // The first visit's worker takes the files this page has just fetched, so it waits for
    // them: one download, not two.
    window.zkWorker = (window.zkFetched || Promise.resolve()).then(function () {
      return sw.register('sw.js');
    }).then(function (reg) {
      if (!reg) return null;  // a browser that keeps no workers for this page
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
