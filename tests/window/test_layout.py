#!/usr/bin/env python3
"""The window at its own sizes: every page and the main dialogs, filled as a busy player fills
them, checked generically (layout.js) at 1200 x 760 and at the minimum 960 x 600.

The data stresses the layout: instance and mod names of 200 characters (with blanks and without),
30 search results, a project with 14 versions, a long unbroken error text (the address of a failed
search), an update offer, a signed-in account with a rank, a running game's log, seven resource
packs and a crash. Everything outside is the zarvi-fixture-services program on loopback (see
harness.py). Besides the generic checks, two answers must appear where the player acted: the log
follows its end inside its own box, and the Skin page's file check stands beside the drop zone.
Pictures of every state go to test-output/layout/. Run one test with:
test_layout.py LayoutTests.test_name.
"""

import datetime
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CODE = "L4y-0ut!Code"
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout.js")) as f:
    CHECKS = f.read()

# The rows whose texts must stay readable and clear of the row's buttons.
ROWS = [".instance-row", ".installed-mod-row", ".recent-card", ".news-row", ".account-card",
        ".player-chip", ".online-chip", ".join-picker-item", ".mod-card", ".mod-version-row",
        ".pack-row", ".crash-issue"]
READABLE = 80  # px: a cut text shows at least some ten characters
# The floating parts: none lies over a part of a control where it is first seen, and the player
# card lies over none at any scroll position.
FLOATING = [".player-card", ".update-pill"]
CLEAR = [".player-card"]


def long_name(phrase, blanks=True):
    text = phrase
    while len(text) < 200:
        text += (" " if blanks else "") + phrase
    return text[:200]


WORDS = long_name("Survival mit den Freunden aus der Schule und vom Verein")
UNBROKEN = long_name("SkyblockSpeedrunChallengeRemastered", blanks=False)
PACK = long_name("Nebula Tech Modpack mit Magie, Technik und Abenteuer")


def ago(**delta):
    when = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(**delta)
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


def instance(iid, name, loader, last_played):
    return {"id": iid, "name": name, "version_id": "1.20.1", "loader": loader,
            "min_ram_mb": 1024, "max_ram_mb": 6144, "created_at": ago(days=30),
            "last_played": last_played, "modpack": None, "pvp_boost_enabled": False}


class LayoutTests(unittest.TestCase):
    def setUp(self):
        # With an update file the release manifest offers version 9.9.9: the notice shows.
        self.svc = harness.services_for(self, {"update": harness.GAME_JAR})
        self.data_home = harness.temp_dir_for(self, "zarvi-layout-")
        self.write_instances()
        launcher = harness.installed_launcher(self, CODE)
        self.s = harness.session_for(self, "layout", self.svc.env, self.data_home,
                                     launcher=launcher)
        self.faults = {}

    # --- the data ---------------------------------------------------------------------------

    def inst_path(self, iid, *parts):
        return os.path.join(self.data_home, "ZarviLauncher", "instances", iid, *parts)

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def write_instances(self):
        """Three instances played before, so that Home lists them; the first runs Fabric."""
        self.ids = {"words": "layout-words", "unbroken": "layout-unbroken", "vanilla": "vanilla"}
        store = {"instances": [
            instance("layout-words", WORDS, "fabric", ago(minutes=12)),
            instance("layout-unbroken", UNBROKEN, "quilt", ago(hours=5)),
            instance("vanilla", "Vanilla", "vanilla", ago(days=3)),
        ]}
        self.write(os.path.join(self.data_home, "ZarviLauncher", "instances.json"),
                   json.dumps(store))

    def modrinth(self, path):
        return self.svc.get("/modrinth/v2" + path)

    def control(self, **body):
        self.svc.modrinth(**body)

    def ok(self, answer):
        self.assertEqual(answer[0], "ok", answer)
        return answer[1]

    def install(self, iid, slug, index=0, title=None):
        """Installs version `index` of a catalogue mod, as the project dialog does."""
        version = self.modrinth(f"/project/{slug}/version")[index]
        project = self.modrinth(f"/project/{slug}")
        file = version["files"][0]
        self.ok(self.s.invoke("install_mod", {"args": {
            "instance_id": iid, "url": file["url"], "filename": file["filename"],
            "sha1": file["hashes"]["sha1"], "project_id": version["project_id"],
            "version_id": version["id"], "version_number": version["version_number"],
            "project_title": title or project["title"], "icon_url": project["icon_url"]}}))

    def fill(self):
        s = self.s
        # The signed-in player is an admin in the ranks list (shown as the owner's rank).
        self.ok(s.invoke("auth_open_window"))
        harness.wait_for(lambda: s.invoke("list_accounts")[1]["active_uuid"], "the account")
        self.control(crowd=30)
        words = self.ids["words"]
        # Installed mods: an old version of the long-named crowd mod (an update is offered), one
        # with an icon, and two files without metadata, one of them switched off.
        self.install(words, "zarvi-crowd-00", index=3)
        self.install(words, "zarvi-sodium")
        self.write(self.inst_path(words, "mods", long_name("ohne-metadaten", False) + ".jar"), "x")
        self.write(self.inst_path(words, "mods", "Abgeschaltet-" + "y" * 120 + ".jar.disabled"),
                   "x" * 2048)
        # Seven resource packs, six of them on (the page warns about more than five).
        for i in range(7):
            name = (long_name("Faithful-32x-Ressourcen", False) if i == 0 else f"Pack-{i}") + ".zip"
            self.write(self.inst_path(words, "resourcepacks",
                                      name + (".disabled" if i == 6 else "")), "p" * (i * 40000))
        # A modpack instance under a long name, with a newer version in the catalogue (news).
        pack = self.modrinth("/project/zarvi-stand-in-pack/version")[0]
        file = pack["files"][0]
        self.ok(s.invoke("install_modpack", {"args": {
            "mrpack_url": file["url"], "project_id": pack["project_id"], "version_id": pack["id"],
            "version_number": pack["version_number"], "name": PACK,
            "sha1": file["hashes"]["sha1"]}}))
        self.control(release="zarvi-stand-in-pack")
        # The log of a crash of the unbroken one, for the crash dialog.
        self.write(self.inst_path(self.ids["unbroken"], "logs", "latest.log"),
                   "[12:00:01] [main/INFO]: Loading Minecraft 1.20.1\n"
                   "[12:00:02] [main/ERROR]: Mod 'Iris' (iris) 1.6.4 requires version 0.5.0 or "
                   "later of mod sodium (sodium), which is missing!\n"
                   f"[12:00:03] [main/ERROR]: Could not load {'/'.join(['config'] * 40)}.json\n"
                   "java.lang.OutOfMemoryError: Java heap space\n")

    def emit(self, event, payload):
        self.assertEqual(self.s.invoke("test:emit", {"event": event, "payload": payload}),
                         ("ok", None))

    # --- checking ---------------------------------------------------------------------------

    def size(self, width, height):
        self.s._request("POST", self.s._s("/window/rect"), {"width": width, "height": height})
        harness.wait_for(lambda: self.s.execute("return [innerWidth, innerHeight]")
                         == [width, height], "the window's size")

    def check(self, state, ready):
        """Waits for `ready` (a script) and for the page to settle, then checks its layout."""
        try:
            harness.wait_for(lambda: self.s.execute(ready), state)
        except AssertionError:
            self.s.screenshot(f"{state}-{self.width}-not-ready")
            raise
        self.s.settle()
        self.s.screenshot(f"{state}-{self.width}")
        found = self.s.execute(CHECKS + "\nreturn layoutFaults(...arguments);",
                               ROWS, READABLE, FLOATING, CLEAR)
        if found:
            self.faults[state] = found

    def press(self, label, asks=False):
        """Clicks the first button labelled `label` by script: whether a person could reach it
        is for the checks to say, the walk goes on either way. A button that `asks` a question
        is clicked once the script has returned."""
        self.s.execute("const [label, asks] = arguments;"
                       "const b = [...document.querySelectorAll('button')]"
                       "  .find((b) => b.innerText.trim() === label);"
                       "if (!b) throw new Error('no button ' + label);"
                       "if (asks) setTimeout(() => b.click(), 0); else b.click();", label, asks)

    def page(self, label, state, ready):
        self.press(label)
        self.check(state, ready)

    def answer_question(self, accept):
        text = harness.wait_for(lambda: self.s.alert_text(), "the question")
        self.s._request("POST", self.s._s("/alert/accept" if accept else "/alert/dismiss"), {})
        return text

    def close_dialog(self):
        self.s.execute("document.querySelector('.modal-backdrop').click()")
        harness.wait_for(lambda: not self.s.execute("return !!document.querySelector('.modal')"),
                         "the dialog to close")

    def walk(self, width, height):
        s = self.s
        self.width = width
        self.fill()
        self.size(width, height)
        s.navigate(harness.PAGE)  # the page starts afresh with everything in place
        harness.wait_for(lambda: s.execute("return !!document.querySelector('.update-pill')"),
                         "the update notice")

        self.page("Home", "home", "return document.querySelectorAll('.recent-card').length === 3"
                  " && !!document.querySelector('.news-row')")

        # The Library: the long-named Fabric instance with its mods, running with a log.
        words = self.ids["words"]
        for i in range(30):
            line = f"[12:00:{i:02d}] [Render thread/INFO]: line {i} " + ("x" * 180 if i == 3 else "")
            self.emit("game:log", {"instance_id": words, "stream": "stdout", "line": line})
        self.page("Modpacks", "library", "return document.querySelectorAll('.log-line').length"
                  " === 30 && !!document.querySelector('.installed-mod-row .btn.primary')")
        self.log_follows_its_end()
        self.press("+ Neues Modpack")
        self.check("new-instance", "return document.querySelectorAll('.version-row').length > 1")
        s.execute("[...document.querySelectorAll('.modal .loader-tab')]"
                  "  .find((t) => t.innerText.startsWith('NeoForge')).click()")
        self.check("new-instance-neoforge", "return !!document.querySelector('.loader-warn')")
        self.close_dialog()
        self.press("⚡ FPS Boost")
        self.check("fps-boost", "return !!document.querySelector('.fps-result-block')")
        self.press("Schließen")
        self.emit("game:exit", {"instance_id": self.ids["unbroken"], "code": 1})
        self.check("crash", "return document.querySelectorAll('.crash-issue').length === 2")
        self.press("▸ Log anzeigen")
        self.check("crash-log", "return !!document.querySelector('.crash-log')")
        self.close_dialog()

        # Discover: 30 results, then a failed search whose error names its long address.
        self.page("Entdecken", "discover",
                  "return document.querySelectorAll('.mod-card').length === 30")
        s.execute("[...document.querySelectorAll('.mod-card')].find((c) =>"
                  "  c.querySelector('.mod-card-title').innerText.startsWith('Ein Mod mit einem')).click()")
        self.check("project", "return document.querySelectorAll('.mod-version-row').length === 12")
        self.close_dialog()
        self.control(search="http-500")
        s.type(".mods-filters .search-input", "x")
        self.check("discover-error", "return !!document.querySelector('.discover-page .error-box')")
        self.control(search="")

        self.page("Server", "server", "return !!document.querySelector('.status-pill.online')"
                  " && !!document.querySelector('.online-chip img')")
        s.execute("document.querySelector('.join-picker-btn').click()")
        self.check("server-menu", "return document.querySelectorAll('.join-picker-item')"
                   ".length === 4")
        s.execute("document.querySelector('.join-picker-btn').click()")

        self.page("Accounts", "accounts", "return !!document.querySelector('.account-card')")
        self.page("Team", "team", "return document.querySelectorAll('.player-chip').length === 2")
        self.page("Skin", "skin", "return !!document.querySelector('.variant-pill')")
        self.file_check_beside_the_drop_zone()

        self.page("Tuning", "tuning-locked", "return !!document.querySelector('.tuning-lock')")
        s.type(".tuning-lock input", CODE)
        self.press("Entsperren")
        self.check("tuning", "return document.querySelectorAll('.pack-row').length === 7")
        self.press("🔄 ALLES ZURÜCKSETZEN", asks=True)
        self.assertEqual(self.answer_question(False).splitlines()[0], "Performance-Reset?")
        self.check("tuning-after-question", "return !!document.querySelector('.tuning-section')")

        self.page("Einstellungen", "settings", "return !!document.querySelector('.about-grid')")

        report = "\n".join(f"{state}:\n  " + "\n  ".join(found)
                           for state, found in self.faults.items())
        self.assertEqual(self.faults, {}, f"layout faults at {width} x {height}:\n{report}")

    # --- where things answer ----------------------------------------------------------------

    def answer_fault(self, state, fault):
        self.faults.setdefault(state, []).append(fault)

    def log_follows_its_end(self):
        """New lines keep the log pane at its end; the page never moves, and neither does a
        pane that the player scrolled up, nor anything at a line of another instance."""
        s = self.s
        words = self.ids["words"]
        where = ("const c = document.querySelector('.content'), p = document.querySelector"
                 "('.log-pane'); return [c.scrollTop, p.scrollTop,"
                 " p.scrollHeight - p.clientHeight, document.querySelectorAll('.log-line').length];")
        s.execute("document.querySelector('.content').scrollTop = 0;"
                  "const p = document.querySelector('.log-pane'); p.scrollTop = p.scrollHeight;")
        for i in range(3):
            self.emit("game:log", {"instance_id": words, "stream": "stderr", "line": f"more {i}"})
        page, pane, end, lines = harness.wait_for(
            lambda: (w := s.execute(where)) and w[3] == 33 and w, "the new lines")
        s.settle()
        page, pane, end, lines = s.execute(where)
        if page != 0:
            self.answer_fault("log", f"the page moved by {page}px at a new line")
        if pane < end - 2:
            self.answer_fault("log", f"the log pane stands {end - pane}px before its end")

        s.execute("document.querySelector('.log-pane').scrollTop = 0;")
        self.emit("game:log", {"instance_id": words, "stream": "stdout", "line": "one more"})
        self.emit("game:log", {"instance_id": self.ids["unbroken"], "stream": "stdout",
                               "line": "another game"})
        harness.wait_for(lambda: s.execute(where)[3] == 34, "the line")
        s.settle()
        page, pane = s.execute(where)[:2]
        if [page, pane] != [0, 0]:
            self.answer_fault("log", f"a line moved the page to {page}px or the pane scrolled up"
                              f" by the player to {pane}px")

    def file_check_beside_the_drop_zone(self):
        """A dropped file that fails the check says so next to the drop zone, in view."""
        s = self.s
        for name, kind, text in [("notizen.txt", "text/plain", "Bitte eine .png Datei wählen."),
                                 ("riesig.png", "image/png", "Skin muss 64×64 (oder 64×32) sein,"
                                                             " dein PNG ist 16×16.")]:
            s.execute(
                "const [name, kind] = arguments;"
                "document.querySelector('.content').scrollTop = 0;"
                "const canvas = document.createElement('canvas'); canvas.width = canvas.height = 16;"
                "canvas.toBlob((blob) => {"
                "  const drop = new DataTransfer();"
                "  drop.items.add(new File([kind === 'image/png' ? blob : 'x'], name, {type: kind}));"
                "  document.querySelector('.skin-drop').dispatchEvent("
                "    new DragEvent('drop', {dataTransfer: drop, bubbles: true, cancelable: true}));"
                "}, 'image/png');", name, kind)
            harness.wait_for(lambda: s.texts(".skin-page .alert.error") == [text], "the answer")
            s.settle()
            self.check(f"skin-{name}", "return true")
            place = s.execute(
                "const a = document.querySelector('.skin-page .alert.error').getBoundingClientRect();"
                "const hit = document.elementFromPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2);"
                "return [a.top >= 0 && a.bottom <= innerHeight,"
                "        !!hit && !!hit.closest('.alert'),"
                "        document.querySelector('.content').scrollTop];")
            if place != [True, True, 0]:
                self.answer_fault(f"skin-{name}", "the answer is not in view beside the drop zone"
                                  f" (in the window, topmost, page scroll: {place})")

    # --- the tests --------------------------------------------------------------------------

    def test_every_page_and_dialog_at_1200x760(self):
        self.walk(1200, 760)

    def test_every_page_and_dialog_at_960x600(self):
        self.walk(960, 600)


if __name__ == "__main__":
    unittest.main(verbosity=2)
