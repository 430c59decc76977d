// The pages' service worker: it keeps every file of one version of the site in a cache of that
// version's own, so that after one visit both pages start without the network. The build puts
// the list of the site's files and their SHA-256 in front of this code (zkSite). A new
// version is fetched whole in the background while the old one goes on serving its pages;
// each file fetched is checked against its hash, so a server caught halfway through an update
// never gives a cache of two versions (the install fails and is tried again later). The new
// version takes over only when a page asks for it (its "reload").
// The first install takes the files the page has just fetched from the browser's HTTP cache,
// so a first visit downloads the site once. A cache the browser emptied under the worker is
// filled again at the next visit online. An old version's cache stays while a page of it is
// open.
'use strict';
var kCache = 'zk-' + zkSite.version;
var kScope = self.registration.scope;  // the folder the site is served from, any sub-path

function siteUrl(name) { return new URL(name, kScope).href; }
// What the install keeps: every file but the app's icons, which the browser asks for only when
// it installs the app (they are kept then). So a first visit downloads nothing the page does
// not use but the other pages.
function keptAtOnce(name) { return !/^zk-icon-/.test(name); }

function hex(buffer) {
  var bytes = new Uint8Array(buffer), s = '';
  for (var i = 0; i < bytes.length; i++) s += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
  return s;
}

// One file of this version: from the HTTP cache when it holds this version's file, else asked
// of the server again past it (a file the browser kept from the old version must not come
// back). Resolves to the response that went into the cache.
function fetchChecked(cache, name) {
  function attempt(mode) {
    return fetch(siteUrl(name), {cache: mode}).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      var type = response.headers.get('Content-Type') || 'application/octet-stream';
      return response.arrayBuffer().then(function (bytes) {
        return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
          if (hex(digest) !== zkSite.files[name]) return null;
          // The bytes as they are, decoded: the server's Content-Encoding stays behind.
          return new Response(bytes, {
            headers: {'Content-Type': type, 'Content-Length': String(bytes.byteLength)},
          });
        });
      });
    });
  }
  return attempt('default').then(function (r) {
    return r || attempt('reload');
  }).then(function (r) {
    if (!r) throw new Error(name + ' is not the file of version ' + zkSite.version);
    return cache.put(siteUrl(name), r.clone()).then(function () { return r; });
  });
}

// The files of this version the cache lacks (all of them for a cache the browser cleared).
function missingFiles(cache) {
  return cache.keys().then(function (requests) {
    var have = {};
    requests.forEach(function (r) { have[r.url] = true; });
    return Object.keys(zkSite.files).filter(function (name) { return keptAtOnce(name) && !have[siteUrl(name)]; });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.delete(kCache).then(function () {
    return caches.open(kCache);
  }).then(function (cache) {
    return Promise.all(Object.keys(zkSite.files).filter(keptAtOnce).map(function (name) {
      return fetchChecked(cache, name);
    }));
  }).catch(function (e) {
    // Half a version is no version: nothing of it stays.
    return caches.delete(kCache).then(function () { throw e; });
  }));
});

// Which versions the open pages run: each page tells the version that served it. A page
// that does not answer within a second is counted as running this one.
function versionsInUse() {
  return self.clients.matchAll({type: 'window'}).then(function (pages) {
    return Promise.all(pages.map(function (page) {
      return new Promise(function (resolve) {
        var channel = new MessageChannel();
        var timer = setTimeout(function () { resolve(kCache); }, 1000);
        channel.port1.onmessage = function (e) {
          clearTimeout(timer);
          resolve(typeof e.data === 'string' ? e.data : kCache);
        };
        page.postMessage('zk-which-version', [channel.port2]);
      });
    }));
  });
}
// The versions before this one go once no open page runs them.
function tidy() {
  return Promise.all([caches.keys(), versionsInUse()]).then(function (both) {
    return Promise.all(both[0].filter(function (n) {
      return n.indexOf('zk-') === 0 && n !== kCache && both[1].indexOf(n) < 0;
    }).map(function (n) { return caches.delete(n); }));
  });
}
self.addEventListener('activate', function (event) {
  event.waitUntil(tidy());
});

// Fills again what the cache of this version lacks, once at a time; nothing when complete.
var healing = null;
function heal() {
  if (healing) return healing;
  healing = caches.open(kCache).then(function (cache) {
    return missingFiles(cache).then(function (names) {
      return Promise.all(names.map(function (name) {
        return fetchChecked(cache, name).catch(function () {});
      }));
    });
  }).catch(function () {}).then(function () { healing = null; });
  return healing;
}

self.addEventListener('message', function (event) {
  if (event.data === 'zk-take-over') self.skipWaiting();  // a page's "reload" of the new version
  else if (event.data === 'zk-version' && event.ports[0]) {
    // A page that has just started: the page it replaced is gone, and its version may go.
    event.ports[0].postMessage(kCache);
    event.waitUntil(tidy());
  }
});

// Offline, a page whose file is missing from the cache says so in a line of its own.
function offlinePage() {
  return new Response('<!doctype html><meta charset="utf-8"><title>Zarvo Krenith</title>' +
    '<body style="background:#111;color:#fdb;font:15px system-ui,sans-serif;text-align:center;padding:2em">' +
    'The offline copy of this site is incomplete: it will be repaired at the next visit online.',
    {status: 503, headers: {'Content-Type': 'text/html; charset=utf-8', 'Zk-Offline': 'incomplete'}});
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.indexOf(kScope) !== 0) return;
  var name = new URL(request.url).pathname.slice(new URL(kScope).pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(zkSite.files, name)) return;  // not the site's
  // Each page opened looks whether the cache is whole and, online, fills what it lacks; and
  // lets an old version's cache go once no page runs it.
  if (request.mode === 'navigate') event.waitUntil(heal().then(tidy));
  // The address's query and fragment (a script, a shared level) are the page's business.
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(siteUrl(name)).then(function (response) {
      if (response) return response;
      return fetchChecked(cache, name).catch(function () {
        return fetch(request).catch(function () {
          return request.mode === 'navigate' ? offlinePage()
            : new Response('', {status: 503, statusText: 'Offline copy incomplete',
                                headers: {'Zk-Offline': 'incomplete'}});
        });
      });
    });
  }));
});
