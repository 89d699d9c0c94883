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
        self.process.terminate()
        self.process.wait(timeout=30)

    def run(self, url, probe):
        """Opens `url`, waits for its program's end, and gives data-exit and
        what the expression `probe` gives then."""
        target = self.devtools.call("Target.createTarget", url=url)["targetId"]
        session = self.devtools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        evaluate = lambda expression: self.devtools.call(
            "Runtime.evaluate", session, expression=expression, returnByValue=True)["result"].get("value")
        deadline = time.monotonic() + page_timeout_s
        code = None
        while time.monotonic() < deadline:
            code = evaluate("document.body && document.body.getAttribute('data-exit')")
            if code is not None:
                break
            time.sleep(0.05)
        value = evaluate(probe)
        self.devtools.call("Target.closeTarget", targetId=target)
        return code, value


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
