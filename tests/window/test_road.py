#!/usr/bin/env python3
"""The whole road in the real launcher: sign in, create an instance, install it and play.

Every outside service is the zarvi-fixture-services program on loopback (see harness.py); the
game is the stand-in game jar, run by the system's Java. Each test starts its own services, X
server, WebKitWebDriver and launcher. Run one test with: test_road.py RoadTests.test_name
(ZARVI_LAUNCHER, ZARVI_FIXTURE_SERVICES and ZARVI_TEST_GAME name the programs and the jar).
"""

import hashlib
import json
import os
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LAUNCHER, GAME_JAR = harness.LAUNCHER, harness.GAME_JAR
OUTPUT = harness.OUTPUT

SIGN_IN = "Mit Microsoft anmelden"
PLAY = "▶ Spielen"
STOP = "⏹ Stoppen"
# The sign-in chain in the order the launcher must walk it.
CHAIN = ["/live/oauth20_token.srf", "/xbl/user/authenticate", "/xsts/xsts/authorize",
         "/mc/authentication/login_with_xbox", "/mc/minecraft/profile"]


class RoadTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.account = self.svc.info["account"]
        self.data_home = harness.temp_dir_for(self, "zarvi-road-")
        self.s = None
        self.addCleanup(lambda: self.s and self.s.close())
        self.start_launcher()

    def start_launcher(self, run=""):
        """Starts the launcher (again) on the test's data directory."""
        # The most talkative log, so that the test sees everything the launcher would write.
        env = dict(self.svc.env, ZARVI_LOG="trace")
        self.s = harness.Session(LAUNCHER, os.path.join(OUTPUT, "road"),
                                 self._testMethodName + run, env, self.data_home)
        self.s.__enter__()
        harness.wait_for(lambda: "Accounts" in self.s.text(), "the sidebar")

    # --- helpers ----------------------------------------------------------------------------

    def texts(self, css):
        return self.s.texts(css)

    def wait_texts(self, css, what, cond=bool, timeout=harness.DEADLINE):
        return self.s.wait_texts(css, what, cond, timeout)

    def button_texts(self):
        return self.texts("button")

    def shot(self, name, top_of=None):
        """A screenshot; with `top_of`, after scrolling that element to the top of the view."""
        if top_of:
            self.s.execute("document.querySelector(arguments[0]).scrollIntoView()", top_of)
        return self.s.screenshot(f"{self._testMethodName}-{name}")

    def assert_not_blank(self, path):
        deviation = subprocess.run(
            ["convert", path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]",
             "info:"], check=True, capture_output=True, text=True).stdout
        self.assertGreater(float(deviation), 0.01, f"{path} looks blank")

    def sign_in_on_page(self):
        self.s.click_button("Accounts")
        harness.wait_for(lambda: SIGN_IN in self.s.text(), "the Accounts page")
        self.s.click_button(SIGN_IN)
        self.wait_texts(".account-card.active .username", "the signed-in account",
                        lambda t: t == [self.account["username"]])

    def sign_in_by_command(self):
        self.assertEqual(self.s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: self.s.invoke("list_accounts")[1]["active_uuid"],
                         "the signed-in account")

    def log_lines(self):
        return self.s.execute(
            "return [...document.querySelectorAll('.log-pane .log-line')]"
            "  .map((e) => [e.className, e.textContent])")

    def instance_dir(self, instance_id):
        return os.path.join(self.s.data_file("instances"), instance_id)

    def read_json(self, name):
        with open(self.s.data_file(name)) as f:
            return json.load(f)

    # --- accounts ---------------------------------------------------------------------------

    def test_sign_in_through_the_accounts_page(self):
        s, acc = self.s, self.account
        # The page is handed the launcher's whole address record: loopback addresses only.
        page_endpoints = s.execute("return window.__ZARVI_ENDPOINTS__")
        addresses = {k: v for k, v in page_endpoints.items() if v.startswith("http")}
        self.assertGreater(len(addresses), 10)
        self.assertEqual({k: v for k, v in addresses.items()
                          if not v.startswith(self.svc.base + "/")}, {})
        self.assertEqual(self.texts(".account-tag .hint"), ["Nicht eingeloggt"])

        s.click_button("Accounts")
        harness.wait_for(lambda: "Noch kein Account verbunden." in s.text(), "the empty list")
        self.shot("1-no-account")
        # While the player is still on the sign-in page, its window is open and the page waits.
        self.svc.fault(authorize="hold")
        s.click_button(SIGN_IN)
        harness.wait_for(lambda: self.s.x_windows("Microsoft Anmelden") == [(500, 720)],
                         "the sign-in window")
        harness.wait_for(lambda: s.execute(
            "const b = document.querySelector('.page-header .btn.primary');"
            "return b.disabled && b.innerText.trim() === 'Login-Fenster offen...'"),
            "the waiting sign-in button")
        self.shot("2-window-open")
        self.svc.fault()
        self.wait_texts(".account-card.active .username", "the signed-in account",
                        lambda t: t == [acc["username"]])
        harness.wait_for(lambda: self.s.x_windows("Microsoft Anmelden") == [],
                         "the sign-in window to close")
        self.assertEqual(self.texts(".account-card.active .hint.mono"), [acc["uuid"]])
        self.assertIn("AKTIV", s.text().upper())
        self.wait_texts(".account-tag .username", "the account tag",
                        lambda t: t == [acc["username"]])
        self.wait_texts(".player-card .player-name", "the player card",
                        lambda t: t == [acc["username"]])
        harness.wait_for(lambda: self.texts(".player-rank") == ["OWNER"], "the rank from the list")
        self.assertEqual([b for b in self.button_texts() if SIGN_IN in b], [SIGN_IN])
        self.assert_not_blank(self.shot("3-signed-in"))

        # The page's list carries no token.
        status, view = s.invoke("list_accounts")
        self.assertEqual(status, "ok", view)
        self.assertEqual(view["active_uuid"], acc["uuid"])
        self.assertEqual([(a["uuid"], a["username"], a["mc_access_token"], a["ms_refresh_token"])
                          for a in view["accounts"]], [(acc["uuid"], acc["username"], "", "")])
        for secret in ("mc_access_token", "ms_refresh_token", "ms_access_token"):
            self.assertNotIn(acc[secret], s.execute("return document.documentElement.outerHTML"))

        # The store holds the tokens, readable by the player only.
        mode = stat.S_IMODE(os.stat(s.data_file("accounts.json")).st_mode)
        self.assertEqual(oct(mode), oct(0o600))
        stored = self.read_json("accounts.json")
        self.assertEqual(stored["active_uuid"], acc["uuid"])
        self.assertEqual([(a["uuid"], a["username"], a["mc_access_token"], a["ms_refresh_token"])
                          for a in stored["accounts"]],
                         [(acc["uuid"], acc["username"], acc["mc_access_token"],
                           acc["ms_refresh_token"])])

        # On the wire: the authorize page, then the chain in order; the redirect itself never
        # loads, since the sign-in window stops it.
        reqs = self.svc.requests()
        paths = [r["path"] for r in reqs]
        self.assertEqual([p for p in paths if p.startswith(("/live/", "/xbl/", "/xsts/", "/mc/"))],
                         ["/live/oauth20_authorize.srf"] + CHAIN)
        token = next(r for r in reqs if r["path"] == CHAIN[0])
        self.assertEqual(token["method"], "POST")
        self.assertIn("grant_type=authorization_code", token["body"])
        profile = next(r for r in reqs if r["path"] == CHAIN[-1])
        self.assertEqual(profile["headers"].get("Authorization"),
                         "Bearer " + acc["mc_access_token"])

    def test_sign_in_failures_show_in_the_error_box_and_store_nothing(self):
        s = self.s
        s.click_button("Accounts")
        harness.wait_for(lambda: SIGN_IN in s.text(), "the Accounts page")
        cases = [
            ({"authorize": "denied"}, "access_denied", False),
            ({"authorize": "wrong_state"}, "invalid state in redirect", False),
            ({"xsts_xerr": 2148916233}, "no Xbox account linked to this Microsoft account", True),
            ({"profile_404": True}, "Microsoft account does not own Minecraft", True),
        ]
        for number, (fault, message, redeemed) in enumerate(cases, 1):
            with self.subTest(fault=fault):
                before = self.svc.paths().count(CHAIN[0])
                self.svc.fault(**fault)
                s.click_button(SIGN_IN)
                box = self.wait_texts(".error-box", "the error box")
                self.assertEqual(box[0].splitlines()[0], "Login fehlgeschlagen")
                self.assertIn(message, box[0])
                self.assertEqual(self.svc.paths().count(CHAIN[0]) - before, int(redeemed))
                self.shot(f"error-{number}-{next(iter(fault))}")
                s.click_button("OK")
                harness.wait_for(lambda: not self.texts(".error-box"), "the box to close")
        self.assertEqual(s.invoke("list_accounts"), ("ok", {"accounts": [], "active_uuid": None}))
        self.assertFalse(os.path.exists(s.data_file("accounts.json")))
        self.assertIn("Noch kein Account verbunden.", s.text())
        # With the services well again the next try succeeds.
        self.svc.fault()
        self.sign_in_on_page()

    # --- game launch ------------------------------------------------------------------------

    def test_play_shows_the_game_output_and_its_exit(self):
        s, acc = self.s, self.account
        status, inst = s.invoke("create_instance", {"name": "Road", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        # Without an account, Play leads to the Accounts page and starts nothing.
        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.button_texts(), "the Play button")
        s.click_button(PLAY)
        harness.wait_for(lambda: SIGN_IN in s.text(), "the Accounts page")
        self.assertEqual([p for p in self.svc.paths() if p.startswith(("/mojang/", "/files/"))], [])

        self.sign_in_by_command()
        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.button_texts(), "the Play button")
        s.click_button(PLAY)
        harness.wait_for(lambda: any(t == "game: exiting" for _, t in self.log_lines()),
                         "the game's last line", timeout=120)
        harness.wait_for(lambda: PLAY in self.button_texts(), "the idle state after the exit")
        self.shot("log")

        lines = self.log_lines()
        self.assertEqual({c for c, _ in lines}, {"log-line stdout"})
        texts = [t for _, t in lines]
        self.assertEqual(texts[:9], [
            "game: started", "arg: --username", "arg: " + acc["username"], "arg: --version",
            "arg: 1.20.1", "arg: --uuid", "arg: " + acc["uuid"], "arg: --accessToken",
            "arg: ********"])
        self.assertEqual(texts[-1], "game: exiting")
        self.assertIn("cwd: " + self.instance_dir(inst["id"]), texts)
        self.assertNotIn(acc["mc_access_token"], s.text())

        # What the installation left on disk is what the services served.
        root = self.s.data_file("")
        with open(GAME_JAR, "rb") as f:
            jar = f.read()
        with open(os.path.join(root, "versions/1.20.1/1.20.1.jar"), "rb") as f:
            self.assertEqual(hashlib.sha1(f.read()).hexdigest(), hashlib.sha1(jar).hexdigest())
        self.assertTrue(os.path.isfile(
            os.path.join(root, "libraries/org/zarvi/fixture/util/1.0/util-1.0.jar")))
        paths = self.svc.paths()
        objects = [p[len("/assets/"):] for p in paths if p.startswith("/assets/")]
        self.assertEqual(len(objects), 2)
        for obj in objects:
            self.assertTrue(os.path.isfile(os.path.join(root, "assets/objects", obj)), obj)
        self.assertFalse(any("mac-only" in p for p in paths), "a library of another system")
        self.assertIsInstance(self.read_json("instances.json")["instances"][0]["last_played"], str)

        # A game that keeps running shows Stop; Stop ends it and the page returns to idle.
        with open(os.path.join(self.instance_dir(inst["id"]), "mode"), "w") as f:
            f.write("sleep")
        s.click_button(PLAY)
        harness.wait_for(lambda: STOP in self.button_texts(), "the Stop button", timeout=60)
        harness.wait_for(lambda: "game: sleeping" in [t for _, t in self.log_lines()],
                         "the sleeping game's line")
        self.shot("running", ".detail-head")
        s.click_button(STOP)
        harness.wait_for(lambda: PLAY in self.button_texts(), "the idle state after Stop")
        # The second start found everything installed.
        self.assertEqual(self.svc.paths().count("/files/client.jar"), 1)

        # A game that fails: its standard error reaches the page as such, and the page is idle.
        with open(os.path.join(self.instance_dir(inst["id"]), "mode"), "w") as f:
            f.write("crash")
        s.click_button(PLAY)
        crash = ("log-line stderr", 'Exception in thread "main" java.lang.IllegalStateException: '
                 "the test game crashed")
        harness.wait_for(lambda: crash in [tuple(line) for line in self.log_lines()],
                         "the game's error output", timeout=60)
        harness.wait_for(lambda: PLAY in self.button_texts(), "the idle state after the crash")

    def test_stop_while_the_game_prepares_cancels_the_launch(self):
        s = self.s
        self.sign_in_by_command()
        status, inst = s.invoke("create_instance", {"name": "Halt", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.button_texts(), "the Play button")
        self.svc.fault(hold_client=True)
        s.click_button(PLAY)
        harness.wait_for(lambda: s.execute(
            "const b = document.querySelector('.detail-head .actions .btn.big');"
            "return b && b.disabled && b.innerText.trim() === 'manifest 1/1'"),
            "the installation on the page")
        # While the game prepares the page offers no Stop button: the Stop command ends it.
        self.assertEqual(s.invoke("stop_instance", {"instanceId": inst["id"]}), ("ok", None))
        self.svc.fault()
        self.assertEqual(self.wait_texts(".error-box", "the cancelled launch"),
                         ["Fehler: launch cancelled"])
        self.assertIn(PLAY, self.button_texts())
        self.shot("cancelled")
        self.assertEqual(self.log_lines(), [])
        self.assertIsNone(self.read_json("instances.json")["instances"][0]["last_played"])

        # The next Play starts the game.
        s.click_button(PLAY)
        harness.wait_for(lambda: "game: exiting" in [t for _, t in self.log_lines()],
                         "the game after the cancelled launch", timeout=120)
        self.assertEqual(self.texts(".error-box"), [])

    def test_play_renews_a_spent_minecraft_token_first(self):
        s, acc = self.s, self.account
        self.svc.fault(mc_expires_in=30)  # the sign-in's Minecraft token is spent at once
        self.sign_in_by_command()
        self.svc.fault()
        spent = self.read_json("accounts.json")["accounts"][0]["mc_expires_at"]
        status, inst = s.invoke("create_instance", {"name": "Renewed", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        s.click_button("Modpacks")
        harness.wait_for(lambda: PLAY in self.button_texts(), "the Play button")
        s.click_button(PLAY)
        harness.wait_for(lambda: "game: exiting" in [t for _, t in self.log_lines()],
                         "the game's last line", timeout=120)
        self.assertIn("arg: " + acc["username"], [t for _, t in self.log_lines()])

        # The start went through the refresh-token grant and the whole chain again.
        reqs = self.svc.requests()
        tokens = [r for r in reqs if r["path"] == CHAIN[0]]
        self.assertEqual(len(tokens), 2)
        self.assertIn("grant_type=refresh_token", tokens[1]["body"])
        self.assertIn("refresh_token=" + acc["ms_refresh_token"], tokens[1]["body"])
        after = [r["path"] for r in reqs[reqs.index(tokens[1]):]]
        self.assertEqual([p for p in after if p in CHAIN], CHAIN)
        self.assertLess(after.index(CHAIN[-1]), after.index("/files/client.jar"))
        stored = self.read_json("accounts.json")["accounts"]
        self.assertEqual(len(stored), 1)
        self.assertEqual(stored[0]["ms_refresh_token"], acc["ms_refresh_token_renewed"])
        self.assertGreater(stored[0]["mc_expires_at"], spent)

    def test_a_restarted_launcher_keeps_the_account_and_the_installed_game(self):
        acc = self.account
        self.sign_in_on_page()
        status, inst = self.s.invoke("create_instance", {"name": "Bleibt", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        self.s.click_button("Modpacks")
        self.s.click_button(PLAY)
        harness.wait_for(lambda: "game: exiting" in [t for _, t in self.log_lines()],
                         "the first game", timeout=120)
        self.s.close()
        before = self.svc.paths()

        self.start_launcher("-again")
        s = self.s
        self.wait_texts(".account-tag .username", "the account after the restart",
                        lambda t: t == [acc["username"]])
        s.click_button("Modpacks")
        self.wait_texts(".instance-row .instance-name", "the instance after the restart",
                        lambda t: t == ["Bleibt"])
        s.click_button(PLAY)
        harness.wait_for(lambda: "game: exiting" in [t for _, t in self.log_lines()],
                         "the second game", timeout=120)
        harness.wait_for(lambda: PLAY in self.button_texts(), "the exit")
        self.shot("played-again")
        # Still signed in and installed: the second start asked no service for anything but
        # the page's own pictures and ranks.
        new = self.svc.paths()[len(before):]
        self.assertEqual([p for p in new if not p.startswith(("/heads/", "/pack/"))], [])

    # --- the whole road ---------------------------------------------------------------------

    def test_main_road_sign_in_create_play(self):
        s, acc = self.s, self.account
        self.shot("1-home")
        self.sign_in_on_page()
        self.shot("2-signed-in")

        s.click_button("Modpacks")
        harness.wait_for(lambda: "Noch keine Modpacks." in s.text(), "the empty library")
        s.click_button("Erstes Modpack erstellen")
        rows = self.wait_texts(".version-row .version-id", "the version list")
        releases = [v for v in self.svc.info["versions"] if v != "23w31a"]
        self.assertEqual(rows, releases)
        s.type(".modal input[placeholder='z.B. Vanilla 1.21']", "Mein Abenteuer")
        s.click_button("Vanilla")
        s.click(".version-row:first-child")
        harness.wait_for(lambda: self.texts(".loader-tab.active .loader-tab-label") == ["Vanilla"]
                         and self.texts(".version-row.active .version-id") == ["1.20.1"],
                         "the choices in the dialog")
        self.shot("3-new-instance")
        s.click_button("Erstellen")
        harness.wait_for(lambda: not self.texts(".modal"), "the dialog to close")
        self.wait_texts(".instance-row .instance-name", "the new instance",
                        lambda t: t == ["Mein Abenteuer"])
        self.assertIn("vanilla · Minecraft 1.20.1", s.text())
        self.shot("4-library")

        # The installation shows on the page while it runs (the client jar waits for the test).
        self.svc.fault(hold_client=True)
        s.click_button(PLAY)
        # The manifest step has reported; the client jar is not in place yet.
        harness.wait_for(lambda: s.execute(
            "const b = document.querySelector('.detail-head .actions .btn.big');"
            "return b && b.disabled && !!b.querySelector('.spinner')"
            "  && b.innerText.trim() === 'manifest 1/1'"),
            "the installation on the page")
        self.assertEqual(s.execute("return document.querySelector('.progress-fill').style.width"),
                         "100%")
        self.assertEqual(self.s.execute(
            "return document.querySelector('.instance-row .dot').className"), "dot installing")
        self.shot("5-installing")
        self.svc.fault()
        harness.wait_for(lambda: any(t == "game: exiting" for _, t in self.log_lines()),
                         "the game's output", timeout=120)
        harness.wait_for(lambda: PLAY in self.button_texts(), "the exit")
        texts = [t for _, t in self.log_lines()]
        self.assertEqual(texts[0], "game: started")
        self.assertIn("arg: " + acc["username"], texts)
        self.assert_not_blank(self.shot("6-log"))
        self.shot("7-exited", ".detail-head")

        # No secret was written anywhere but the account store: not in a log of the launcher,
        # nor in its output.
        secrets = [acc[k].encode() for k in ("mc_access_token", "ms_refresh_token",
                                             "ms_access_token")]
        leaks = []
        for d, _, files in os.walk(s.data_file("")):
            for name in files:
                path = os.path.join(d, name)
                if path == s.data_file("accounts.json"):
                    continue
                with open(path, "rb") as f:
                    body = f.read()
                leaks += [path for secret in secrets if secret in body]
        with open(s.log.name, "rb") as f:
            output = f.read()
        leaks += ["launcher output" for secret in secrets if secret in output]
        self.assertEqual(leaks, [])

        status, listed = s.invoke("list_instances")
        self.assertEqual(status, "ok", listed)
        self.assertEqual([(i["name"], i["version_id"], i["loader"]) for i in listed],
                         [("Mein Abenteuer", "1.20.1", "vanilla")])
        self.assertIsNotNone(listed[0]["last_played"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
