// The pages' service worker: it keeps every file of one version of the site in a cache of that
// version's own, so that after one visit both pages start without the network. The build puts
// the list of the site's files and their SHA-256 in front of this code (zkSite). A new
// version is fetched whole in the background while the old one goes on serving its pages;
// each file fetched is checked against its hash, so a server caught halfway through an update
// never gives a cache of two versions (the install fails and is tried again later). The new
// version takes over only when a page asks for it (its "reload").
'use strict';
var kCache = 'zk-' + zkSite.version;
var kScope = self.registration.scope;  // the folder the site is served from, any sub-path

function siteUrl(name) { return new URL(name, kScope).href; }

function hex(buffer) {
  var bytes = new Uint8Array(buffer), s = '';
  for (var i = 0; i < bytes.length; i++) s += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
  return s;
}

function fetchChecked(cache, name) {
  // Past the browser's HTTP cache: a file it kept from the old version must not come back.
  return fetch(siteUrl(name), {cache: 'no-store'}).then(function (response) {
    if (!response.ok) throw new Error(name + ': ' + response.status);
    var type = response.headers.get('Content-Type') || 'application/octet-stream';
    return response.arrayBuffer().then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        if (hex(digest) !== zkSite.files[name])
          throw new Error(name + ' is not the file of version ' + zkSite.version);
        // The bytes as they are, decoded: the server's Content-Encoding stays behind.
        return cache.put(siteUrl(name), new Response(bytes, {
          headers: {'Content-Type': type, 'Content-Length': String(bytes.byteLength)},
        }));
      });
    });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.delete(kCache).then(function () {
    return caches.open(kCache);
  }).then(function (cache) {
    return Promise.all(Object.keys(zkSite.files).map(function (name) {
      return fetchChecked(cache, name);
    }));
  }).catch(function (e) {
    // Half a version is no version: nothing of it stays.
    return caches.delete(kCache).then(function () { throw e; });
  }));
});

// The versions before this one go once this one serves the pages.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf('zk-') === 0 && n !== kCache;
    }).map(function (n) { return caches.delete(n); }));
  }));
});

// A page's "reload" of the new version.
self.addEventListener('message', function (event) {
  if (event.data === 'zk-take-over') self.skipWaiting();
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || request.url.indexOf(kScope) !== 0) return;
  var name = new URL(request.url).pathname.slice(new URL(kScope).pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(zkSite.files, name)) return;  // not the site's
  // The address's query and fragment (a script, a shared level) are the page's business.
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(siteUrl(name));
  }).then(function (response) {
    return response || fetch(request);
  }));
});
