#!/usr/bin/python3
"""How far ahead of the audio worklet the page's clock must keep the ring for
no gaps, the browser on one core (bench/WEB_FIGURES.md):

    taskset -c 0 /usr/bin/python3 bench/web_ring.py [--site build-web/site] [--seconds S] [AHEAD...]

For each count of frames kept ahead (the page's ?ahead=), plays the demo
song for S seconds and prints the frames of silence the worklet played for
want of frames (window.vordane.gaps())."""

import argparse
import os
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web/site"))
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("ahead", type=int, nargs="*", default=[512, 768, 1024, 1536, 2048, 3072])
    args = parser.parse_args()
    print(f"cores: {sorted(os.sched_getaffinity(0))}")
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "src/host/web/serve.py"), "--quiet", "--port", "0",
                               args.site], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split()[3]
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1400,1000",
              "--autoplay-policy=no-user-gesture-required"]:
        options.add_argument(a)
    d = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
    try:
        for ahead in args.ahead:
            d.get(f"{url}?ahead={ahead}")
            while not d.execute_script("return window.vordane && window.vordane.ready"):
                time.sleep(0.02)
            d.execute_async_script("window.vordane.keys([0x3F00]).then(arguments[0])")  # F5
            time.sleep(1)
            g0, s0 = d.execute_script("return [window.vordane.gaps(), window.vordane.samples()]")
            time.sleep(args.seconds)
            g1, s1 = d.execute_script("return [window.vordane.gaps(), window.vordane.samples()]")
            print(f"ahead {ahead:5} frames ({ahead / 49.716:5.1f} ms): {g1 - g0:6} frames of gaps in "
                  f"{(s1 - s0) / 49716:.1f} s played", flush=True)
    finally:
        d.quit()
        server.terminate()


if __name__ == "__main__":
    main()
