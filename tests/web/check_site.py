#!/usr/bin/env python3
"""Drives the kit's web site in headless Chromium through its DevTools
protocol: serves SITE on a free port of 127.0.0.1, opens pages, waits for
data-exit on <body> (the program's end, once what it saved is kept) and
checks what the pages show: the mirrored text screen, the canvas's pixels,
and the demo machine kept in the browser's storage from one load to the next.

    check_site.py SITE
"""
import base64
import functools
import http.server
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

failures = []
# A page whose program has not ended by then has failed (real seconds; the
# scripted runs are on the virtual clock and take a fraction of one).
page_timeout_s = 60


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


class DevTools:
    """The few DevTools calls the checks need, over a WebSocket of its own."""

    def __init__(self, url):
        parts = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((parts.hostname, parts.port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                           % (parts.path, parts.netloc, key)).encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += self.sock.recv(4096)
        self.buffer = reply.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise EOFError("DevTools closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def _receive(self):
        message = b""
        while True:
            head = self._read(2)
            length = head[1] & 0x7F
            if length == 126:
                length = int.from_bytes(self._read(2), "big")
            elif length == 127:
                length = int.from_bytes(self._read(8), "big")
            message += self._read(length)
            if head[0] & 0x80:
                return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode()
        mask = os.urandom(4)
        length = len(data)
        head = bytes([0x81]) + (bytes([0x80 | length]) if length < 126 else
                                bytes([0x80 | 126]) + length.to_bytes(2, "big") if length < 65536 else
                                bytes([0x80 | 127]) + length.to_bytes(8, "big"))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
        while True:
            reply = self._receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})


class Browser:
    def __init__(self, profile):
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows",
             "--user-data-dir=" + profile, "--remote-debugging-port=0", "--window-size=1100,800", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in self.process.stderr:
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                break
        else:
            raise RuntimeError("chromium gave no DevTools address")
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.devtools = DevTools(found.group(1))

    def close(self):
        """Ends the browser and waits for the end of every process of it, so
        that none still writes into its profile when that is removed."""
        try:
            self.devtools.call("Browser.close")
        except (EOFError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def open(self, url):
        return Page(self.devtools, url)

    def run(self, url, probe):
        """Opens `url`, waits for its program's end, and gives data-exit and
        what the expression `probe` gives then."""
        tab = self.open(url)
        code = tab.wait_for("document.body && document.body.getAttribute('data-exit')")
        value = tab.evaluate(probe)
        tab.close()
        return code, value


class Page:
    """One tab: expressions evaluated in it, and the user's keys and clicks
    on the canvas."""

    # The keys the checks press: KeyboardEvent's code, key and keyCode.
    keys = {"Enter": ("Enter", "Enter", 13), "F9": ("F9", "F9", 120)}

    def __init__(self, devtools, url):
        self.devtools = devtools
        self.target = devtools.call("Target.createTarget", url=url)["targetId"]
        self.session = devtools.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]

    def evaluate(self, expression):
        return self.devtools.call("Runtime.evaluate", self.session, expression=expression,
                                  returnByValue=True)["result"].get("value")

    def wait_for(self, expression):
        """What `expression` gives once it gives something (not null, false
        or ""), or what it gives at the page's timeout."""
        deadline = time.monotonic() + page_timeout_s
        while True:
            value = self.evaluate(expression)
            if value or time.monotonic() >= deadline:
                return value
            time.sleep(0.05)

    def key(self, name):
        code, key, key_code = self.keys[name]
        for kind in ("rawKeyDown", "keyUp"):
            self.devtools.call("Input.dispatchKeyEvent", self.session, type=kind, code=code, key=key,
                               windowsVirtualKeyCode=key_code)

    def click(self, x, y):
        """A click on pixel x, y of the page's picture (the PC screen, the
        panel beside it)."""
        at = self.evaluate("""(() => {
  const r = document.getElementById('pc').getBoundingClientRect(), c = document.getElementById('pc');
  return [r.left + (%d + 0.5) * r.width / c.width, r.top + (%d + 0.5) * r.height / c.height];
})()""" % (x, y))
        for kind in ("mousePressed", "mouseReleased"):
            self.devtools.call("Input.dispatchMouseEvent", self.session, type=kind, x=at[0], y=at[1],
                               button="left", buttons=1 if kind == "mousePressed" else 0, clickCount=1)

    def close(self):
        self.devtools.call("Target.closeTarget", targetId=self.target)


def page(base, program=None, script=None):
    query = {}
    if program is not None:
        query["program"] = program
    if script is not None:
        query["script"] = script
    return base + "index.html" + ("?" + urllib.parse.urlencode(query) if query else "")


screen_text = "document.getElementById('screen-text').textContent"
whole_page = "document.body.innerText"
# The pixels of the canvas in the PC's green (00AA00).
green_pixels = """(() => {
  const c = document.getElementById('pc');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0xAA && d[i + 2] === 0) ++n;
  return n;
})()"""


def main():
    site = sys.argv[1]
    server = serve(site)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(profile)
        try:
            target = browser.devtools.call("Target.createTarget", url=page(base))["targetId"]
            time.sleep(0.5)
            session = browser.devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
            links = browser.devtools.call("Runtime.evaluate", session, returnByValue=True, expression=
                                          "[...document.querySelectorAll('ul.programs a')].map(a => a.textContent)")
            names = links["result"].get("value") or []
            browser.devtools.call("Target.closeTarget", targetId=target)
            check("the chooser lists the programs", "ledswitch" in names and "zqinst" in names, repr(names))

            # SW0 held down from the start runs the light left, a step every
            # 2000 ms; the key at 5 s ends the program.
            code, text = browser.run(page(base, "ledswitch", "0 sw 0 down\n+5s key q\n"), screen_text)
            check("ledswitch with SW0 latched shows its screen and exits 0",
                  code == "0" and "Turn  Left  LED" in text and "Data out = [0004]" in text,
                  "exit %s, screen:\n%s" % (code, text))

            code, text = browser.run(page(base, "nosuchprogram"), whole_page)
            check("a program the kit has not is refused", code == "2" and "No program" in text, text)

            code, text = browser.run(page(base, "ledswitch", "0 wiggle 3\n"), whole_page)
            check("a bad script ends the run with exit code 2 and says why",
                  code == "2" and "script.txt:1: unknown event" in text, "exit %s: %s" % (code, text))

            # The gate model's panel is drawn in the PC's green, a colour
            # nothing else of the page has; its EXIT button ends the program.
            code, green = browser.run(page(base, "project", "+1s stop\n"), green_pixels)
            check("project draws its graphics screen on the canvas", code == "124" and green > 50000,
                  "exit %s, %s green pixels" % (code, green))
            code, _ = browser.run(page(base, "project", "+2s click 553 330\n"), "0")
            check("a click on project's EXIT ends it with exit code 0", code == "0", "exit %s" % code)

            # The customiser's demo ZQ.EXE, changed and saved, is still
            # changed at the next load, and back as it was after a start afresh.
            change = "100ms key C\n+50ms key P\n+50ms type HELLO\n+50ms key Enter\n+50ms key Esc\n+50ms key Q\n" \
                     "+50ms key Y\n"
            code, _ = browser.run(page(base, "zqinst", change), "0")
            look = "100ms key C\n+50ms key P\n+1s stop\n"
            code2, text = browser.run(page(base, "zqinst", look), screen_text)
            check("zqinst's saved change is there at the next load", code == "0" and "HELLO" in text,
                  "exit %s then %s, screen:\n%s" % (code, code2, text))
            code, text = browser.run(page(base, "zqinst", look) + "&afresh=1", screen_text)
            check("zqinst started afresh has the demo's ZQ.EXE again", code == "124" and "HELLO" not in text,
                  "exit %s, screen:\n%s" % (code, text))

            # A run that has given the browser its turns ends by exit (the
            # script's stop) as one that returns from main does.
            code, _ = browser.run(page(base, "ledswitch", "0 sw 0 down\n+3000s stop\n"), "0")
            check("a long run ended by the script's stop ends the page with exit code 124", code == "124",
                  "exit %s" % code)

            # The hard-disk plan on the installer's demo machine, the next
            # distribution disk swapped in by the script at each prompt; the
            # run is stopped at the installer's last message. The examples'
            # archives are unpacked by the page's own UNPACK.COM; CFGMOVER.EXE
            # cannot run in the browser, is skipped, and the installation is
            # said to be incomplete.
            plan = "1s key Enter\n2s key Enter\n+100ms key Enter\n+100ms key F9\n"
            installed = plan + "20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n50s key S\n60s stop\n"
            hard_disk = "/kit/data/install/hd/ZQ"
            code, (text, files) = browser.run(
                page(base, "install", installed) + "&afresh=1",
                "[%s, Module.FS.readdir('%s')]" % (screen_text, hard_disk))
            check("install's hard-disk plan in the page skips CFGMOVER.EXE and says it is not complete",
                  code == "124" and "Cannot Execute" not in text and "The installation is not complete" in text,
                  "exit %s, screen:\n%s" % (code, text))
            unpacked = {"GFXDEMO.C", "DEMO.C", "DEMO.PRJ", "PLX.DOC", "PLX.H"}
            check("install's examples are unpacked onto the page's hard disk", unpacked <= set(files),
                  "%s has %s" % (hard_disk, sorted(files)))

            # The same plan by hand: at the prompt for the second disk a
            # click on the panel's button of disk 2 in drive A: swaps it in,
            # and the installer goes on to ask for the third.
            prompt = "(%s || '').includes('%%s')" % screen_text
            tab = browser.open(page(base, "install") + "&afresh=1")
            tab.wait_for(prompt % "Installation Utility")
            for key in ["Enter", "Enter", "Enter", "F9"]:
                tab.key(key)
            asked = tab.wait_for(prompt % "COMPILER/UTILITIES")
            if asked:
                tab.click(640 + 100, 28 + 60 + 18 + 6)
                tab.key("Enter")
            swapped = tab.wait_for(prompt % "HEADER FILES/LIBRARIES")
            text = tab.evaluate(screen_text)
            tab.close()
            check("a disk swapped from the panel is the one the installer reads next", asked and swapped,
                  "screen:\n%s" % text)
        finally:
            browser.close()
    server.shutdown()
    if failures:
        print("web test: %d of the checks failed" % len(failures))
        return 1
    print("web test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
