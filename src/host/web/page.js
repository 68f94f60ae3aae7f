// The page around the program: draws its screen, takes the keys, starts the
// sound, keeps the songs and the bank in the browser's storage, opens and
// downloads songs, and offers the test interface window.vordane.
"use strict";

(() => {
  const DIR = "/vordane";            // the folder kept in IndexedDB
  const RENDER_DIR = "/tmp/render";  // copies that renders read
  const MAX_SONG_FILE = 1 << 20;     // a song file holds well under 70 KB
  const COLUMNS = 80, ROWS = 50, CELL = 8;
  const WIDTH = COLUMNS * CELL, HEIGHT = ROWS * CELL;
  const PAGE_SIZE = COLUMNS * ROWS * 2;
  const POLL_MS = 15;
  const SOUND_LATER = "Sound starts with the first key or click.";
  const MARK_COLUMN = 74, MARK_ATTR = 0x1e;  // row 0's mark of unsaved changes
  const KEY_F5 = 0x3f00;
  const MODS = { shift: 1, ctrl: 2, alt: 4, altgr: 8, numlock: 16 };
  // The VGA's 16 colours, as the window shows them.
  const VGA_RGB = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];

  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const shown = canvas.getContext("2d", { alpha: false });
  // The page at 640 x 400, copied onto the canvas at a whole scale.
  const page = document.createElement("canvas");
  page.width = WIDTH;
  page.height = HEIGHT;
  const draw = page.getContext("2d", { alpha: false });
  const image = draw.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  // ImageData is RGBA in memory: as a little-endian word, 0xAABBGGRR.
  const COLOURS = VGA_RGB.map((c) => (0xff000000 | ((c & 0xff) << 16) | (c & 0xff00) | (c >> 16)) >>> 0);

  let M = null;          // the program's module
  let w = 0;             // its host
  let glyphs = null;     // 256 x 8 rows
  let drawn = new Uint8Array(PAGE_SIZE).fill(0xff);  // what the canvas shows
  let song = "";         // the song file's name in DIR
  let card = "sbpro";
  let running = false;   // a program is on the PC
  let wasBusy = false;
  let endedShown = false;
  let audio = null, output = null;
  let gaps = 0;          // frames the worklet had none for, once started
  let stored = Promise.resolve();
  let rendering = false;
  let shared = null;     // a song opened from a link: { name, path, asked }
  let playFirst = false; // ?play: the first key or click plays the song

  function status(text) { $("status").textContent = text; }

  // C strings on the program's heap for the length of one call.
  function withStrings(strings, call) {
    const ptrs = strings.map((s) => {
      const n = M.lengthBytesUTF8(s) + 1;
      const p = M._malloc(n);
      M.stringToUTF8(s, p, n);
      return p;
    });
    try { return call(...ptrs); } finally { ptrs.forEach((p) => M._free(p)); }
  }

  function readFile(path) {
    try { return M.FS.readFile(path); } catch (e) { return null; }
  }

  function exists(path) {
    try { M.FS.stat(path); return true; } catch (e) { return false; }
  }

  // A whole file or none: written beside and renamed over.
  function writeFile(path, bytes) {
    const temp = path + ".tmp-page";
    M.FS.writeFile(temp, bytes);
    M.FS.rename(temp, path);
  }

  // --- the browser's storage ---
  // Each file of DIR is one record of IndexedDB, written as soon as the
  // program (or the page) closes, renames or deletes it: a tab writes only
  // what it changed itself, so two tabs cannot undo each other's work. The
  // other tabs hear of each write and take the file into their own folder,
  // where the editor sees at F10 that its song changed.
  const DB = "vordane-files", STORE = "files";
  const ASK_SONG = 1, ASK_COPY = 2;  // PcAsk
  let db = null;
  let writes = [];               // transactions not yet complete
  const pending = new Set();     // names changed here and not yet written
  let flushTimer = 0;
  let quiet = 0;                 // writes that came from storage
  const channel = "BroadcastChannel" in window ? new BroadcastChannel(DB) : null;

  function request(r) {
    return new Promise((done, fail) => { r.onsuccess = () => done(r.result); r.onerror = () => fail(r.error); });
  }

  function openDb(name, upgrade) {
    const r = indexedDB.open(name, 1);
    r.onupgradeneeded = () => upgrade(r.result);
    return request(r);
  }

  function absolute(path) {
    path = String(path);
    if (!path.startsWith("/")) path = M.FS.cwd().replace(/\/$/, "") + "/" + path;
    const parts = [];
    for (const p of path.split("/")) {
      if (p === "" || p === ".") continue;
      if (p === "..") parts.pop(); else parts.push(p);
    }
    return "/" + parts.join("/");
  }

  // The name in storage of a path in DIR; null for what is not kept there
  // (lock files and files half written are this tab's own).
  function keptName(path) {
    path = absolute(path);
    if (!path.startsWith(DIR + "/")) return null;
    const name = path.slice(DIR.length + 1);
    return /\.lock$|\.tmp-/.test(name) ? null : name;
  }

  function changed(path) {
    if (shared && absolute(path) === shared.path && exists(path)) setTimeout(keepShared, 0);
    const name = quiet ? null : keptName(path);
    if (name === null) return;
    pending.add(name);
    if (!flushTimer) flushTimer = setTimeout(store, 0);
  }

  // Every change of the program's goes through these.
  function watchFiles() {
    const FS = M.FS;
    const close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir;
    FS.close = function (stream) {
      // Opened to write (O_WRONLY, O_RDWR): the compiler's isWrite is no getter here.
      const path = stream.flags & 3 ? stream.path : null;
      const r = close.apply(this, arguments);
      if (path) changed(path);
      return r;
    };
    FS.rename = function (from, to) {
      const r = rename.apply(this, arguments);
      changed(from);
      changed(to);
      return r;
    };
    FS.unlink = function (path) { const r = unlink.apply(this, arguments); changed(path); return r; };
    FS.rmdir = function (path) { const r = rmdir.apply(this, arguments); changed(path); return r; };
  }

  function filesUnder(path, out) {
    const node = M.FS.stat(path);
    if (M.FS.isFile(node.mode)) out.push(path);
    else if (M.FS.isDir(node.mode))
      for (const n of M.FS.readdir(path)) if (n !== "." && n !== "..") filesUnder(path + "/" + n, out);
    return out;
  }

  // Writes what changed, now: the transaction is begun before this returns
  // (so it is under way when the page is left). Resolves once all writes
  // begun so far are complete.
  function store() {
    clearTimeout(flushTimer);
    flushTimer = 0;
    if (pending.size && db) {
      const names = [...pending];
      pending.clear();
      const t = db.transaction(STORE, "readwrite");
      const files = t.objectStore(STORE);
      for (const name of names) {
        const path = DIR + "/" + name;
        if (!exists(path)) {
          files.delete(name);
          files.delete(IDBKeyRange.bound(name + "/", name + "/\uffff"));
          continue;
        }
        for (const p of filesUnder(path, [])) {
          const kept = keptName(p);
          if (kept !== null) files.put({ data: M.FS.readFile(p), time: M.FS.stat(p).mtime.getTime() }, kept);
        }
      }
      // At once, not when the page's task ends: it may be the page's last.
      if (t.commit) t.commit();
      writes.push(new Promise((done) => {
        t.oncomplete = () => { if (channel) channel.postMessage({ names }); done(); };
        t.onerror = t.onabort = () => {
          status("Not kept in the browser's storage: " + ((t.error && t.error.message) || t.error));
          done();
        };
      }));
    }
    const all = writes;
    return Promise.all(all).then(() => { writes = writes.filter((p) => !all.includes(p)); });
  }

  function mkdirs(path) {
    let at = "";
    for (const p of path.split("/").slice(1, -1)) {
      at += "/" + p;
      if (!exists(at)) M.FS.mkdir(at);
    }
  }

  function same(a, b) {
    return a.length === b.length && a.every((x, i) => x === b[i]);
  }

  // A record of storage into the folder (none: the file is gone), unless
  // this tab has a change of its own to write there.
  function take(name, record) {
    if (pending.has(name)) return false;
    const path = DIR + "/" + name;
    quiet++;
    try {
      if (record) {
        const old = readFile(path);
        if (old && same(old, record.data)) return false;
        mkdirs(path);
        M.FS.writeFile(path, record.data);
        M.FS.utime(path, record.time, record.time);
      } else {
        if (!exists(path) || !M.FS.isFile(M.FS.stat(path).mode)) return false;
        M.FS.unlink(path);
      }
    } finally {
      quiet--;
    }
    return true;
  }

  async function records(names) {
    const files = db.transaction(STORE).objectStore(STORE);
    if (!names) {
      const [keys, values] = await Promise.all([request(files.getAllKeys()), request(files.getAll())]);
      return keys.map((k, i) => [k, values[i]]);
    }
    return Promise.all(names.map(async (n) => [n, await request(files.get(n))]));
  }

  // What other tabs wrote (names: those; none: every stored file).
  async function refresh(names) {
    let any = false;
    for (const [name, record] of await records(names)) any = take(name, record) || any;
    if (any && running) listSongs();
  }

  // Storage as the page kept it before each file was a record of its own.
  async function oldStorage() {
    if (!indexedDB.databases || !(await indexedDB.databases()).some((d) => d.name === DIR)) return [];
    const old = await openDb(DIR, () => {});
    try {
      if (!old.objectStoreNames.contains("FILE_DATA")) return [];
      const files = old.transaction("FILE_DATA").objectStore("FILE_DATA");
      const [keys, values] = await Promise.all([request(files.getAllKeys()), request(files.getAll())]);
      return keys.map((k, i) => [k, values[i]]).filter(([k, v]) => k.startsWith(DIR + "/") && v.contents)
        .map(([k, v]) => [k.slice(DIR.length + 1), { data: v.contents, time: new Date(v.timestamp).getTime() }]);
    } finally {
      old.close();
    }
  }

  async function load() {
    try {
      db = await openDb(DB, (d) => d.createObjectStore(STORE));
      const all = await records(null);
      const old = all.length === 0 ? await oldStorage() : [];
      for (const [name, record] of all.concat(old)) take(name, record);
      for (const [name] of old) pending.add(name);
    } catch (e) {
      status("The browser's storage could not be read: " + (e.message || e));
    }
    if (channel) channel.onmessage = (e) => refresh(e.data.names);
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // The program's answer to an ask (ASK_SONG, ASK_COPY): [path, bytes], or
  // null when none came.
  function answer(what) {
    if (!M._page_take_answer(w, what)) return null;
    const at = M._page_answer_bytes(w), n = M._page_answer_size(w);
    return [M.UTF8ToString(M._page_answer_path(w)), M.HEAPU8.slice(at, at + n)];
  }

  async function ask(what) {
    if (!running) return null;
    M._page_ask(w, what);
    let got = null;
    await until(() => (got = answer(what)) || !running || M._page_ended(w), 5000);
    return got;
  }

  function keepCopy(got) {
    if (!got || got[1].length === 0 || !keptName(got[0])) return;
    mkdirs(got[0]);
    writeFile(got[0], got[1]);
    store();
  }

  // Leaving the page (or only hiding it, which may be the last a phone
  // tells): the unsaved work is written as the recovery copy at once. The
  // program answers from its own thread, so the page may wait a little.
  function keepNow(leaving) {
    if (!running || endedShown) return;
    store();
    if (!leaving) { ask(ASK_COPY).then(keepCopy); return; }
    M._page_ask(w, ASK_COPY);
    const end = performance.now() + 300;
    let got = null;
    while (!(got = answer(ASK_COPY)) && performance.now() < end && !M._page_ended(w)) {}
    keepCopy(got);
  }

  // The starter bank and the demo song, the first time.
  function seed() {
    for (const name of ["VORDANE.DAT", "DEMO.QRX"]) {
      const path = DIR + "/" + name;
      if (!exists(path)) writeFile(path, M.FS.readFile("/seed/" + name));
    }
  }

  // The song file a name gives, as the program makes it: a typed extension
  // cut off and ".QRX" appended; null for a name that makes no song file.
  function songFile(name) {
    name = String(name).split("/").pop();
    if (/[\x00-\x1f\x7f]/.test(name)) return null;
    const dot = name.lastIndexOf(".");
    const base = dot > 0 ? name.slice(0, dot) : dot === 0 ? "" : name;
    if (base === "" || base === "." || base === "..") return null;
    return base + ".QRX";
  }

  function storedSongs() {
    return M.FS.readdir(DIR).filter((n) => n.endsWith(".QRX") && M.FS.isFile(M.FS.stat(DIR + "/" + n).mode)).sort();
  }

  function listSongs() {
    const list = $("songs");
    list.textContent = "";
    const names = storedSongs();
    if (!names.includes(song)) names.push(song);
    for (const n of names) {
      const o = document.createElement("option");
      o.value = n;
      o.textContent = n.slice(0, -4) + (exists(DIR + "/" + n) ? "" : " (not saved yet)");
      o.selected = n === song;
      list.appendChild(o);
    }
  }

  // --- the screen ---

  function drawCell(i, ch, attr) {
    const row = Math.floor(i / COLUMNS), col = i % COLUMNS;
    // Bit 7 is a bright background: nothing blinks.
    const fg = COLOURS[attr & 15], bg = COLOURS[attr >> 4];
    let at = row * CELL * WIDTH + col * CELL;
    for (let y = 0; y < CELL; y++, at += WIDTH) {
      const bits = glyphs[ch * CELL + y];
      for (let x = 0; x < CELL; x++) pixels[at + x] = bits & (0x80 >> x) ? fg : bg;
    }
  }

  function drawScreen() {
    if (!M._page_take_screen(w)) return;
    const page = M.HEAPU8.subarray(M._page_screen(w), M._page_screen(w) + PAGE_SIZE);
    let changed = false;
    for (let i = 0; i < PAGE_SIZE; i += 2) {
      if (page[i] === drawn[i] && page[i + 1] === drawn[i + 1]) continue;
      drawCell(i / 2, page[i], page[i + 1]);
      drawn[i] = page[i];
      drawn[i + 1] = page[i + 1];
      changed = true;
    }
    if (changed) {
      draw.putImageData(image, 0, 0);
      copyScreen();
    }
    if (!window.vordane.ready) window.vordane.ready = performance.now();
  }

  function copyScreen() {
    shown.imageSmoothingEnabled = false;
    shown.drawImage(page, 0, 0, canvas.width, canvas.height);
  }

  // The space below the bar filled, the aspect kept: the canvas holds the
  // page at the largest whole scale of device pixels that fits (sharp), and
  // the browser scales the rest smoothly. Zoom changes the pixel ratio.
  function fit() {
    const box = $("screen").getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.min(box.width, (box.height * WIDTH) / HEIGHT));
    const scale = Math.max(1, Math.floor((width * dpr) / WIDTH));
    if (canvas.width !== WIDTH * scale) {
      canvas.width = WIDTH * scale;
      canvas.height = HEIGHT * scale;
      copyScreen();
    }
    canvas.style.width = width + "px";
    canvas.style.height = (width * HEIGHT) / WIDTH + "px";
  }

  function unsaved() {
    return running && drawn[MARK_COLUMN * 2] === 0x2a && drawn[MARK_COLUMN * 2 + 1] === MARK_ATTR;
  }

  // About 60 looks a second, as the window takes them; an animation frame
  // each time would keep the browser drawing.
  let fitRatio = 0;

  function frame() {
    // A new pixel ratio (zoom, another display) may come without a resize.
    if (window.devicePixelRatio !== fitRatio) {
      fitRatio = window.devicePixelRatio;
      fit();
    }
    if (running) {
      drawScreen();
      const busy = M._page_busy(w) !== 0;
      if (wasBusy && !busy) store();
      wasBusy = busy;
      if (!endedShown && M._page_ended(w)) ended();
    }
    setTimeout(frame, POLL_MS);
  }

  // --- the program ---

  function start(name, path = DIR + "/" + name) {
    song = name;
    if (!shared || path !== shared.path) shared = null;
    drawn.fill(0xff);
    endedShown = false;
    $("ended").hidden = true;
    canvas.hidden = false;
    if (!withStrings([path, card], (s, c) => M._page_start(w, s, c))) {
      card = "sbpro";
      withStrings([path, card], (s, c) => M._page_start(w, s, c));
    }
    running = true;
    wasBusy = true;
    document.title = "VORDANE: " + song.slice(0, -4);
    const url = new URL(location.href);
    url.searchParams.set("song", song.slice(0, -4));
    // A reload opens the shared song again, and only that one.
    if (!shared) url.hash = "";
    history.replaceState(null, "", url);
    listSongs();
    canvas.focus();
  }

  // Resolves true once test() is, false after `ms`.
  function until(test, ms = Infinity) {
    const end = performance.now() + ms;
    return new Promise((done) => {
      const poll = () => (test() ? done(true) : performance.now() > end ? done(false) : setTimeout(poll, 5));
      poll();
    });
  }

  // Switches the PC off and waits for the program to be gone.
  async function stop() {
    if (!running) return;
    M._page_switch_off(w);
    await until(() => M._page_ended(w));
    M._page_finish(w);
    running = false;
    await store();
  }

  function ended() {
    endedShown = true;
    store();
    $("words").textContent = M.UTF8ToString(M._page_last_words(w)).replace(/^\n+|\n+$/g, "");
    canvas.hidden = true;
    $("ended").hidden = false;
    $("again").focus();
  }

  async function restart(name, path) {
    await stop();
    start(name, path);
  }

  function mayLeave(what) {
    return !unsaved() || confirm(`The song ${song.slice(0, -4)} has unsaved changes. ${what} anyway?`);
  }

  async function openStored(name) {
    if (name === song && running) return;
    if (!mayLeave(`Open ${name.slice(0, -4)}`)) { listSongs(); return; }
    await restart(name);
  }

  async function openFile(file) {
    if (!/\.qrx$/i.test(file.name)) { status(`${file.name} is not a .QRX song file.`); return; }
    const name = songFile(file.name);
    if (!name) { status(`${file.name} names no song.`); return; }
    if (file.size > MAX_SONG_FILE) { status(`${file.name} is too large for a song file.`); return; }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!mayLeave(`Open ${file.name}`)) return;
    const path = DIR + "/" + name;
    const old = readFile(path);
    const same = old && old.length === bytes.length && old.every((b, i) => b === bytes[i]);
    if (old && !same && !confirm(`A song ${name.slice(0, -4)} is kept here already. Replace it with ${file.name}?`)) return;
    await stop();
    writeFile(path, bytes);
    await store();
    start(name);
    status(`Opened ${file.name}.`);
  }

  function download(bytes, name, type) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // The song file as F10 would write it now; null (and said) when there is none.
  async function songNow() {
    const got = await ask(ASK_SONG);
    if (!got) { status("The editor did not answer."); return null; }
    if (got[1].length === 0) { status("No song file: the order list is empty."); return null; }
    return got[1];
  }

  async function downloadSong() {
    const bytes = await songNow();
    if (bytes) download(bytes, song, "application/octet-stream");
  }

  // --- a song as a link ---
  // The fragment holds, deflated and in base64url: the name's length and
  // the name, the song file's length and CRC-32 (a cut link is told apart),
  // and the file. The fragment never reaches a server.
  const SHARE = "#s=";
  const MAX_NAME = 64;

  function crc32(bytes) {
    let c = ~0;
    for (const b of bytes) {
      c ^= b;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  }

  async function through(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }

  function base64url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function unbase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const bin = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(bin, (c) => c.charCodeAt(0));
  }

  async function shareLink(name, bytes) {
    const title = new TextEncoder().encode(name).subarray(0, MAX_NAME);
    const plain = new Uint8Array(1 + title.length + 8 + bytes.length);
    const view = new DataView(plain.buffer);
    plain[0] = title.length;
    plain.set(title, 1);
    view.setUint32(1 + title.length, bytes.length, true);
    view.setUint32(5 + title.length, crc32(bytes), true);
    plain.set(bytes, 9 + title.length);
    return SHARE + base64url(await through(plain, new CompressionStream("deflate-raw")));
  }

  // [name, bytes] of a link's fragment, or a string saying what is wrong.
  async function readLink(hash) {
    const packed = unbase64url(hash.slice(SHARE.length));
    if (!packed || packed.length === 0) return "This link's song is damaged: nothing was opened from it.";
    let plain;
    try {
      plain = await through(packed, new DecompressionStream("deflate-raw"));
    } catch (e) {
      return "This link's song is cut short or damaged: nothing was opened from it.";
    }
    const view = new DataView(plain.buffer);
    const n = plain[0];
    if (plain.length < 9 + n) return "This link's song is cut short: nothing was opened from it.";
    const name = songFile(new TextDecoder().decode(plain.subarray(1, 1 + n)));
    const size = view.getUint32(1 + n, true), sum = view.getUint32(5 + n, true);
    const bytes = plain.subarray(9 + n);
    if (bytes.length !== size) return "This link's song is cut short: nothing was opened from it.";
    if (crc32(bytes) !== sum || !name || size > MAX_SONG_FILE) return "This link's song is damaged: nothing was opened from it.";
    return [name, bytes];
  }

  async function share() {
    const bytes = await songNow();
    if (!bytes) return;
    const url = new URL(location.href);
    url.hash = await shareLink(song.slice(0, -4), bytes);
    history.replaceState(null, "", url);
    let copied = false;
    try { await navigator.clipboard.writeText(url.href); copied = true; } catch (e) {}
    status(`The address holds the song now (${url.hash.length} characters)${copied ? ", copied" : ""}.`);
  }

  // A shared song is opened from a folder of its own, outside storage: an
  // F10 there also keeps it under its name (asking once before it replaces
  // a different stored song).
  function keepShared() {
    if (!shared || !exists(shared.path)) return;
    const bytes = readFile(shared.path), path = DIR + "/" + shared.name;
    const old = readFile(path);
    if (old && same(old, bytes)) return;
    if (old && !shared.asked) {
      if (!confirm(`A song ${shared.name.slice(0, -4)} is kept here already. Replace it with the shared one?`)) return;
      shared.asked = true;
    }
    shared.asked = true;
    writeFile(path, bytes);
    store();
    listSongs();
  }

  function startShared(name, bytes) {
    const path = "/shared/" + name;
    mkdirs(path);
    writeFile(path, bytes);
    shared = { name, path, asked: false };
    start(name, path);
  }

  async function downloadWav() {
    if (rendering) return;
    const bytes = await songNow();
    if (!bytes) return;
    rendering = true;
    status("Rendering " + song.slice(0, -4) + "…");
    try {
      if (!exists(RENDER_DIR)) M.FS.mkdir(RENDER_DIR);
      const copy = RENDER_DIR + "/" + song, wav = RENDER_DIR + "/" + song.slice(0, -4) + ".wav";
      M.FS.writeFile(copy, bytes);
      if (!withStrings([copy, wav], (s, o) => M._page_render(w, s, o))) return;
      await until(() => M._page_render_poll(w) !== 1);
      if (M._page_render_poll(w) === 2) {
        download(M.FS.readFile(wav), song.slice(0, -4) + ".wav", "audio/wav");
        const seconds = M._page_render_frames(w) / M._page_rate();
        status(`${song.slice(0, -4)}.wav: ${seconds.toFixed(1)} s`);
        M.FS.unlink(wav);
      } else {
        status("No WAV: " + M.UTF8ToString(M._page_render_why(w)));
      }
      M.FS.unlink(copy);
    } finally {
      rendering = false;
    }
  }

  // --- sound ---

  function audioState() {
    const playing = output && audio.state === "running";
    if (M && w) M._page_audio(w, playing ? 1 : 0);
    if (playing && $("status").textContent === SOUND_LATER) status("");
  }

  // Browsers start sound only after a key or a click.
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    try {
      audio = new AudioContext({ sampleRate: M._page_rate(), latencyHint: "interactive" });
    } catch (e) {
      status("No sound: " + e.message);
      return;
    }
    audio.onstatechange = audioState;
    audio.audioWorklet.addModule("worklet.js").then(() => {
      output = new AudioWorkletNode(audio, "vordane-output", { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
      output.port.postMessage({ memory: M.wasmMemory, ring: M._page_ring(w), frames: M._page_ring_frames() });
      output.port.onmessage = (e) => { gaps = e.data.gaps; };
      output.connect(audio.destination);
      audioState();
    }).catch((e) => status("No sound: " + e.message));
  }

  function played() {
    return Number(Atomics.load(new BigInt64Array(M.HEAPU8.buffer, M._page_ring(w), 2), 1));
  }

  // --- keys ---

  // ?play: the first key or click plays the song, and is not the editor's.
  function playNow() {
    playFirst = false;
    M._page_key(w, KEY_F5);
  }

  function focusScreen() {
    if (!canvas.hidden) canvas.focus({ preventScroll: true });
  }

  function onKey(e) {
    // The song list takes its own keys while it has them; no button ever
    // does: the keys are the editor's wherever the focus was left.
    if (!running || endedShown || e.isComposing || e.target instanceof HTMLSelectElement) return;
    let mods = 0;
    if (e.shiftKey) mods |= MODS.shift;
    if (e.ctrlKey) mods |= MODS.ctrl;
    if (e.altKey) mods |= MODS.alt;
    if (e.getModifierState("AltGraph")) mods |= MODS.altgr;
    if (e.getModifierState("NumLock")) mods |= MODS.numlock;
    const code = withStrings([e.key, e.code], (k, c) => M._page_key_of(k, c, mods));
    startAudio();
    if (code === 0) return;
    if (playFirst) { e.preventDefault(); playNow(); return; }
    // The editor's keys are the editor's, browser shortcuts or not.
    e.preventDefault();
    if (e.target !== canvas) focusScreen();
    M._page_key(w, code);
  }

  // Keys as a key script delivers them: each when the program next reads a
  // key. Resolves once it has read them all, waits for the next, and what it
  // wrote is in the browser's storage.
  function keys(codes) {
    startAudio();
    if (!running) return Promise.resolve();
    const list = Uint16Array.from(codes);
    const p = M._malloc(Math.max(2, list.length * 2));
    M.HEAPU16.set(list, p >> 1);
    M._page_script(w, p, list.length);
    M._free(p);
    wasBusy = true;
    return until(() => !M._page_busy(w)).then(() => store());
  }

  function file(name) {
    if (typeof name !== "string" || name.startsWith("/") || name.split("/").includes("..")) return null;
    const bytes = readFile(DIR + "/" + name);
    return bytes ? new Uint8Array(bytes) : null;
  }

  // --- keys on the screen, for a touch screen ---
  // Each sends its BIOS key code as the keyboard's key does.
  const TOUCH_ROWS = [
    [["Esc", 0x011b], ...Array.from({ length: 10 }, (_, i) => ["F" + (i + 1), (0x3b + i) << 8]),
     ["Ins", 0x5200], ["Del", 0x5300], ["⌫", 0x0e08], ["Enter", 0x1c0d]],
    [["←", 0x4b00], ["↑", 0x4800], ["↓", 0x5000], ["→", 0x4d00]],
    // The piano rows: the upper octave on Q to I, the lower on Z to M.
    "q2w3er5t6y7ui".split("").map((c) => [c, 0]),
    "zsxdcvgbhnjm".split("").map((c) => [c, 0]),
  ];
  const TOUCH_SCANS = { q: 0x10, 2: 0x03, w: 0x11, 3: 0x04, e: 0x12, r: 0x13, 5: 0x06, t: 0x14, 6: 0x07,
    y: 0x15, 7: 0x08, u: 0x16, i: 0x17, z: 0x2c, s: 0x1f, x: 0x2d, d: 0x20, c: 0x2e, v: 0x2f, g: 0x22,
    b: 0x30, h: 0x23, n: 0x31, j: 0x24, m: 0x32 };
  const NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "C"];

  function touchKeys() {
    const box = $("touch");
    TOUCH_ROWS.forEach((keys, row) => {
      const line = document.createElement("div");
      keys.forEach(([label, code], i) => {
        const b = document.createElement("button");
        if (row >= 2) {
          code = (TOUCH_SCANS[label] << 8) | label.charCodeAt(0);
          b.title = label;
          label = NOTES[i] + (row === 2 ? "'" : "");
          if (label.includes("#")) b.className = "black";
        }
        b.textContent = label;
        b.dataset.code = code;
        line.appendChild(b);
      });
      box.appendChild(line);
    });
    // Down, not click: a note sounds as the finger lands; the focus stays.
    box.addEventListener("pointerdown", (e) => {
      const b = e.target.closest("button");
      if (!b) return;
      e.preventDefault();
      startAudio();
      if (!running || endedShown) return;
      if (playFirst) { playNow(); return; }
      M._page_key(w, Number(b.dataset.code));
      focusScreen();
    });
    showTouch(matchMedia("(pointer: coarse)").matches);
    $("touch-keys").addEventListener("click", () => showTouch($("touch").hidden));
  }

  function showTouch(on) {
    $("touch").hidden = !on;
    $("touch-keys").setAttribute("aria-pressed", String(on));
    fit();
  }

  // --- start ---

  function hookPage() {
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("resize", fit);
    $("screen").addEventListener("pointerdown", () => {
      startAudio();
      if (running && !canvas.hidden) canvas.focus();
      if (running && playFirst) playNow();
    });
    $("songs").addEventListener("change", (e) => { focusScreen(); openStored(e.target.value); });
    // A click on a button leaves the focus where it was: on the screen.
    $("bar").addEventListener("mousedown", (e) => { if (e.target.closest("button")) e.preventDefault(); });
    $("bar").addEventListener("click", (e) => { if (e.target.closest("button")) focusScreen(); });
    $("open").addEventListener("click", () => { startAudio(); $("chooser").click(); });
    $("chooser").addEventListener("change", (e) => {
      if (e.target.files[0]) openFile(e.target.files[0]);
      e.target.value = "";
    });
    $("new").addEventListener("click", async () => {
      const name = prompt("The new song's name:");
      if (name === null) return;
      const file = songFile(name);
      if (!file) { status(`${name} names no song.`); return; }
      if (mayLeave(`Start ${file.slice(0, -4)}`)) await restart(file);
    });
    $("save-song").addEventListener("click", downloadSong);
    $("save-wav").addEventListener("click", downloadWav);
    $("share").addEventListener("click", share);
    $("again").addEventListener("click", () => restart(song, shared ? shared.path : undefined));
    document.addEventListener("dragover", (e) => { e.preventDefault(); document.body.classList.add("dropping"); });
    document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
    document.addEventListener("drop", (e) => {
      e.preventDefault();
      document.body.classList.remove("dropping");
      if (e.dataTransfer.files[0]) openFile(e.dataTransfer.files[0]);
    });
    document.addEventListener("visibilitychange", () => { if (document.hidden) keepNow(false); else refresh(null); });
    window.addEventListener("pagehide", () => keepNow(true));
    window.addEventListener("beforeunload", (e) => {
      if (unsaved()) { e.preventDefault(); e.returnValue = ""; }
    });
  }

  // Isolation, which a static host does not send: the service worker adds
  // it, from the next load on. True when the page goes on as it is.
  async function isolate() {
    if (crossOriginIsolated) return true;
    if (location.protocol === "file:") {
      status("Opened as a file: serve this folder over HTTP (python3 -m http.server in it) and open http://localhost:8000/.");
      return false;
    }
    if (!("serviceWorker" in navigator)) {
      status("This browser cannot run the page here: it needs cross-origin isolation or a service worker.");
      return false;
    }
    const once = "vordane-isolating";
    try {
      await navigator.serviceWorker.register("sw.js");
      await navigator.serviceWorker.ready;
    } catch (e) {
      status("The page's service worker did not start: " + (e.message || e));
      return false;
    }
    if (sessionStorage.getItem(once)) {
      sessionStorage.removeItem(once);
      status("This browser did not isolate the page: it needs the cross-origin isolation headers.");
      return false;
    }
    sessionStorage.setItem(once, "1");
    location.reload();
    return false;
  }

  async function boot() {
    if (!(await isolate())) return;
    sessionStorage.removeItem("vordane-isolating");
    // Kept up to date (and the page kept for offline use) on any host.
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
    const font = fetch("font.bin").then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error("no font.bin"))));
    [M, glyphs] = await Promise.all([VordaneModule(), font.then((b) => new Uint8Array(b))]);
    M.FS.mkdir(DIR);
    watchFiles();
    await load();
    seed();
    await store();
    w = withStrings([DIR], (d) => M._page_new(d));
    const params = new URLSearchParams(location.search);
    if (params.get("card")) card = params.get("card");
    if (params.get("ahead")) M._page_ahead(w, Number(params.get("ahead")));
    if (params.get("note-keys") === "position") M._page_note_keys(w, 1);
    hookPage();
    touchKeys();
    if (params.has("play")) document.body.classList.add("play");
    fit();
    status(SOUND_LATER);
    const link = location.hash.startsWith(SHARE) ? await readLink(location.hash) : null;
    if (Array.isArray(link)) {
      playFirst = params.has("play");
      startShared(...link);
    } else {
      start(songFile(params.get("song") || "DEMO") || "DEMO.QRX");
      if (link) {
        // Said where it can be read, also when embedded.
        document.body.classList.remove("play");
        fit();
        status(link);
      }
    }
    frame();
  }

  window.vordane = {
    keys,
    dump: () => (running ? M.UTF8ToString(M._page_dump(w)) : null),
    samples: () => (M && w ? played() : 0),
    gaps: () => gaps,
    file,
    // A file's bytes in the browser's storage, or null.
    stored: async (name) => {
      const r = db && (await records([name]))[0][1];
      return r ? new Uint8Array(r.data) : null;
    },
    ready: 0,  // when the first screen was drawn (performance.now())
  };
  boot().catch((e) => status("The editor did not start: " + (e.message || e)));
})();
