#!/usr/bin/env python3
"""Crashes repaired in the real launcher: the stand-in game stops on a missing mod, an old mod, a
failed mixin or a full heap; the crash dialog names the cause, one click repairs it (from the
Modrinth stand-in where a mod is fetched), the Library shows the repaired instance and the new
start runs.

Every outside service is the zarvi-fixture-services program on loopback (see harness.py). Run one
test with: test_crash.py CrashTests.test_name.
"""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


PLAY = "▶ Spielen"
RETRY = "▶ Erneut starten"
LOOKUP = ("/modrinth/v2/project/fabric-api/version"
          "?loaders=[%22fabric%22]&game_versions=[%221.20.1%22]")


class CrashTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.data_home = harness.temp_dir_for(self, "zarvi-crash-")
        self.s = harness.session_for(self, "crash", self.svc.env, self.data_home)

    def texts(self, css):
        return self.s.texts(css, "textContent")

    def log_lines(self):
        return self.texts(".log-pane .log-line")

    def sign_in(self):
        self.assertEqual(self.s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: self.s.invoke("list_accounts")[1]["active_uuid"], "the account")

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def stored_max_ram(self, instance_id):
        status, listed = self.s.invoke("list_instances")
        self.assertEqual(status, "ok", listed)
        return next(i["max_ram_mb"] for i in listed if i["id"] == instance_id)

    def crash_dialog(self, what):
        """Waits for the dialog of a crash; returns its issue's title and description."""
        harness.wait_for(lambda: self.texts(".crash-modal .crash-issue-title"), what, timeout=120)
        return self.texts(".crash-issue-title") + self.texts(".crash-issue-desc")

    def repair(self, button):
        self.s.click_button(button)
        harness.wait_for(lambda: self.texts(".crash-issue .tag.active")
                         or self.texts(".crash-modal .error-box"), "the repair's end", timeout=60)
        self.assertEqual(self.texts(".crash-modal .error-box"), [])

    def wait_texts_in(self, css, part, what):
        harness.wait_for(lambda: any(part in t for t in self.texts(css)), what)

    def mod_rows(self):
        return self.s.execute(
            "return [...document.querySelectorAll('.installed-mod-row')].map((r) => ["
            "  r.querySelector('.installed-mod-name').innerText.trim(),"
            "  r.querySelector('.hint').innerText.trim()])")

    def test_missing_mod_is_fetched_and_the_game_starts_again(self):
        s = self.s
        self.assertEqual(s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: s.invoke("list_accounts")[1]["active_uuid"], "the account")
        status, inst = s.invoke("create_instance", {"name": "Crashy", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        inst_dir = os.path.join(s.data_file("instances"), inst["id"])
        with open(os.path.join(inst_dir, "mode"), "w") as f:
            f.write("needmod:fabric-api")

        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.texts("button"), "the Play button")
        s.click_button(PLAY)
        harness.wait_for(lambda: self.texts(".crash-modal .crash-issue-title"),
                         "the crash dialog", timeout=120)
        self.assertIn("game: fabric-api is missing", self.log_lines())
        self.assertEqual(self.texts(".crash-modal h2"), ["Spiel ist abgestürzt"])
        self.assertEqual(self.texts(".crash-head .hint"),
                         ["1 Problem erkannt · 1 davon auto-fixbar"])
        self.assertEqual(self.texts(".crash-issue-title"), ["Fehlende Mod: fabric-api"])
        self.assertEqual(self.texts(".crash-issue-desc"), ['wird von "zarvi-test" benötigt'])
        self.assertEqual(self.texts(".crash-modal .modal-actions button"),
                         ["Schließen", "Trotzdem nochmal starten"])
        s.screenshot(f"{self._testMethodName}-dialog")

        s.click_button("Installieren")
        harness.wait_for(lambda: self.texts(".crash-issue .tag.active")
                         or self.texts(".crash-modal .error-box"), "the repair's end", timeout=60)
        self.assertEqual(self.texts(".crash-modal .error-box"), [])
        self.assertEqual(self.texts(".crash-issue .tag.active"), ["✓ Gefixt"])
        info = self.svc.info["crash"]
        jar = os.path.join(inst_dir, "mods", info["file"])
        self.assertTrue(os.path.isfile(jar), jar)
        with open(os.path.join(inst_dir, "zarvi-meta.json")) as f:
            self.assertEqual(json.load(f), {"mods": {info["file"]: {
                "project_id": "P7dR8mSH", "version_id": "sY7yKwm1",
                "version_number": "0.92.0+1.20.1", "project_title": "Fabric API",
                "icon_url": None}}})
        lookups = [r for r in self.svc.requests() if r["path"].startswith("/modrinth/v2/")]
        self.assertEqual([r["target"] for r in lookups],
                         [LOOKUP, "/modrinth/v2/project/P7dR8mSH"])
        for r in lookups:
            agent = {k.lower(): v for k, v in r["headers"].items()}["user-agent"]
            self.assertEqual(agent, info["user_agent"])
        s.screenshot(f"{self._testMethodName}-fixed")

        s.click_button(RETRY)
        present = f"game: mod fabric-api present: {info['file']}"
        harness.wait_for(lambda: present in self.log_lines(), "the game's start with the mod",
                         timeout=120)
        harness.wait_for(lambda: PLAY in self.texts("button"), "the idle state after the exit")
        self.assertEqual(self.texts(".crash-modal"), [])
        status, analysis = s.invoke("analyze_crash", {"instanceId": inst["id"]})
        self.assertEqual(status, "ok", analysis)
        self.assertEqual(analysis["log_path"], os.path.join(inst_dir, "logs", "latest.log"))

    def test_each_repair_the_dialog_offers_and_the_library_shows_what_it_changed(self):
        s = self.s
        self.sign_in()
        status, inst = s.invoke("create_instance", {"name": "Repariert", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        iid = inst["id"]
        self.assertEqual(s.invoke("set_instance_loader", {"id": iid, "loader": "fabric"}),
                         ("ok", None))
        inst_dir = os.path.join(s.data_file("instances"), iid)
        mods = os.path.join(inst_dir, "mods")
        fetched = self.svc.info["crash"]["file"]
        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.texts("button"), "the Play button")

        # Each cause, its dialog, its repair, what the Library shows after it, and the new start.
        cases = [
            ("oldmod:fabric-api:0.92.0", "fabric-api-0.83.0.jar",
             ["Veraltete Mod: fabric-api", "Hast 0.83.0, gebraucht 0.92.0"], "Updaten",
             ["Fabric API", "0.92.0+1.20.1"], f"game: mod fabric-api present: {fetched}"),
            ("mixin:sodium-extra", "sodium-extra-0.5.jar",
             ["Mod stürzt ab: sodium-extra",
              "Mixin von 'sodium-extra' konnte nicht angewendet werden"], "Deaktivieren",
             ["sodium-extra-0.5.jar", "3 B · deaktiviert"], "game: mod sodium-extra absent"),
        ]
        for mode, mod, dialog, button, row, started in cases:
            with self.subTest(mode=mode):
                self.write(os.path.join(mods, mod), "old")
                self.write(os.path.join(inst_dir, "mode"), mode)
                s.click_button(PLAY)
                self.assertEqual(self.crash_dialog("the dialog of " + mode), dialog)
                s.screenshot(f"{self._testMethodName}-{button}")
                self.repair(button)
                s.click_button(RETRY)
                harness.wait_for(lambda: started in self.log_lines(), "the start after the repair",
                                 timeout=120)
                harness.wait_for(lambda: PLAY in self.texts("button"), "the idle state")
                # The mods panel shows the repaired mods without leaving the page.
                harness.wait_for(lambda: row in self.mod_rows(), "the repaired mod in the panel")
        self.assertEqual(sorted(os.listdir(mods)), sorted(
            ["fabric-api-0.83.0.jar", fetched, "sodium-extra-0.5.jar.disabled"]))

        # A full heap twice: each repair starts from the memory the one before it left.
        self.write(os.path.join(inst_dir, "mode"), "oom")
        for before, after in [(4096, 6144), (6144, 8192)]:
            with self.subTest(max_ram_mb=before):
                s.click_button(PLAY)
                self.assertEqual(self.crash_dialog("the dialog of a full heap"), [
                    "Nicht genug RAM",
                    f"Erhöht max RAM von {before / 1024:.1f} GB auf {after / 1024:.1f} GB"])
                self.repair("RAM erhöhen")
                self.assertEqual(self.stored_max_ram(iid), after)
                s.click_button("Schließen")
                harness.wait_for(lambda: not self.texts(".crash-modal"), "the dialog to close")
                gb = after // 1024
                self.wait_texts_in(".detail-head .hint", f"{gb} GB RAM", "the new memory")
                self.assertEqual(self.texts(".ram-editor .ram-value-num")[0], str(gb))
        s.screenshot(f"{self._testMethodName}-memory")


if __name__ == "__main__":
    unittest.main(verbosity=2)
