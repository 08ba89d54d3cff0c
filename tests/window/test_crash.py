#!/usr/bin/env python3
"""A crash repaired in the real launcher: the stand-in game stops on a missing mod, the crash
dialog names it, one click fetches it from the Modrinth stand-in, and the new start runs.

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
