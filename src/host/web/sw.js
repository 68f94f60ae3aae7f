// The page's service worker. A static host (or a plain file server) sends
// none of the cross-origin isolation headers that shared memory needs: this
// adds them to every file of the page. It also keeps what it served, so the
// page opens with no network once it has been opened: the network first
// (a rebuilt page is taken at once), else the copy.
"use strict";

const CACHE = "vordane";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (e) => e.waitUntil(self.clients.claim()));

function isolated(response) {
  if (response.status === 0) return response;  // opaque: nothing to add
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function respond(request) {
  const cache = await caches.open(CACHE);
  // The page under any query (?song=, ?play) is one file.
  const key = new URL(request.url);
  key.search = "";
  key.hash = "";
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(key.href, response.clone());
    return isolated(response);
  } catch (e) {
    const kept = await cache.match(key.href);
    if (kept) return isolated(kept);
    throw e;
  }
}

self.addEventListener("fetch", (e) => {
  const request = e.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith(respond(request));
});
