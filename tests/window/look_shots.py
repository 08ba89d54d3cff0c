#!/usr/bin/env python3
"""Screenshots of every built page in the real window, at the usual and at the minimum size.

The launcher starts with a prepared data directory (three instances, two of them played, one a
modpack with a newer version; two accounts), and a loopback stub stands in for the avatar
renders, the ranks list, Modrinth and the game's version manifest. The pictures land in
ZARVI_TEST_OUTPUT/look/ for a person to look at; the test only checks that each page showed.
"""

import datetime
import json
import os
import struct
import sys
import threading
import unittest
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LAUNCHER = os.environ.get("ZARVI_LAUNCHER", "build/zarvi-launcher")
OUTPUT = os.path.join(os.environ.get("ZARVI_TEST_OUTPUT", "build/test-output"), "look")

ACTIVE = "0d7f3e5a2c9b4e61a8f04b2d6c1e9a37"
OTHER = "5b1c9d2e7f8a4b3c9d0e1f2a3b4c5d6e"
SIZES = [(1200, 760), (960, 600)]
IMAGES_LOADED = "[...document.images].every((i) => i.complete && i.naturalWidth > 0)"


def png(rows, scale):
    """A PNG of `rows` (lists of RGBA tuples), each pixel drawn as scale x scale."""
    raw = b""
    for row in rows:
        line = b"".join(bytes(p) * scale for p in row)
        raw += (b"\x00" + line) * scale
    w, h = len(rows[0]) * scale, len(rows) * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


SKIN, HAIR, SHIRT, LEGS, EYE, NONE = ((200, 150, 110, 255), (70, 45, 25, 255), (40, 170, 190, 255),
                                      (60, 60, 150, 255), (40, 40, 90, 255), (0, 0, 0, 0))


def face():
    rows = [[HAIR] * 8, [HAIR] + [SKIN] * 6 + [HAIR]]
    rows += [[SKIN] * 8, [SKIN, EYE, EYE, SKIN, SKIN, EYE, EYE, SKIN]]
    rows += [[SKIN] * 8, [SKIN, SKIN, HAIR, HAIR, HAIR, HAIR, SKIN, SKIN], [SKIN] * 8, [SKIN] * 8]
    return rows


def body():
    rows = [[NONE] * 4 + r + [NONE] * 4 for r in face()]
    rows += [[SKIN] * 4 + [SHIRT] * 8 + [SKIN] * 4 for _ in range(12)]
    rows += [[NONE] * 4 + [LEGS] * 8 + [NONE] * 4 for _ in range(12)]
    return rows


AVATAR = png(face(), 8)
BODY = png(body(), 10)


class Stub(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def _send(self, status, body, kind):
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "*")
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_OPTIONS(self):
        self._send(204, b"", "text/plain")

    def do_GET(self):
        path = self.path.split("?")[0]
        if path.startswith("/avatar/"):
            return self._send(200, AVATAR, "image/png")
        if path.startswith("/body/"):
            return self._send(200, BODY, "image/png")
        if path == "/ranks.json":
            players = [{"uuid": uuid, "username": name, "rank": rank} for uuid, name, rank in [
                (ACTIVE, "Zarvi_Stern", "owner"), (OTHER, "NachtFalke", "mod"),
                ("1c2d3e4f5a6b4c7d8e9f0a1b2c3d4e5f", "Blockbauer", "vip"),
                ("2d3e4f5a6b7c4d8e9f0a1b2c3d4e5f6a", "Lava_Lotte", "vip"),
                ("3e4f5a6b7c8d4e9f0a1b2c3d4e5f6a7b", "Gast_mit_einem_sehr_langen_Namen", "guest")]]
            return self._send(200, json.dumps({"ranks": {ACTIVE: "owner"},
                                               "players": players}).encode(), "application/json")
        if path.startswith("/v2/status/java/"):
            status = {"online": True, "host": "play.zarvi.example", "port": 25565,
                      "motd": {"clean": ["Zarvi Community", "Survival · Creative · Events"]},
                      "version": {"name_clean": "1.21.1"},
                      "players": {"online": 2, "max": 100, "list": [
                          {"uuid": ACTIVE, "name_clean": "Zarvi_Stern"},
                          {"uuid": OTHER, "name_clean": "NachtFalke"}]}}
            return self._send(200, json.dumps(status).encode(), "application/json")
        if path.startswith("/v2/project/") and path.endswith("/version"):
            versions = [{"id": "v-new", "project_id": "pack", "name": "Nebula 2.1.0",
                         "version_number": "2.1.0", "version_type": "release",
                         "loaders": ["fabric"], "game_versions": ["1.21.1"], "files": [],
                         "dependencies": []}]
            return self._send(200, json.dumps(versions).encode(), "application/json")
        if path == "/v2/search":
            hits = [{"project_id": f"p{i}", "slug": f"mod-{i}", "title": title,
                     "description": desc, "icon_url": None, "downloads": dl, "follows": fl,
                     "author": "Stand-in"}
                    for i, (title, desc, dl, fl) in enumerate([
                        ("Sodium", "A modern rendering engine.", 61_234_567, 25_400),
                        ("Lithium", "General-purpose optimization.", 39_876_000, 14_200),
                        ("Iris Shaders", "Shaders with Sodium.", 52_100_000, 21_900),
                        ("Mod Menu", "Adds a mod menu.", 999_950, 812)])]
            return self._send(200, json.dumps({"hits": hits}).encode(), "application/json")
        if path == "/v2/tag/category":
            tags = [{"name": n, "project_type": "mod", "header": "categories"}
                    for n in ("adventure", "optimization", "utility")]
            return self._send(200, json.dumps(tags).encode(), "application/json")
        if path == "/mc/game/version_manifest_v2.json":
            ids = [("1.21.4", "release"), ("24w46a", "snapshot"), ("1.21.3", "release"),
                   ("1.21.1", "release"), ("1.20.6", "release"), ("1.20.1", "release"),
                   ("1.19.4", "release"), ("1.18.2", "release")]
            doc = {"latest": {"release": "1.21.4", "snapshot": "24w46a"},
                   "versions": [{"id": i, "type": t, "url": "http://127.0.0.1:1/v.json",
                                 "time": "2024-12-03T10:12:57+00:00",
                                 "releaseTime": "2024-12-03T10:12:57+00:00",
                                 "sha1": "0" * 40} for i, t in ids]}
            return self._send(200, json.dumps(doc).encode(), "application/json")
        self._send(404, b"{}", "application/json")


def instance(iid, name, version, loader, max_ram, last_played=None, modpack=None):
    return {"id": iid, "name": name, "version_id": version, "loader": loader,
            "min_ram_mb": 1024, "max_ram_mb": max_ram, "created_at": "2026-11-02T18:00:00Z",
            "last_played": last_played, "modpack": modpack, "pvp_boost_enabled": False}


def ago(**delta):
    when = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(**delta)
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


def data_files():
    instances = [
        instance("survival-1", "Survival Welt", "1.21.1", "fabric", 4608, ago(minutes=42)),
        instance("nebula-pack", "Nebula Tech Modpack mit sehr langem Namen", "1.21.1", "neoforge",
                 8192, ago(days=2, hours=3),
                 {"project_id": "pack", "version_id": "v-old", "version_number": "2.0.3",
                  "name": "Nebula Tech", "icon_url": None}),
        instance("vanilla-1", "Vanilla", "1.20.1", "vanilla", 2048),
    ]
    account = {"mc_access_token": "", "mc_expires_at": ago(hours=-12),
               "ms_refresh_token": ""}
    accounts = {"accounts": [dict(account, uuid=ACTIVE, username="Zarvi_Stern"),
                             dict(account, uuid=OTHER, username="NachtFalke")],
                "active_uuid": ACTIVE}
    return {"instances.json": {"instances": instances}, "accounts.json": accounts}


class LookShots(unittest.TestCase):
    def setUp(self):
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Stub)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        base = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.s = harness.Session(LAUNCHER, OUTPUT, "look")
        os.makedirs(os.path.join(self.s.data_home, "ZarviLauncher"))
        for name, doc in data_files().items():
            path = self.s.data_file(name)
            with open(path, "w") as f:
                json.dump(doc, f)
            os.chmod(path, 0o600)
        services = os.path.join(self.s.tmp, "services.json")
        with open(services, "w") as f:
            json.dump({"mc_heads": base, "pack_host": base, "modrinth_api": base,
                       "mojang_meta": base, "mcstatus": base, "mojang_session": base}, f)
        self.s.extra_env["ZARVI_SERVICES"] = services
        self.s.__enter__()
        self.addCleanup(self.s.close)

    def size(self, width, height):
        self.s._request("POST", self.s._s("/window/rect"), {"width": width, "height": height})
        harness.wait_for(lambda: self.s.execute("return innerWidth") == width, "the new width")

    def settle(self, what, script):
        """Waits for `script` to hold, for the entry animations to end and for a still picture.

        A window without a GPU draws only a few frames a second while the endless animations
        (glows, twinkles, the player card) run, and a picture taken then can catch layers half
        updated. So they are held where they are until the picture is taken (see shot()).
        """
        harness.wait_for(lambda: self.s.execute(script), what)
        self.s.execute_async(
            "const done = arguments[0];"
            "const endless = (a) => a.effect && a.effect.getTiming().iterations === Infinity;"
            "document.getAnimations().filter(endless).forEach((a) => a.pause());"
            "Promise.all(document.getAnimations().filter((a) => !endless(a)).map((a) => a.finished))"
            ".then(() => new Promise((quiet) => {"
            # Smooth scrolling (the log follows its end) comes to rest, then frames get painted.
            "  let last = '', same = 0;"
            "  const frame = () => {"
            "    const now = [...document.querySelectorAll('.content, .log-pane, .sidebar nav')]"
            "      .map((e) => e.scrollTop).join();"
            "    same = now === last ? same + 1 : 0; last = now;"
            "    if (same >= 5) quiet(); else requestAnimationFrame(frame);"
            "  };"
            "  requestAnimationFrame(frame);"
            "}))"
            ".then(() => done(1), () => done(1));")

    def shot(self, name, width):
        self.s.screenshot(f"{name}-{width}")
        self.s.execute("document.getAnimations().forEach((a) => a.playState === 'paused' && a.play())")

    def sidebar_end(self, name, width):
        """The sidebar's end: its last entry, the website link, the server box and the account
        tag. Whatever part of the sidebar scrolls (the navigation list, in a window too low for
        it) is scrolled to its end first, and the end must then lie whole in the window."""
        ends = ("[...document.querySelectorAll('.sidebar, .sidebar *')].filter((e) =>"
                "  /auto|scroll/.test(getComputedStyle(e).overflowY))")
        self.s.execute(ends + ".forEach((e) => e.scrollTo({top: e.scrollHeight,"
                       " behavior: 'instant'}));")
        self.settle("the sidebar's end", "return " + ends + ".every((e) =>"
                    "  e.scrollTop + e.clientHeight >= e.scrollHeight - 1);")
        whole = self.s.execute(
            "return ['.sidebar nav .nav-btn:last-child', '.server-site-link', '.server-box',"
            "        '.account-tag'].map((sel) => {"
            "  const r = document.querySelector(sel).getBoundingClientRect();"
            "  return r.top >= 0 && r.bottom <= innerHeight && r.height > 0;"
            "});")
        self.assertEqual(whole, [True] * 4, f"the sidebar's end at {width}")
        self.shot(name, width)
        self.s.execute(ends + ".forEach((e) => e.scrollTo({top: 0, behavior: 'instant'}));")

    def emit(self, event, payload):
        self.assertEqual(self.s.invoke("test:emit", {"event": event, "payload": payload}),
                         ("ok", None))

    def run_states(self, width):
        """The library's run states: running with its log, installing, a failed launch."""
        s = self.s
        lines = [("stdout", "[20:41:07] [main/INFO]: Loading Minecraft 1.21.1 with Fabric Loader"),
                 ("stdout", "[20:41:09] [Render thread/INFO]: Setting user: Zarvi_Stern"),
                 ("stderr", "[20:41:10] [Render thread/WARN]: Missing sound for event: x"),
                 ("stdout", "[20:41:12] [Render thread/INFO]: Created: 1024x512x4 atlas")]
        for stream, line in lines:
            self.emit("game:log", {"instance_id": "survival-1", "stream": stream, "line": line})
        self.emit("install:progress", {"instance_id": "nebula-pack", "stage": "libraries",
                                       "current": 12, "total": 40})
        self.settle("running", "return document.querySelectorAll('.log-line').length === 4"
                    " && !!document.querySelector('.dot.installing')")
        self.shot("library-running", width)
        s.click(".instance-row:nth-of-type(2)")
        self.settle("installing", "return !!document.querySelector('.progress-fill')")
        self.shot("library-installing", width)
        s.click(".instance-row:nth-of-type(3)")
        self.settle("idle", "return !!document.querySelector('.btn.primary.big')")
        s.click_button("▶ Spielen")
        self.settle("error", "return !!document.querySelector('.instance-detail .error-box')")
        self.shot("library-error", width)
        s.click(".instance-row:nth-of-type(1)")

    def test_every_page_at_both_sizes(self):
        s = self.s
        for width, height in SIZES:
            self.size(width, height)
            s.click_button("Home")
            self.settle("home", "return document.querySelectorAll('.recent-card').length === 2"
                        " && !!document.querySelector('.news-row')"
                        " && !!document.querySelector('.player-rank')"
                        " && " + IMAGES_LOADED)
            self.shot("home", width)
            self.sidebar_end("sidebar-end", width)

            s.click_button("Modpacks")
            self.settle("library", "return !!document.querySelector('.instance-row.active')")
            self.shot("library", width)
            s.click_button("+ Neues Modpack")
            self.settle("dialog", "return document.querySelectorAll('.version-row').length > 3"
                        " && document.activeElement === document.querySelector('.modal input')")
            if width == SIZES[0][0]:
                self.shot("library-new-focus", width)
            s.click(".modal .loader-tab:nth-child(3)")
            self.settle("warning", "return !!document.querySelector('.loader-warn')")
            self.shot("library-new", width)
            s.click(".modal-actions .btn.ghost")
            if width == SIZES[0][0]:
                self.run_states(width)

            s.click_button("Accounts")
            self.settle("accounts", "return document.querySelectorAll('.account-card').length === 2"
                        " && " + IMAGES_LOADED)
            self.shot("accounts", width)

            s.click_button("Einstellungen")
            self.settle("settings", "return !!document.querySelector('.about-grid')")
            self.shot("settings", width)

            s.click_button("Server")
            self.settle("server", "return document.querySelectorAll('.online-chip').length === 2"
                        " && " + IMAGES_LOADED)
            self.shot("server", width)

            s.click_button("Team")
            self.settle("team", "return document.querySelectorAll('.player-chip').length === 5"
                        " && " + IMAGES_LOADED)
            self.shot("team", width)

            s.click_button("Skin")
            self.settle("skin", "return !!document.querySelector('.variant-pill')"
                        " && " + IMAGES_LOADED)
            self.shot("skin", width)

            s.click_button("Entdecken")
            self.settle("discover", "return document.querySelectorAll('.mod-card').length === 4"
                        " && document.querySelectorAll('.chip').length === 3")
            self.shot("discover", width)

        # The empty states: no account, no instance.
        for acc in (ACTIVE, OTHER):
            self.assertEqual(s.invoke("remove_account", {"uuid": acc})[0], "ok")
        for iid in ("survival-1", "nebula-pack", "vanilla-1"):
            self.assertEqual(s.invoke("delete_instance", {"id": iid})[0], "ok")
        width, height = SIZES[0]
        self.size(width, height)
        s.navigate(harness.PAGE)
        self.settle("empty home", "return !!document.querySelector('.home-page .empty')")
        self.shot("home-empty", width)
        self.sidebar_end("sidebar-end-signed-out", width)
        s.click_button("Modpacks")
        self.settle("empty library", "return !!document.querySelector('.instance-list .empty')")
        self.shot("library-empty", width)
        s.click_button("Accounts")
        self.settle("empty accounts", "return !!document.querySelector('.account-list .empty')")
        self.shot("accounts-empty", width)


if __name__ == "__main__":
    unittest.main(verbosity=2)
