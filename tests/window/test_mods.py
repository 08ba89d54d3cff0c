#!/usr/bin/env python3
"""Mods, shaders, resource packs and modpacks in the real launcher, from the Discover page.

The catalogue is the Modrinth stand-in of zarvi-fixture-services (tests/services/modrinth.cpp);
the launcher downloads from its CDN base. Run one test with: test_mods.py ModsTests.test_name.
"""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


PLAY = "▶ Spielen"


class ModsTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.data_home = harness.temp_dir_for(self, "zarvi-mods-")
        self.s = harness.session_for(self, "mods", self.svc.env, self.data_home, "Entdecken")

    # --- helpers ----------------------------------------------------------------------------

    def texts(self, css):
        return self.s.texts(css)

    def wait_texts(self, css, what, cond=bool, timeout=harness.DEADLINE):
        return self.s.wait_texts(css, what, cond, timeout)

    def control(self, **body):
        self.svc.modrinth(**body)

    def create(self, name, loader="vanilla"):
        status, inst = self.s.invoke("create_instance", {"name": name, "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        if loader != "vanilla":
            self.assertEqual(self.s.invoke("set_instance_loader", {"id": inst["id"], "loader": loader}),
                             ("ok", None))
        return inst["id"]

    def inst_path(self, instance_id, *parts):
        return os.path.join(self.s.data_file("instances"), instance_id, *parts)

    def open_discover(self):
        self.s.click_button("Entdecken")
        harness.wait_for(lambda: [t.split()[-1] for t in self.texts(".discover-tab.active")]
                         == ["Mods"], "the Discover page")

    def open_card(self, title):
        self.wait_texts(".mod-card .mod-card-title", f"the card {title}", lambda t: title in t)
        self.s.execute(
            "[...document.querySelectorAll('.mod-card')]"
            "  .find((c) => c.querySelector('.mod-card-title').innerText.trim() === arguments[0])"
            "  .click()", title)
        self.wait_texts(".mod-version-row .mod-version-name", "the versions")

    def install_first_version(self):
        self.s.click(".mod-version-row .btn.primary")
        harness.wait_for(lambda: self.texts(".mod-version-row .btn.primary")[:1] == ["✓ Installiert"]
                         or self.texts(".mod-detail .error-box"), "the install", timeout=60)
        self.assertEqual(self.texts(".mod-detail .error-box"), [])

    def close_dialog(self):
        self.s.click_button("Schließen")
        harness.wait_for(lambda: not self.texts(".modal"), "the dialog to close")

    def mod_rows(self):
        return self.s.execute(
            "return [...document.querySelectorAll('.installed-mod-row')].map((r) => ["
            "  r.querySelector('.installed-mod-name').innerText.trim(),"
            "  r.querySelector('.hint').innerText.trim(), r.classList.contains('disabled')])")

    def accept_question(self):
        harness.wait_for(lambda: self.s.alert_text(), "the question")
        self.s._request("POST", self.s._s("/alert/accept"), {})

    # --- tests ------------------------------------------------------------------------------

    def test_mod_with_dependency_then_switch_update_and_remove(self):
        s = self.s
        iid = self.create("Fabric Welt", "fabric")
        self.open_discover()
        cards = self.wait_texts(".mod-card .mod-card-title", "the mods",
                                lambda t: "Sodium Stand-in" in t and "Fabric API Stand-in" in t)
        self.assertNotIn("Sky Shader Stand-in", cards)
        self.assertEqual(self.texts(".discover-instance-list .instance-name"), ["Fabric Welt"])
        s.type(".mods-filters .search-input", "sodium")
        self.wait_texts(".mod-card .mod-card-title", "the search", lambda t: t == ["Sodium Stand-in"])
        self.assertIn("⬇ 1000.0k", self.texts(".mod-card .mod-card-stat"))
        # The search the page sent: the mod tab, the instance's loader and game version.
        searches = [r["target"] for r in self.svc.requests() if r["path"] == "/modrinth/v2/search"]
        self.assertIn("query=sodium&limit=30&offset=0&index=relevance&facets=%5B%5B%22project_type"
                      "%3Amod%22%5D%2C%5B%22categories%3Afabric%22%5D%2C%5B%22versions%3A1.20.1"
                      "%22%5D%5D", [t.split("?", 1)[1] for t in searches])

        self.open_card("Sodium Stand-in")
        self.assertEqual(self.texts(".mod-version-row .hint.small:not(.mono)"),
                         ["+ 1 Abhängigkeit werden mitinstalliert"])
        s.screenshot(f"{self._testMethodName}-1-dialog")
        self.install_first_version()
        self.close_dialog()
        mods = self.inst_path(iid, "mods")
        self.assertEqual(sorted(os.listdir(mods)),
                         ["fabric-api-0.92.0.jar", "sodium-stand-in-1.0.0.jar"])
        with open(self.inst_path(iid, "zarvi-meta.json")) as f:
            meta = json.load(f)["mods"]
        self.assertEqual(meta["sodium-stand-in-1.0.0.jar"]["project_title"], "Sodium Stand-in")
        self.assertEqual(meta["fabric-api-0.92.0.jar"]["version_number"], "0.92.0")

        s.click_button("Modpacks")
        harness.wait_for(lambda: [r[0] for r in self.mod_rows()]
                         == ["Fabric API Stand-in", "Sodium Stand-in"], "the installed mods")
        self.assertEqual(self.mod_rows()[1][1], "1.0.0")
        s.screenshot(f"{self._testMethodName}-2-panel")

        # Off and on again.
        s.click(".installed-mod-row:nth-child(2) .toggle-switch")
        harness.wait_for(lambda: self.mod_rows()[1] == ["Sodium Stand-in", "1.0.0 · deaktiviert", True],
                         "the switched-off mod")
        self.assertTrue(os.path.exists(os.path.join(mods, "sodium-stand-in-1.0.0.jar.disabled")))
        s.click(".installed-mod-row:nth-child(2) .toggle-switch")
        harness.wait_for(lambda: self.mod_rows()[1] == ["Sodium Stand-in", "1.0.0", False],
                         "the switched-on mod")
        self.assertTrue(os.path.exists(os.path.join(mods, "sodium-stand-in-1.0.0.jar")))

        # A newer version appears in the catalogue: the panel offers it and the update replaces
        # the old file by the new one.
        self.control(release="zarvi-sodium")
        s.click_button("Entdecken")
        s.click_button("Modpacks")
        harness.wait_for(lambda: "↑ 1.0.0.1" in self.texts(".installed-mod-row .btn.primary"),
                         "the update offer")
        s.click_button("↑ 1.0.0.1")
        harness.wait_for(lambda: ["Sodium Stand-in", "1.0.0.1", False] in self.mod_rows(),
                         "the updated mod")
        self.assertEqual(sorted(os.listdir(mods)),
                         ["fabric-api-0.92.0.jar", "sodium-stand-in-1.0.0-next.jar"])
        harness.wait_for(lambda: not self.texts(".installed-mod-row .btn.primary"),
                         "no offer any more")

        # Removing asks first.
        s.execute("[...document.querySelectorAll('.installed-mod-row')]"
                  "  .find((r) => r.innerText.includes('Sodium')).querySelector('.btn.ghost').click()")
        self.assertEqual(s.alert_text(), '"sodium-stand-in-1.0.0-next.jar" entfernen?')
        self.accept_question()
        harness.wait_for(lambda: [r[0] for r in self.mod_rows()] == ["Fabric API Stand-in"],
                         "the removal")
        self.assertEqual(os.listdir(mods), ["fabric-api-0.92.0.jar"])

    def test_shader_and_resource_pack(self):
        s = self.s
        iid = self.create("Schön")
        self.open_discover()
        # A vanilla target: the mod tab warns.
        harness.wait_for(lambda: self.texts(".warning-box"), "the vanilla warning")
        self.assertIn('"Schön" ist Vanilla', self.texts(".warning-box")[0])
        for tab, title, folder, name in [
                ("✨Shaders", "Sky Shader Stand-in", "shaderpacks", "sky-shader-2.1.zip"),
                ("🎨Resource Packs", "Clear Pack Stand-in", "resourcepacks", "clear-pack-1.4.zip")]:
            s.execute("[...document.querySelectorAll('.discover-tab')]"
                      "  .find((t) => t.innerText.replace(/\\s/g, '') === arguments[0]).click()",
                      tab.replace(" ", ""))
            self.open_card(title)
            self.install_first_version()
            self.close_dialog()
            self.assertTrue(os.path.isfile(self.inst_path(iid, folder, name)), name)
        # Versions of shaders and packs are asked for without a loader.
        version_asks = [r["target"] for r in self.svc.requests()
                        if r["path"].endswith("/version") and "zarvi-sky" in r["path"]]
        self.assertTrue(version_asks)
        self.assertTrue(all("loaders" not in t for t in version_asks), version_asks)

    def test_modpack_from_discover_becomes_an_instance_that_plays(self):
        s = self.s
        self.assertEqual(s.invoke("auth_open_window"), ("ok", None))
        harness.wait_for(lambda: s.invoke("list_accounts")[1]["active_uuid"], "the account")
        self.open_discover()
        s.click(".discover-tab:nth-child(2)")
        self.open_card("Stand-in Pack")
        self.assertEqual(self.texts(".discover-aside"), [])
        self.install_first_version()
        self.close_dialog()

        status, listed = s.invoke("list_instances")
        self.assertEqual(status, "ok", listed)
        self.assertEqual([(i["name"], i["version_id"], i["loader"], i["modpack"]["name"])
                          for i in listed],
                         [("Stand-in Pack", "1.20.1", "vanilla", "Stand-in Pack Index")])
        iid = listed[0]["id"]
        with open(self.inst_path(iid, "options.txt")) as f:
            self.assertEqual(f.read(), "lang:de_de\n")
        self.assertEqual(os.listdir(self.inst_path(iid, "mods")), ["extra-1.0.jar"])

        s.click_button("Modpacks")
        self.wait_texts(".instance-row .instance-name", "the new instance",
                        lambda t: t == ["Stand-in Pack"])
        s.click_button(PLAY)
        harness.wait_for(lambda: "game: exiting" in s.text(), "the game", timeout=120)
        s.screenshot(f"{self._testMethodName}-played")

    def test_hostile_packs_and_a_broken_catalogue(self):
        s = self.s
        for name, case in self.svc.info["modrinth"]["hostile"].items():
            status, answer = s.invoke("install_modpack", {"args": {
                "mrpack_url": case["url"], "project_id": "p", "version_id": "v",
                "version_number": "1", "sha1": case["sha1"]}})
            self.assertEqual(status, "error", name)
            self.assertEqual(answer, case["error"], name)
        root = s.data_file("")
        for d, dirs, files in os.walk(root):
            for n in dirs + files:
                self.assertNotIn(n, ("x", "link"), os.path.join(d, n))

        # A search answer that is not JSON, then one full of nulls: the page shows a message or
        # nothing, never a blank page.
        self.control(search="not-json")
        self.open_discover()
        harness.wait_for(lambda: self.texts(".discover-page .error-box"), "the error")
        self.assertIn("Entdecken", s.text())
        self.control(search="nulls")
        s.type(".mods-filters .search-input", "x")
        harness.wait_for(lambda: not self.texts(".discover-page .error-box")
                         and "Nichts gefunden." in s.text(), "the empty result")
        s.screenshot(f"{self._testMethodName}-broken")


if __name__ == "__main__":
    unittest.main(verbosity=2)
