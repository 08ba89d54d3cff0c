#!/usr/bin/env python3
"""The community pages and the self-update in the real launcher.

Every outside service is the zarvi-fixture-services program on loopback (see harness.py): the
server-status service names the community host with its game port, the skin services keep the
uploaded skin, and the pack host's release manifest offers the update stand-in (a tiny program
that leaves a marker when it starts). Run one test with: test_community.py CommunityTests.<name>.
"""

import glob
import os
import shutil
import stat
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LAUNCHER = harness.LAUNCHER
OUTPUT = os.path.join(harness.OUTPUT, "community")
STANDIN = os.path.join(harness.BIN_DIR, "tests", "zarvi-update-standin")

JOIN = "🚀 Direkt beitreten"


def skin_png():
    """A 64 x 64 RGBA PNG."""
    raw = b"".join(b"\x00" + b"".join(bytes((x * 4, y * 4, 160, 255)) for x in range(64))
                   for y in range(64))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class CommunityTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self, {"update": STANDIN})
        self.account = self.svc.info["account"]
        self.community = self.svc.info["community"]
        self.s = None
        self.addCleanup(lambda: self.s and self.s.close())

    def start(self, launcher=LAUNCHER):
        self.s = harness.Session(launcher, OUTPUT, self._testMethodName, dict(self.svc.env))
        self.s.__enter__()
        harness.wait_for(lambda: "Accounts" in self.s.text(), "the sidebar")
        return self.s

    def texts(self, css):
        return self.s.texts(css)

    def wait_texts(self, css, what, cond=bool, timeout=harness.DEADLINE):
        return self.s.wait_texts(css, what, cond, timeout)

    def sign_in(self):
        self.assertEqual(self.s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: self.s.invoke("list_accounts")[1]["active_uuid"],
                         "the signed-in account")
        self.wait_texts(".account-tag .username", "the account tag")

    def test_join_the_community_server_from_the_server_page(self):
        s = self.start()
        self.sign_in()
        status, inst = s.invoke("create_instance", {"name": "Community", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        s.click_button("Server")
        self.wait_texts(".status-pill", "the online pill", lambda t: t == ["● ONLINE"])
        self.assertEqual(self.texts(".server-motd"), ["Zarvi Community\nSurvival & Creative"])
        self.assertEqual(self.texts(".server-meta-item"), ["MC 1.20.1", "1 / 100 Spieler"])
        self.assertEqual(self.texts(".online-chip"), [self.account["username"]])
        self.assertIn(f"/mcstatus/v2/status/java/{self.community['host']}", self.svc.paths())
        # Every line of the game, from the start of the join.
        s.execute("window.__lines = [];"
                  "window.zarvi.listen('game:log', (e) => window.__lines.push(e.payload.line));")
        s.click_button(JOIN)
        lines = harness.wait_for(
            lambda: (ls := s.execute("return window.__lines")) and "game: exiting" in ls and ls,
            "the game's last line", timeout=120)
        args = [line[len("arg: "):] for line in lines if line.startswith("arg: ")]
        at = args.index("--server")
        self.assertEqual(args[at:at + 4],
                         ["--server", self.community["host"], "--port", str(self.community["port"])])
        self.wait_texts(".join-btn", "the join button after the start",
                        lambda t: t in (["✓ Gestartet"], [JOIN]))
        s.screenshot(f"{self._testMethodName}-joined")

    def test_upload_a_skin_and_reset_it(self):
        s = self.start()
        self.sign_in()
        s.click_button("Skin")
        self.wait_texts(".variant-pill", "the variant pill", lambda t: t == ["Classic (Steve)"])
        png = os.path.join(s.tmp, "mein skin.png")
        with open(png, "wb") as f:
            f.write(skin_png())
        s.type(".skin-page input[type=file]", png)
        self.wait_texts(".skin-file-name", "the chosen file", lambda t: t == ["mein skin.png"])
        s.click(".variant-btn:nth-child(2)")
        s.click_button("Skin hochladen")
        self.assertEqual(self.wait_texts(".alert", "the upload's answer"), [
            "Skin hochgeladen! Bis Mojang ihn überall ausspielt kann es 1-2 Min dauern."])
        self.wait_texts(".variant-pill", "the new skin", lambda t: t == ["Slim (Alex)"])
        uploads = [r for r in self.svc.requests() if r["path"] == "/mc/minecraft/profile/skins"]
        self.assertEqual(len(uploads), 1)
        self.assertEqual(uploads[0]["method"], "POST")
        parts = {p["name"]: p for p in uploads[0]["parts"]}
        self.assertEqual(parts["variant"]["text"], "slim")
        self.assertEqual((parts["file"]["filename"], parts["file"]["content_type"],
                          parts["file"]["size"]), ("skin.png", "image/png", len(skin_png())))
        s.screenshot(f"{self._testMethodName}-uploaded")

        s.click_button("Auf Default zurücksetzen")
        harness.wait_for(lambda: s.alert_text(), "the reset question")
        self.assertEqual(s.alert_text(), "Skin wirklich auf Default (Steve) zurücksetzen?")
        s._request("POST", s._s("/alert/accept"), {})
        self.wait_texts(".alert.ok", "the reset's success",
                        lambda t: t == ["Skin auf Default zurückgesetzt."])
        self.wait_texts(".variant-pill", "the default skin", lambda t: t == ["Classic (Steve)"])
        resets = [r for r in self.svc.requests() if r["path"] == "/mc/minecraft/profile/skins/active"]
        self.assertEqual([r["method"] for r in resets], ["DELETE"])

    def test_self_update_through_the_notice_in_a_sandbox(self):
        sandbox = harness.temp_dir_for(self, "zarvi-sandbox-")
        folder = os.path.join(sandbox, "Zarvi's $HOME `x` Launcher")
        os.makedirs(folder)
        exe = os.path.join(folder, "zarvi-launcher")
        shutil.copy2(LAUNCHER, exe)
        s = self.start(exe)
        offer = self.community["update"]
        pill = self.wait_texts(".update-pill", "the update offer")
        self.assertEqual(pill, [f"↓\nUpdate {offer['version']}"])
        s.screenshot(f"{self._testMethodName}-offer")
        s.click(".update-pill")
        # The launcher ends by itself; the script puts the release in its place and starts it.
        marker = exe + ".started"
        harness.wait_for(lambda: os.path.exists(marker), "the new release's marker", timeout=60)
        with open(marker) as f:
            self.assertEqual(f.read(), exe)
        with open(exe, "rb") as f, open(STANDIN, "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertTrue(os.stat(exe).st_mode & stat.S_IXUSR)
        harness.wait_for(lambda: not glob.glob(os.path.join(glob.escape(folder), ".zarvi-update-*")),
                         "the private folder gone")
        self.assertEqual(sorted(os.listdir(folder)), ["zarvi-launcher", "zarvi-launcher.started"])
        release = "/" + offer["url"].split("/", 3)[3]
        self.assertEqual([r["path"] for r in self.svc.requests()
                          if r["path"].startswith("/releases/")], [release])


if __name__ == "__main__":
    unittest.main(verbosity=2)
