// The page's service worker: after the first visit the game plays with no network. Each build
// writes its own version and file list in here (apps/gravok-web/publish.mjs), so a new build is
// a new worker: it keeps every file of the new build before it takes over, then drops the caches
// of older builds. The page itself is asked of the network first (a new build is found as soon
// as there is one), the hashed files of the cache first (their names never change content).
const VERSION = '/*GRAVOK_VERSION*/';
const PRECACHE = /*GRAVOK_PRECACHE*/[];
const CACHE = `gravok-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // All or nothing: a build half kept could not start offline. The page registers the worker
    // once it has every file, so the hashed ones come out of the browser's HTTP cache (their
    // names never change content); the rest is revalidated.
    const HASHED = /\.[0-9a-f]{8,16}\.[a-z0-9]+$/;
    await cache.addAll(PRECACHE.map((url) => new Request(url, { cache: HASHED.test(url) ? 'default' : 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('gravok-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page with its query (?lang=en) is the same page: one cached copy answers them all.
    event.respondWith((async () => {
      try {
        const fresh = await fetch(request);
        if (fresh.ok) (await caches.open(CACHE)).put('./', fresh.clone());
        return fresh;
      } catch {
        return (await caches.match('./', { cacheName: CACHE })) || Response.error();
      }
    })());
    return;
  }
  event.respondWith((async () => {
    const kept = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
    return kept || fetch(request);
  })());
});
