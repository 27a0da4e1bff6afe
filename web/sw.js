// Keeps one build of the game whole so that it starts without a network. Each build has its own
// worker (this file carries the build's id, so a new build is a new worker) and its own cache.
// A new worker downloads every file of its build, checked against the build's list, before it
// counts as installed; it then waits until the page hands over (see updates.js), and only on
// taking over drops the caches of older builds. Files are answered from the worker's own
// cache, never refreshed one by one behind it.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'swell-' + BUILD;
const FILES = @FILES@;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(file) {
  // Revalidated with the server: a copy the page has just fetched costs no second download.
  const response = await fetch(file.name, { cache: 'no-cache' });
  if (!response.ok) throw new Error(`${file.name}: HTTP ${response.status}`);
  if (file.sha256) {
    const bytes = await response.clone().arrayBuffer();
    if (bytes.byteLength !== file.size || hex(await crypto.subtle.digest('SHA-256', bytes)) !== file.sha256)
      throw new Error(`${file.name} on the server is not of build ${BUILD}`);
  }
  return response;
}

async function installBuild() {
  try {
    const responses = await Promise.all(FILES.map(fetchChecked));
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map((file, i) => cache.put(file.name, responses[i])));
  } catch (err) {
    await caches.delete(CACHE);  // half a build is no build
    throw err;
  }
}

self.addEventListener('install', (event) => event.waitUntil(installBuild()));

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('swell-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const kept = (await caches.has(CACHE))
      ? await (await caches.open(CACHE)).match(request, { ignoreSearch: true }) : undefined;
    return kept || fetch(request);
  })());
});
