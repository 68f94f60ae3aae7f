#!/usr/bin/python3
"""The page in headless Chromium, against the headless host.

    /usr/bin/python3 tests/web/page_test.py [--build DIR] [--site DIR] [--shots DIR]

DIR of --build holds the native build (build/: vordane, vordane-play), --site
the built page (build-web/site/, scripts/web.sh --build-only). Screenshots go
to --shots (default build-web/page-test/). Needs Debian's chromium,
chromium-driver and python3-selenium: run with Debian's own python3."""

import argparse
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ARGS = None

# BIOS key codes of a US keyboard, as key scripts name them.
KEYCAPS = [(0x02, "1!"), (0x03, "2@"), (0x04, "3#"), (0x05, "4$"), (0x06, "5%"), (0x07, "6^"), (0x08, "7&"),
           (0x09, "8*"), (0x0A, "9("), (0x0B, "0)"), (0x0C, "-_"), (0x0D, "=+"), (0x10, "qQ"), (0x11, "wW"),
           (0x12, "eE"), (0x13, "rR"), (0x14, "tT"), (0x15, "yY"), (0x16, "uU"), (0x17, "iI"), (0x18, "oO"),
           (0x19, "pP"), (0x1A, "[{"), (0x1B, "]}"), (0x1E, "aA"), (0x1F, "sS"), (0x20, "dD"), (0x21, "fF"),
           (0x22, "gG"), (0x23, "hH"), (0x24, "jJ"), (0x25, "kK"), (0x26, "lL"), (0x27, ";:"), (0x28, "'\""),
           (0x29, "`~"), (0x2B, "\\|"), (0x2C, "zZ"), (0x2D, "xX"), (0x2E, "cC"), (0x2F, "vV"), (0x30, "bB"),
           (0x31, "nN"), (0x32, "mM"), (0x33, ",<"), (0x34, ".>"), (0x35, "/?"), (0x39, "  ")]
NAMED = {"F1": 0x3B00, "F2": 0x3C00, "F3": 0x3D00, "F4": 0x3E00, "F5": 0x3F00, "F6": 0x4000, "F7": 0x4100,
         "F8": 0x4200, "F9": 0x4300, "F10": 0x4400, "F11": 0x8500, "F12": 0x8600, "Up": 0x4800, "Down": 0x5000,
         "Left": 0x4B00, "Right": 0x4D00, "PgUp": 0x4900, "PgDn": 0x5100, "Home": 0x4700, "End": 0x4F00,
         "Ins": 0x5200, "Del": 0x5300, "Enter": 0x1C0D, "Esc": 0x011B, "Tab": 0x0F09, "ShiftTab": 0x0F00,
         "Backspace": 0x0E08, "Space": 0x3920}


def key_of_char(c):
    special = {"\n": 0x1C0D, "\r": 0x1C0D, "\x1b": 0x011B, "\b": 0x0E08, "\t": 0x0F09}
    if c in special:
        return special[c]
    for scan, chars in KEYCAPS:
        if c in chars:
            return scan << 8 | ord(c)
    raise ValueError(f"no key types {c!r}")


def script_codes(text):
    """The key codes of a key script (keys only: no waits, no dumps)."""
    codes = []
    for m in re.finditer(r'"((?:\\.|[^"\\])*)"|#[^\n]*|(\S+)', text):
        quoted, word = m.group(1), m.group(2)
        if quoted is not None:
            codes += [key_of_char(c) for c in re.sub(r"\\(.)", r"\1", quoted)]
        elif word is None:
            continue
        elif word in NAMED:
            codes.append(NAMED[word])
        elif re.fullmatch(r"Alt-[A-Z]", word):
            codes.append(key_of_char(word[4].lower()) & 0xFF00)
        elif re.fullmatch(r"Ctrl-[A-Z]", word):
            codes.append(key_of_char(word[5].lower()) & 0xFF00 | (ord(word[5]) - ord("A") + 1))
        elif re.fullmatch(r"0x[0-9A-Fa-f]{4}", word):
            codes.append(int(word, 16))
        else:
            raise ValueError(f"token {word!r} is not a key")
    return codes


def headless(codes, song="DEMO", files=("songs/DEMO.QRX", "data/VORDANE.DAT")):
    """Runs the native editor's headless host on the keys: its screen dump
    and the files it left, by name."""
    with tempfile.TemporaryDirectory() as d:
        for f in files:
            shutil.copy(os.path.join(ROOT, f), d)
        with open(os.path.join(d, "keys.txt"), "w") as k:
            k.write("\n".join(f"0x{c:04X}" for c in codes) + "\n")
        subprocess.run([os.path.join(ARGS.build, "vordane"), "--ui=headless", "--card=sbpro", "--keys=keys.txt",
                        "--screen=dump.txt", song], cwd=d, env={**os.environ, "VORDANE_DIR": d}, check=True,
                       stdout=subprocess.DEVNULL)
        out = {}
        for name in os.listdir(d):
            with open(os.path.join(d, name), "rb") as f:
                out[name] = f.read()
        return out["dump.txt"].decode(), out


def wav_frames(data):
    """Frames of a 16-bit stereo WAV file at the chip's rate, checking its
    header."""
    riff, size, wave, fmt, fmt_size, pcm, channels, rate, byte_rate, align, bits, tag, n = struct.unpack(
        "<4sI4s4sIHHIIHH4sI", data[:44])
    assert (riff, wave, fmt, tag) == (b"RIFF", b"WAVE", b"fmt ", b"data"), "not a WAV file"
    assert (fmt_size, pcm, channels, rate, byte_rate, align, bits) == (16, 1, 2, 49716, 49716 * 4, 4, 16)
    assert size == len(data) - 8 and n == len(data) - 44
    return n // 4


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, os.path.join(ROOT, "src/host/web/serve.py"), "--quiet",
                                       "--port", "0", ARGS.site], stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.url = re.search(r"http://127\.0\.0\.1:\d+/", line).group(0)
        cls.downloads = tempfile.mkdtemp(prefix="vordane-downloads-")
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1400,1000",
                  "--autoplay-policy=no-user-gesture-required"]:
            options.add_argument(a)
        options.add_experimental_option("prefs", {"download.default_directory": cls.downloads,
                                                  "download.prompt_for_download": False})
        cls.driver = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
        cls.driver.set_script_timeout(120)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow",
                                                                   "downloadPath": cls.downloads})
        os.makedirs(ARGS.shots, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    # --- helpers ---

    def open(self, query="", fresh=True, url=None):
        """Loads the page, with the browser's storage emptied first unless
        `fresh` is false, and waits for its first screen."""
        d = self.driver
        url = url or self.url
        if fresh:
            d.get("about:blank")
            d.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": re.match(r"https?://[^/]+", url).group(0),
                                                             "storageTypes": "all"})
        d.get(url + query)
        for _ in range(400):
            if d.execute_script("return window.vordane && window.vordane.ready"):
                return d.execute_script("return window.vordane.ready")
            time.sleep(0.025)
        self.fail("the page drew no screen: " + d.execute_script("return document.getElementById('status').textContent"))

    def keys(self, codes):
        self.driver.execute_async_script("window.vordane.keys(arguments[0]).then(arguments[1])", list(codes))

    def dump(self):
        return self.driver.execute_script("return window.vordane.dump()")

    def file(self, name):
        got = self.driver.execute_script("const b = window.vordane.file(arguments[0]); return b && Array.from(b)", name)
        return None if got is None else bytes(got)

    def status(self):
        return self.driver.execute_script("return document.getElementById('status').textContent")

    def until(self, test, what, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            got = test()
            if got:
                return got
            time.sleep(0.05)
        self.fail("waited in vain for " + what)

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        self.until(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), "the download " + name)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return data

    def stored(self, name):
        """A file's bytes in the browser's storage (not the page's folder)."""
        got = self.driver.execute_async_script(
            "window.vordane.stored(arguments[0]).then((b) => arguments[1](b && Array.from(b)))", name)
        return None if got is None else bytes(got)

    def stored_names(self):
        return self.driver.execute_async_script("""
            const done = arguments[0];
            const r = indexedDB.open('vordane-files');
            r.onsuccess = () => {
                const q = r.result.transaction('files').objectStore('files').getAllKeys();
                q.onsuccess = () => { r.result.close(); done(q.result); };
            };""")

    def row0(self):
        return (self.dump() or "").splitlines()[0] if self.dump() else ""

    # --- tests ---

    def test_the_first_screen_shows_the_title_row(self):
        ready = self.open()
        print(f"\n  first screen drawn {ready:.0f} ms after the page was asked for", file=sys.stderr)
        self.assertRegex(self.dump().splitlines()[0], r"Vordane QRX: .*Soundcard: SB Pro +File: DEMO")
        shot = os.path.join(ARGS.shots, "title.png")
        self.driver.save_screenshot(shot)
        # The canvas shows row 0 in its colours: blue behind, yellow letters.
        colours = self.driver.execute_script("""
            const c = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 8).data;
            const seen = new Set();
            for (let i = 0; i < c.length; i += 4) seen.add((c[i] << 16 | c[i + 1] << 8 | c[i + 2]).toString(16));
            return Array.from(seen).sort();""")
        self.assertEqual(colours, ["aa", "ffff55"])

    def test_the_same_keys_give_the_headless_screens(self):
        cases = {
            "notes in pattern mode": [0x3B00] + script_codes('"zsxdc" Down Down "q2w" Right "[03]20e"'),
            "instrument fields": script_codes("F2 Down Down Enter Right Right Up Up Up Esc Space \"abc\" Enter"),
            "order list": script_codes('F3 End Enter "05" Ins Down Del'),
            "the bank browser": script_codes("F2 Backspace Down Down Right PgDn Esc"),
        }
        for what, codes in cases.items():
            with self.subTest(what):
                self.open()
                self.keys(codes)
                self.assertEqual(self.dump(), headless(codes)[0])

    def test_the_demo_keys_make_the_headless_song_file(self):
        with open(os.path.join(ROOT, "songs/demo.keys")) as f:
            codes = script_codes(f.read())
        self.open("?song=MADE")
        self.keys(codes)
        _, files = headless(codes, song="MADE", files=("data/VORDANE.DAT",))
        self.assertEqual(self.file("MADE.QRX"), files["MADE.QRX"])
        # The keys end with Alt-X and "y": the last words and a way back.
        self.until(lambda: self.driver.find_element(By.ID, "ended").is_displayed(), "the last words")
        self.assertEqual(self.driver.find_element(By.ID, "words").text, "Bye")
        self.assertEqual(self.file("VORDANE.DAT"), files["VORDANE.DAT"])
        self.driver.find_element(By.ID, "again").click()
        self.until(lambda: (self.dump() or "").startswith("    Vordane QRX"), "the program again")
        self.assertIn("File: MADE", self.dump().splitlines()[0])
        # Kept in the browser: there after a reload, and in the list of songs.
        self.open("", fresh=False)
        self.assertEqual(self.file("MADE.QRX"), files["MADE.QRX"])
        options = [o.get_attribute("value") for o in self.driver.find_elements(By.CSS_SELECTOR, "#songs option")]
        self.assertEqual(options, ["DEMO.QRX", "MADE.QRX"])

    def test_samples_keep_rising_while_the_song_plays(self):
        self.open()
        self.assertEqual(self.driver.execute_script("return window.vordane.samples()"), 0)
        self.keys([NAMED["F5"]])
        counts = []
        for _ in range(6):
            time.sleep(0.25)
            counts.append(self.driver.execute_script("return window.vordane.samples()"))
        self.assertTrue(all(a < b for a, b in zip(counts, counts[1:])), counts)
        print(f"\n  {counts[-1] - counts[0]} frames played in 1.25 s", file=sys.stderr)
        self.assertNotEqual(self.dump(), headless([])[0], "the screen follows play")

    def test_the_keyboard_reaches_the_editor(self):
        self.open()
        self.driver.execute_script("window.stillHere = true")
        canvas = self.driver.find_element(By.ID, "canvas")
        # F5 plays and the next key stops, instead of reloading the page.
        ActionChains(self.driver).click(canvas).send_keys(Keys.F5).pause(0.3).send_keys("z").send_keys(Keys.F1) \
            .send_keys("zsx").send_keys(Keys.DOWN).send_keys("Q").perform()
        self.keys([])
        self.assertTrue(self.driver.execute_script("return window.stillHere === true"))
        self.assertEqual(self.dump(), headless([0x3F00, 0x2C7A, 0x3B00, 0x2C7A, 0x1F73, 0x2D78, 0x5000, 0x1051])[0])

    def test_note_keys_by_position(self):
        # A French keyboard's "w" is where a US keyboard has "z": with
        # note-keys=position it is C, by character D of the octave above.
        press = [("F1", "F1"), ("w", "KeyZ"), ("s", "KeyS"), ("x", "KeyX"), ("d", "KeyD"), ("c", "KeyC")]
        for query, typed in (("?note-keys=position", '"zsxdc"'), ("", '"wsxdc"')):
            with self.subTest(query or "by character"):
                self.open(query)
                self.driver.execute_script("""
                    for (const [key, code] of arguments[0])
                      document.getElementById('canvas').dispatchEvent(
                        new KeyboardEvent('keydown', {key, code, bubbles: true, cancelable: true}));""", press)
                self.keys([])
                self.assertEqual(self.dump(), headless([NAMED["F1"]] + script_codes(typed))[0])

    def test_keypad_enter_is_enter(self):
        # WebDriver's Enter (U+E007) is the keypad's, Return (U+E006) the main one.
        for what, key in (("keypad Enter", Keys.ENTER), ("Enter", Keys.RETURN)):
            with self.subTest(what):
                self.open()
                canvas = self.driver.find_element(By.ID, "canvas")
                ActionChains(self.driver).click(canvas).send_keys(Keys.F2).send_keys(key).perform()
                self.keys([])
                self.assertEqual(self.dump(), headless([NAMED["F2"], NAMED["Enter"]])[0])

    def test_the_help_page_lists_no_key_of_the_window(self):
        # F11 is the browser's own (full screen): the page offers no keys of its own.
        self.open()
        self.keys([NAMED["F9"]])
        page = self.dump()
        self.assertIn("this page", page)
        self.assertNotIn("F11", page)
        self.assertEqual(page, headless([NAMED["F9"]])[0])

    def test_the_keys_stay_the_editors_after_a_click_on_the_bar(self):
        self.open()
        d = self.driver
        d.execute_script("window.stillHere = true")
        d.find_element(By.ID, "save-song").click()
        self.downloaded("DEMO.QRX")
        self.assertEqual(d.execute_script("return document.activeElement.id"), "canvas")
        # Focus put on a button by hand: its keys are still the editor's.
        d.execute_script("document.getElementById('save-song').focus()")
        ActionChains(d).send_keys(Keys.F1).send_keys("z").send_keys(Keys.SPACE).send_keys(Keys.ENTER) \
            .send_keys(Keys.F5).pause(0.3).send_keys("x").perform()
        self.keys([])
        time.sleep(0.5)
        self.assertEqual(os.listdir(self.downloads), [], "a key pressed the button")
        self.assertTrue(d.execute_script("return window.stillHere === true"), "F5 reloaded the page")
        self.assertEqual(d.execute_script("return document.activeElement.id"), "canvas")
        self.assertEqual(self.dump(), headless(script_codes('F1 "z" Space Enter F5 "x"'))[0])

    def test_a_plain_static_server_serves_it_and_then_none(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(port),
                                   "--directory", ARGS.site], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        url = f"http://127.0.0.1:{port}/"
        try:
            self.until(lambda: self.listening(port), "the static server")
            # The service worker adds the isolation and the page reloads once.
            self.open(url=url)
            d = self.driver
            self.assertTrue(d.execute_script("return crossOriginIsolated && !!navigator.serviceWorker.controller"))
            self.keys(script_codes('F1 "z"'))
            self.assertEqual(self.dump(), headless(script_codes('F1 "z"'))[0])
        finally:
            server.terminate()
            server.wait()
        # No server: the page as it was kept, and the work left in it.
        self.open(fresh=False, url=url)
        self.assertIn("Recover unsaved changes?", self.row0())
        # From a file: how to serve it, in one line.
        self.driver.get("file://" + os.path.abspath(os.path.join(ARGS.site, "index.html")))
        self.until(lambda: "python3 -m http.server" in self.status(), "the line about serving")

    def listening(self, port):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            return False

    def test_the_screen_fills_the_space_at_any_zoom(self):
        d = self.driver
        self.open()
        try:
            for width, height, ratio in ((1280, 800, 1), (1280, 800, 1.5), (900, 1200, 2)):
                with self.subTest(width=width, ratio=ratio):
                    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
                    self.until(lambda: d.execute_script("return devicePixelRatio") == ratio, "the zoom")
                    time.sleep(0.2)
                    box, shown, backing = d.execute_script("""
                        const b = document.getElementById('screen').getBoundingClientRect();
                        const c = document.getElementById('canvas');
                        const r = c.getBoundingClientRect();
                        return [[b.width, b.height], [r.width, r.height], [c.width, c.height]];""")
                    # One side fills the space, the other keeps the aspect.
                    self.assertTrue(abs(shown[0] - box[0]) < 1 or abs(shown[1] - box[1]) < 1, (box, shown))
                    self.assertAlmostEqual(shown[0] / shown[1], 640 / 400, places=2)
                    # The sharp part: the largest whole scale of device pixels.
                    self.assertEqual(backing[0], 640 * max(1, int(shown[0] * ratio // 640)))
                    self.assertEqual(backing[0] / backing[1], 640 / 400)
        finally:
            d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_a_dropped_or_chosen_song_opens(self):
        self.open()
        _, made = headless(script_codes('Enter "00" F1 "zxc" F10'), song="TUNE", files=("data/VORDANE.DAT",))
        tune = made["TUNE.QRX"]
        with tempfile.TemporaryDirectory() as d:
            # Chosen: a file of any case of extension, kept under the song's name.
            path = os.path.join(d, "tune.qrx")
            with open(path, "wb") as f:
                f.write(tune)
            self.driver.find_element(By.ID, "chooser").send_keys(path)
        self.until(lambda: "File: tune" in (self.dump() or ""), "the chosen song")
        self.assertEqual(self.file("tune.QRX"), tune)
        drop = """
            const [name, bytes] = arguments;
            const data = new DataTransfer();
            data.items.add(new File([new Uint8Array(bytes)], name));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));"""
        self.driver.execute_script(drop, "notes.txt", list(tune))
        self.until(lambda: "not a .QRX" in self.status(), "the refusal")
        # A stored song of that name is replaced only when the user says so.
        other = bytearray(tune)
        other[514] = 3  # another tempo
        self.driver.execute_script(drop, "tune.QRX", list(other))
        self.until(self.alert, "the question").dismiss()
        self.assertEqual(self.file("tune.QRX"), tune)
        self.driver.execute_script(drop, "tune.QRX", list(other))
        self.until(self.alert, "the question").accept()
        self.until(lambda: self.file("tune.QRX") == bytes(other), "the dropped song stored")
        self.until(lambda: "Tempo: 3" in (self.dump() or "").splitlines()[49], "the dropped song open")

    def alert(self):
        try:
            return self.driver.switch_to.alert
        except Exception:
            return None

    def test_downloads_of_the_song_and_its_wav(self):
        self.open()
        self.driver.find_element(By.ID, "save-song").click()
        self.assertEqual(self.downloaded("DEMO.QRX"), self.file("DEMO.QRX"))
        started = time.time()
        self.driver.find_element(By.ID, "save-wav").click()
        wav = self.downloaded("DEMO.wav")
        print(f"\n  the demo's WAV made and downloaded in {time.time() - started:.1f} s", file=sys.stderr)
        with tempfile.TemporaryDirectory() as d:
            subprocess.run([os.path.join(ARGS.build, "vordane-play"), "-o", "demo.wav",
                            os.path.join(ROOT, "songs/DEMO.QRX")], cwd=d, check=True, stderr=subprocess.DEVNULL)
            with open(os.path.join(d, "demo.wav"), "rb") as f:
                player = f.read()
        self.assertEqual(wav_frames(wav), wav_frames(player))
        self.assertEqual(wav[44:], player[44:])
        self.assertRegex(self.status(), r"DEMO\.wav: 65\.4 s")

    def test_two_tabs_keep_each_others_saves(self):
        d = self.driver
        self.open()
        demo = self.stored("DEMO.QRX")
        a = d.current_window_handle
        # Tab B opens on the demo, before tab A saves anything.
        d.switch_to.new_window("tab")
        self.open("", fresh=False)
        b = d.current_window_handle
        try:
            d.switch_to.window(a)
            self.open("?song=NEWA", fresh=False)
            self.keys(script_codes('Enter "00" F1 "zxc" F10'))
            newa = self.stored("NEWA.QRX")
            self.assertIsNotNone(newa)
            d.switch_to.window(b)
            self.keys(script_codes("F1"))
            self.assertTrue(self.stored("NEWA.QRX") == newa, "a key in another tab kept the new song")
            # Tab A saves the demo; tab B's keys leave it, and its F10 asks.
            d.switch_to.window(a)
            self.open("", fresh=False)
            self.keys(script_codes('"*" F10'))
            saved = self.stored("DEMO.QRX")
            self.assertTrue(saved != demo, "tab A saved the demo")
            d.switch_to.window(b)
            self.keys(script_codes('"x"'))
            self.assertTrue(self.stored("DEMO.QRX") == saved)
            self.keys(script_codes("F10"))
            self.assertIn("Song changed in another tab. Save over it?", self.row0())
            self.keys(script_codes('"n"'))
            self.assertTrue(self.stored("DEMO.QRX") == saved)
            self.keys(script_codes('F10 "y"'))
            self.until(lambda: self.stored("DEMO.QRX") not in (saved, demo), "tab B's save")
            self.assertTrue(self.stored("NEWA.QRX") == newa)
        finally:
            d.switch_to.window(b)
            d.close()
            d.switch_to.window(a)

    def test_unsaved_work_is_offered_back_after_a_reload(self):
        # Left at once: the page writes the copy as it goes.
        for trial in range(5):
            with self.subTest(trial=trial):
                self.open()
                self.keys(script_codes('F1 "zsx"'))
                self.open("", fresh=False)
                self.until(lambda: "Recover unsaved changes?" in self.row0(), "the question")
        # The copy of every 30 s is in storage within a second.
        self.open()
        self.keys(script_codes('F1 "zsx"'))
        self.driver.find_element(By.ID, "save-song").click()
        before = self.downloaded("DEMO.QRX")
        time.sleep(31)
        self.assertTrue(any(n.startswith("autosave/DEMO.QRX-") for n in self.stored_names()), self.stored_names())
        self.open("", fresh=False)
        self.until(lambda: "Recover unsaved changes?" in self.row0(), "the question")
        self.keys(script_codes('"y"'))
        self.driver.find_element(By.ID, "save-song").click()
        self.assertTrue(self.downloaded("DEMO.QRX") == before, "the work recovered whole")

    def test_download_song_gives_what_f10_would_write_now(self):
        self.open()
        self.keys(script_codes('"*" F1 "zx"'))
        self.driver.find_element(By.ID, "save-song").click()
        now = self.downloaded("DEMO.QRX")
        self.assertTrue(now != self.file("DEMO.QRX"), "the download is not the saved file")
        self.keys(script_codes("F10"))
        self.assertTrue(self.file("DEMO.QRX") == now, "F10 wrote what was downloaded")
        # No order list: no song file, as F10 says.
        self.open("?song=EMPTY", fresh=False)
        self.driver.find_element(By.ID, "save-song").click()
        self.until(lambda: "order list is empty" in self.status(), "the refusal")
        time.sleep(0.5)
        self.assertFalse(os.path.exists(os.path.join(self.downloads, "EMPTY.QRX")))

    def share_link(self):
        """Share's address (the song in its fragment) and the bytes it holds."""
        d = self.driver
        d.find_element(By.ID, "save-song").click()
        song = self.downloaded(self.row0().split("File: ")[1].split()[0] + ".QRX")
        d.find_element(By.ID, "share").click()
        self.until(lambda: "#s=" in d.current_url, "the shared address")
        return d.current_url, song

    def test_a_shared_link_opens_the_song_and_keeps_it_only_when_saved(self):
        self.open("?song=TUNE")
        self.keys(script_codes('Enter "00" F1 "zxc" "*"'))
        url, song = self.share_link()
        self.assertIsNone(self.stored("TUNE.QRX"))
        self.assertIn("characters", self.status())
        # Another browser: storage empty, the song from the link alone.
        self.open(url=url)
        self.assertIn("File: TUNE", self.row0())
        self.assertIsNone(self.stored("TUNE.QRX"))
        self.driver.find_element(By.ID, "save-song").click()
        self.assertEqual(self.downloaded("TUNE.QRX"), song)
        self.keys(script_codes("F10"))
        self.until(lambda: self.stored("TUNE.QRX") == song, "the shared song stored on F10")
        # The demo, whole, in a link of about 2,300 characters.
        self.open()
        url, demo = self.share_link()
        print(f"\n  the demo's link: {len(url.split('#')[1])} characters of fragment", file=sys.stderr)

    def test_a_cut_or_damaged_link_says_so_and_opens_nothing(self):
        self.open("?song=TUNE")
        self.keys(script_codes('Enter "00" F1 "zxc"'))
        url, _ = self.share_link()
        base, fragment = url.split("#")
        cases = {"cut": fragment[:len(fragment) * 2 // 3], "cut by one": fragment[:-1],
                 "damaged": fragment[:20] + ("A" if fragment[20] != "A" else "B") + fragment[21:]}
        for what, bad in cases.items():
            with self.subTest(what):
                self.open(url=base.split("?")[0] + "#" + bad)
                self.until(lambda: "nothing was opened" in self.status(), "the refusal")
                self.assertNotIn("File: TUNE", self.row0())
                self.assertNotIn("#", self.driver.current_url)
                self.assertIsNone(self.stored("TUNE.QRX"))

    def test_play_links_hide_the_bar_and_the_first_key_plays(self):
        self.open()
        url, _ = self.share_link()
        base, fragment = url.split("#")
        self.open(url=base.split("?")[0] + "?play#" + fragment)
        d = self.driver
        self.assertFalse(d.find_element(By.ID, "bar").is_displayed())
        still = self.dump()
        self.assertEqual(d.execute_script("return window.vordane.samples()"), 0)
        # "z" in pattern mode would stop play: the first key is the page's.
        ActionChains(d).send_keys("z").perform()
        self.until(lambda: self.dump() != still, "the song playing")
        first = self.dump()
        time.sleep(0.5)
        self.assertNotEqual(self.dump(), first, "the play goes on after its key")

    def test_the_touch_row_sends_the_keyboards_keys(self):
        d = self.driver
        self.open()
        touch = d.find_element(By.ID, "touch")
        self.assertFalse(touch.is_displayed(), "no row under a fine pointer")
        d.find_element(By.ID, "touch-keys").click()
        self.assertTrue(touch.is_displayed())
        for label in ("F1", "↓", "C", "D#", "C'"):
            touch.find_element(By.XPATH, f".//button[text()=\"{label}\"]").click()
        self.keys([])
        self.assertEqual(self.dump(), headless([0x3B00, 0x5000, 0x2C7A, 0x2064, 0x1071])[0])
        self.assertEqual(d.execute_script("return document.activeElement.id"), "canvas")
        # A touch screen shows it from the start.
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        try:
            self.open()
            self.assertTrue(d.find_element(By.ID, "touch").is_displayed())
        finally:
            d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web/site"))
    parser.add_argument("--shots", default=os.path.join(ROOT, "build-web/page-test"))
    ARGS, rest = parser.parse_known_args()
    for need in (os.path.join(ARGS.build, "vordane"), os.path.join(ARGS.site, "index.html")):
        if not os.path.exists(need):
            sys.exit(f"page_test.py: {need} is missing (scripts/build.sh, scripts/web.sh --build-only)")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
