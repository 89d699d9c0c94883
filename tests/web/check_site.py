#!/usr/bin/env python3
"""Drives the kit's web site in headless Chromium: serves SITE on a free port
of 127.0.0.1 and checks what the pages show once their programs end (the
mirrored text screen, data-exit on <body>, the canvas's pixels).

    check_site.py SITE
"""
import functools
import http.server
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

failures = []


def check(what, ok, detail=""):
    print(("ok      " if ok else "FAILED  ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def chromium(profile, args, url):
    command = ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
               "--user-data-dir=" + profile, "--virtual-time-budget=60000"] + args + [url]
    done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    return done.stdout


def page(base, program=None, script=None):
    query = {}
    if program is not None:
        query["program"] = program
    if script is not None:
        query["script"] = script
    return base + "index.html" + ("?" + urllib.parse.urlencode(query) if query else "")


def dom(profile, url):
    return chromium(profile, ["--dump-dom"], url)


def exit_code(html):
    found = re.search(r'<body[^>]*data-exit="(-?\d+)"', html)
    return found.group(1) if found else None


def screen_text(html):
    found = re.search(r'<pre id="screen-text"[^>]*>(.*?)</pre>', html, re.S)
    return found.group(1) if found else ""


def png_pixels(path):
    """The RGB(A) rows of an 8-bit, non-interlaced PNG, as Chromium writes it."""
    data = open(path, "rb").read()
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "an 8-bit RGB or RGBA PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(row[x * channels:x * channels + 3]) for x in range(width)])
        previous = row
    return rows


def main():
    site = sys.argv[1]
    server = serve(site)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    with tempfile.TemporaryDirectory() as profile:
        html = dom(profile, page(base))
        check("the chooser lists the programs", 'href="?program=ledswitch"' in html and 'href="?program=zqinst"' in html,
              html[-400:])

        # SW0 held down from the start runs the light left, a step every
        # 2000 ms; the key at 5 s ends the program.
        html = dom(profile, page(base, "ledswitch", "0 sw 0 down\n+5s key q\n"))
        text = screen_text(html)
        check("ledswitch with SW0 latched shows its screen and exits 0",
              exit_code(html) == "0" and "Turn  Left  LED" in text and "Data out = [0004]" in text,
              "exit %s, screen:\n%s" % (exit_code(html), text))

        html = dom(profile, page(base, "nosuchprogram"))
        check("a program the kit has not is refused", exit_code(html) == "2" and "No program" in html, html[-400:])

        html = dom(profile, page(base, "ledswitch", "0 wiggle 3\n"))
        check("a bad script ends the run with exit code 2 and says why",
              exit_code(html) == "2" and "script.txt:1: unknown event" in html, html[-600:])
        # The gate model's panel is drawn on the canvas in the PC's green
        # (00AA00), a colour nothing else of the page has; its EXIT button
        # ends the program.
        shot = os.path.join(profile, "project.png")
        chromium(profile, ["--window-size=1100,800", "--screenshot=" + shot], page(base, "project", "+60s stop\n"))
        green = sum(row.count((0, 0xAA, 0)) for row in png_pixels(shot)) if os.path.exists(shot) else 0
        check("project draws its graphics screen on the canvas", green > 50000, "%d green pixels" % green)
        html = dom(profile, page(base, "project", "+2s click 553 330\n"))
        check("a click on project's EXIT ends it with exit code 0", exit_code(html) == "0", html[-400:])
    server.shutdown()
    if failures:
        print("web test: %d of the checks failed" % len(failures))
        return 1
    print("web test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
