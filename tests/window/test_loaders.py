#!/usr/bin/env python3
"""The four mod loaders in the real launcher: instances made in the page, Play, and the stand-in
game started with the loader's main class and class path; a second Play uses the cached profiles.

The loader services and installers are those of zarvi-fixture-services (its "loaders" area); the
installers' processor is the stand-in processor jar, run by the system's Java. Run one test with:
test_loaders.py LoaderTests.test_name.
"""

import json
import os
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PROCESSOR = os.path.join(harness.BIN_DIR, "tests/loader/zarvi-test-processor.jar")

PLAY = "▶ Spielen"
LOADERS = [("Fabric", "fabric"), ("Quilt", "quilt"), ("Forge", "forge"), ("NeoForge", "neoforge")]
# The server paths of the loader services.
LOADER_PREFIXES = ("/fabric", "/quilt", "/forge-files/", "/forge-maven/", "/neoforge/")


class LoaderTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self, {"processor": PROCESSOR})
        self.data_home = harness.temp_dir_for(self, "zarvi-loaders-")
        self.s = harness.session_for(self, "loaders", self.svc.env, self.data_home)
        self.assertEqual(self.s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: self.s.invoke("list_accounts")[1]["active_uuid"],
                         "the signed-in account")
        self.s.click_button("Modpacks")

    def texts(self, css):
        return self.s.texts(css)

    def log_texts(self):
        return self.s.execute(
            "return [...document.querySelectorAll('.log-pane .log-line')].map((e) => e.textContent)")

    def create(self, name, label, version="1.20.1"):
        """A new instance through the page's dialog."""
        buttons = self.texts("button")
        self.s.click_button("Erstes Modpack erstellen" if "Erstes Modpack erstellen" in buttons
                            else "+ Neues Modpack")
        harness.wait_for(lambda: version in self.texts(".version-row .version-id"),
                         "the version list")
        self.s.type(".modal input[placeholder='z.B. Vanilla 1.21']", name)
        # The dialog's own tab: the selected instance's loader picker behind it has the same labels.
        self.s.execute("[...document.querySelectorAll('.modal .loader-tab')]"
                       ".find((b) => b.querySelector('.loader-tab-label').innerText.trim()"
                       " === arguments[0]).click()", label)
        self.s.execute("[...document.querySelectorAll('.version-row')]"
                       ".find((r) => r.querySelector('.version-id').innerText.trim() === arguments[0])"
                       ".click()", version)
        harness.wait_for(lambda: self.texts(".modal .loader-tab.active .loader-tab-label") == [label]
                         and self.texts(".version-row.active .version-id") == [version],
                         "the choices in the dialog")
        self.s.click_button("Erstellen")
        harness.wait_for(lambda: not self.texts(".modal"), "the dialog to close")
        harness.wait_for(lambda: name in self.texts(".instance-row .instance-name"),
                         "the new instance")

    def select(self, name):
        self.s.execute("[...document.querySelectorAll('.instance-row')]"
                       ".find((r) => r.querySelector('.instance-name').innerText.trim() === arguments[0])"
                       ".click()", name)
        harness.wait_for(lambda: name in self.s.execute(
            "const h = document.querySelector('.detail-head'); return h ? h.innerText : ''"),
            "the selected instance")

    def play(self, name):
        """Play, then the game's whole output once it has ended."""
        self.select(name)
        before = len([t for t in self.log_texts() if t == "game: exiting"])
        self.s.click_button(PLAY)
        harness.wait_for(lambda: len([t for t in self.log_texts() if t == "game: exiting"]) > before
                         or self.texts(".error-box"), f"the game of {name}", timeout=180)
        self.assertEqual(self.texts(".error-box"), [])
        harness.wait_for(lambda: PLAY in self.texts("button"), "the idle state")
        return self.log_texts()

    def hold_installers(self, hold):
        req = urllib.request.Request(self.svc.base + "/_loader_fault", method="POST",
                                     data=json.dumps({"hold_installer": hold}).encode())
        with urllib.request.urlopen(req, timeout=10) as resp:
            resp.read()

    def loader_requests(self):
        return [p for p in self.svc.paths() if p.startswith(LOADER_PREFIXES)]

    def test_four_loaders_install_once_and_start_the_game_with_their_profile(self):
        root = self.s.data_file("")
        libs = self.svc.info["loaders"]["libraries"]
        for label, kind in LOADERS:
            self.create(label + " Welt", label)
        # While the Forge installer is on its way, the page shows the loader's stage.
        self.hold_installers(True)
        self.select("Forge Welt")
        self.s.click_button(PLAY)
        harness.wait_for(lambda: self.s.execute(
            "const b = document.querySelector('.detail-head .actions .btn.big');"
            "return b && b.disabled && !!b.querySelector('.spinner')"
            "  && b.innerText.trim() === 'forge-installer 0/1'"), "the installer stage on the page",
            timeout=120)
        self.assertEqual(self.s.execute(
            "return document.querySelector('.progress-fill').style.width"), "0%")
        self.s.screenshot("forge-installing")
        self.hold_installers(False)
        harness.wait_for(lambda: PLAY in self.texts("button") and "game: exiting" in self.log_texts(),
                         "the Forge game", timeout=180)
        for label, kind in LOADERS:
            texts = self.play(label + " Welt")
            self.s.screenshot(f"{kind}-log")
            run = texts[len(texts) - 1 - texts[::-1].index("game: loader main zarvi.testgame.LoaderMain"):]
            cp = next(t for t in run if t.startswith("cp: "))[4:].split(":")
            # The loader's own libraries come first, in the profile's order.
            first = libs[kind][0].split(":")
            self.assertIn(first[1], cp[0], cp)
            for c in cp:
                self.assertTrue(os.path.isfile(c), c)
            if kind in ("forge", "neoforge"):
                patched = os.path.join(root, f"versions/1.20.1-{kind}/client-patched.jar")
                self.assertIn(patched, cp)
                self.assertNotIn(os.path.join(root, "versions/1.20.1/1.20.1.jar"), cp)
                self.assertIn("arg: " + kind + "client", run)
                self.assertNotIn("installertools", ":".join(cp))
            else:
                self.assertIn("arg: --zarvi-loader", run)
                self.assertIn("arg: " + kind, run)
        installed = self.loader_requests()
        self.assertIn("/fabric/v2/versions/loader", installed)
        self.assertIn("/neoforge/api/maven/versions/releases/net/neoforged/neoforge", installed)

        # Every profile is cached now: a second Play asks no loader service anything.
        for label, kind in LOADERS:
            texts = self.play(label + " Welt")
            self.assertIn("game: loader main zarvi.testgame.LoaderMain", texts)
        self.assertEqual(self.loader_requests(), installed)
        for kind in ("fabric-version.json",):
            self.assertTrue(os.path.isfile(os.path.join(root, "versions/1.20.1-fabric", kind)))

    def test_a_loader_failure_shows_its_text_on_the_library_page(self):
        # The Fabric service knows no loader profile for 1.19.4.
        self.create("Alt", "Fabric", "1.19.4")
        self.select("Alt")
        self.s.click_button(PLAY)
        box = harness.wait_for(lambda: self.texts(".error-box"), "the error box", timeout=120)
        self.assertTrue(box[0].startswith(
            "Fehler: http: HTTP status client error (404 Not Found) for url ("), box)
        self.assertIn("/fabric/v2/versions/loader/1.19.4/0.15.7/profile/json", box[0])
        self.assertIn(PLAY, self.texts("button"))
        self.s.screenshot("fabric-error")


if __name__ == "__main__":
    unittest.main(verbosity=2)
