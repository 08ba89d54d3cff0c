#!/usr/bin/env python3
"""The Library page in the real launcher: what it shows of a running game across page changes.

Every outside service is the zarvi-fixture-services program on loopback (see harness.py); the
game is the stand-in game jar, run by the system's Java. Run one test with:
test_library.py LibraryTests.test_name (ZARVI_LAUNCHER, ZARVI_FIXTURE_SERVICES and
ZARVI_TEST_GAME name the programs and the jar).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PLAY = "▶ Spielen"
STOP = "⏹ Stoppen"


def processes_in(directory):
    """The ids of the processes whose working directory is `directory`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/cwd") == directory:
                found.append(int(pid))
        except OSError:
            pass  # gone, or not ours
    return found


class LibraryTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.s = harness.session_for(self, "library", self.svc.env)

    def texts(self, css):
        return self.s.texts(css)

    def action(self):
        """The text of the detail's play button."""
        return self.texts(".detail-head .actions .btn")

    def test_a_running_game_stays_running_and_stoppable_after_a_look_at_home(self):
        s = self.s
        self.assertEqual(s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: s.invoke("list_accounts")[1]["active_uuid"], "the account")
        status, inst = s.invoke("create_instance", {"name": "Long Session", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        game_dir = os.path.join(s.data_file("instances"), inst["id"])
        os.makedirs(game_dir, exist_ok=True)
        with open(os.path.join(game_dir, "mode"), "w") as f:
            f.write("sleep")

        s.click_button("Modpacks")
        harness.wait_for(lambda: self.action() == [PLAY], "the Play button")
        s.click_button(PLAY)
        harness.wait_for(lambda: self.action() == [STOP], "the running game", timeout=120)
        harness.wait_for(lambda: "game: sleeping" in self.texts(".log-line"), "the game's line")
        game = harness.wait_for(lambda: processes_in(game_dir), "the game's process")

        # A look at Home, and back: the game still runs and the page still says so.
        s.click_button("Home")
        harness.wait_for(lambda: self.texts(".hero-title") == ["Willkommen zurück"], "Home")
        s.click_button("Modpacks")
        harness.wait_for(lambda: self.texts(".detail-head h2") == ["Long Session"], "the detail")
        self.assertEqual(self.action(), [STOP])
        self.assertEqual(len(s.execute("return document.querySelectorAll"
                                       "('.instance-row .dot.running')")), 1)
        self.assertIn("game: sleeping", self.texts(".log-line"))
        self.assertEqual(processes_in(game_dir), game)
        s.screenshot(f"{self._testMethodName}-back")

        # Stop ends the game's process, and the page returns to Play.
        s.click_button(STOP)
        harness.wait_for(lambda: self.action() == [PLAY], "the idle state after Stop")
        harness.wait_for(lambda: not processes_in(game_dir), "the game's process to end")


if __name__ == "__main__":
    unittest.main(verbosity=2)
