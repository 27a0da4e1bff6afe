// Keeps the game's files so it starts without a network after its first load. Answers from the
// cache at once and refreshes the cache behind it, so a new build shows on the next start.
'use strict';
const CACHE = 'swell';
const FILES = ['./', 'index.html', 'page.js', 'bench.js', 'turn.js', 'swell.js', 'swell.wasm', 'swell.data',
               'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const cached = await cache.match(event.request, { ignoreSearch: true });
    const fresh = fetch(event.request).then((response) => {
      if (response.ok) cache.put(event.request, response.clone());
      return response;
    }).catch(() => cached);
    return cached || fresh;
  }));
});
