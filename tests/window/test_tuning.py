#!/usr/bin/env python3
"""The Tuning page and the FPS boost in the real launcher.

The launcher runs from a link in a folder of its own, beside a "tuning-code" file: the access
code of this test installation. The FPS boost installs from the Modrinth stand-in of
zarvi-fixture-services (tests/services/modrinth.cpp). Run one test with:
test_tuning.py TuningTests.test_name.
"""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


CODE = "Zq7-kP2m!x9A"
ENTER = "\ue007"


class TuningTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.work = harness.temp_dir_for(self, "zarvi-tuning-")
        launcher = harness.installed_launcher(self, CODE)
        self.data_home = os.path.join(self.work, "data")
        self.s = harness.session_for(self, "tuning", self.svc.env, self.data_home, "Tuning",
                                     launcher)

    # --- helpers ----------------------------------------------------------------------------

    def texts(self, css):
        return self.s.texts(css)

    def wait_texts(self, css, what, cond=bool, timeout=harness.DEADLINE):
        return self.s.wait_texts(css, what, cond, timeout)

    def create(self, name, loader):
        status, inst = self.s.invoke("create_instance", {"name": name, "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        self.assertEqual(self.s.invoke("set_instance_loader", {"id": inst["id"], "loader": loader}),
                         ("ok", None))
        return inst["id"]

    def inst_path(self, instance_id, *parts):
        return os.path.join(self.s.data_file("instances"), instance_id, *parts)

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def read(self, path):
        with open(path) as f:
            return f.read()

    def settings(self):
        try:
            with open(self.s.data_file("settings.json")) as f:
                return json.load(f)
        except (FileNotFoundError, ValueError):
            return {}

    def accept_question(self):
        question = harness.wait_for(lambda: self.s.alert_text(), "the question")
        self.s._request("POST", self.s._s("/alert/accept"), {})
        return question

    def open_tuning(self):
        # The navigation list scrolls at the window's height: bring the entry into view first.
        self.s.execute("[...document.querySelectorAll('button')]"
                       "  .find((b) => b.innerText.trim() === 'Tuning')"
                       "  .scrollIntoView({block: 'center'})")
        self.s.click_button("Tuning")

    def unlock(self):
        s = self.s
        self.open_tuning()
        self.wait_texts(".tuning-lock h2", "the code form", lambda t: t == ["Tuning — gesperrt"])
        s.type(".tuning-lock input", "wrong-code-1" + ENTER)
        self.wait_texts(".tuning-lock .alert.error", "the refusal",
                        lambda t: t == ["Falsches Passwort"])
        s.execute("const i = document.querySelector('.tuning-lock input');"
                  "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')"
                  "  .set.call(i, ''); i.dispatchEvent(new Event('input', {bubbles: true}));")
        s.type(".tuning-lock input", CODE)
        s.click_button("Entsperren")
        self.wait_texts(".tuning-page .page-header h1", "the panel", lambda t: t == ["🔒 Tuning"])

    # --- tests ------------------------------------------------------------------------------

    def test_locked_page_then_pvp_fast_start_collector_packs_and_reset(self):
        s = self.s
        iid = self.create("PvP Welt", "fabric")
        self.write(self.inst_path(iid, "mods", "VoiceChat-Fabric-2.5.jar"), "v")
        self.write(self.inst_path(iid, "mods", "sodium.jar"), "s")
        self.write(self.inst_path(iid, "resourcepacks", "B.zip"), "b" * 2048)
        self.write(self.inst_path(iid, "resourcepacks", "a.zip.disabled"), "a")
        self.write(self.inst_path(iid, "options.txt"), "lang:de_de\r\nrenderDistance:16\r\n")

        # Locked: the commands are refused until the code has been checked.
        self.assertEqual(s.invoke("tuning_set_fast_start", {"enabled": True}),
                         ("error", "tuning locked"))
        self.unlock()
        self.assertEqual(s.execute("return sessionStorage.getItem('zarvi.tuning.unlocked')"), "yes")
        self.assertEqual(self.texts(".tuning-section-title"),
                         ["Modpack wählen", "🔄 Performance-Reset", "⚡ PvP-Boost", "⚡ Schnellstart",
                          "🗑️ Garbage Collector", "💾 RAM-Zonen", "📦 Resource Packs"])
        self.assertEqual(self.texts(".tuning-select option"), ["PvP Welt"])
        accent = s.execute("return getComputedStyle(document.querySelector('.tuning-page'))"
                           ".getPropertyValue('--accent').trim()")
        self.assertEqual(accent, "#ec4899")

        # PvP boost on and off.
        s.click_button("⚡ Boost AN")
        self.wait_texts(".tuning-section .alert.ok", "the PvP message",
                        lambda t: t == ["1 Mod(s) deaktiviert: VoiceChat-Fabric-2.5.jar"])
        self.wait_texts(".pvp-boost-row .pill.on", "the pill", lambda t: t[0] == "AKTIV (max FPS)")
        self.assertTrue(os.path.exists(self.inst_path(iid, "mods", "VoiceChat-Fabric-2.5.jar.disabled")))
        self.assertTrue(os.path.exists(self.inst_path(iid, "mods", "sodium.jar")))
        with open(self.s.data_file("instances.json")) as f:
            self.assertTrue(json.load(f)["instances"][0]["pvp_boost_enabled"])
        s.click_button("Boost AUS")
        self.wait_texts(".tuning-section .alert.ok", "the PvP message",
                        lambda t: t == ["1 Mod(s) wieder aktiviert: VoiceChat-Fabric-2.5.jar"])
        self.assertTrue(os.path.exists(self.inst_path(iid, "mods", "VoiceChat-Fabric-2.5.jar")))

        # Fast start, then the collector: the whole-record save keeps the flag set before it.
        s.click_button("⚡ Schnellstart AN")
        s.click(".gc-option:nth-child(2)")
        harness.wait_for(lambda: self.settings().get("gc") == "zgc", "the collector saved")
        harness.wait_for(lambda: self.settings().get("fast_start") is True, "fast start saved")
        self.wait_texts(".gc-option.active .gc-option-label", "the active option",
                        lambda t: t == ["ZGC"])

        # Packs: listed case-free, switched one by one.
        self.wait_texts(".pack-row .pack-name", "the packs", lambda t: t == ["a.zip", "B.zip"])
        self.assertEqual(self.texts(".pack-row .pack-size"), ["1 B", "2 KB"])
        s.click(".pack-row.active input")
        harness.wait_for(lambda: os.path.exists(self.inst_path(iid, "resourcepacks", "B.zip.disabled")),
                         "B.zip switched off")
        self.wait_texts(".pack-row.inactive", "both off", lambda t: len(t) == 2)
        s.screenshot("tuning-panel")

        # The ultra boost (no page offers it), then the page's reset.
        status, boost = s.invoke("tuning_ultra_boost", {"instanceId": iid})
        self.assertEqual(status, "ok", boost)
        self.assertIn("renderDistance:6\n", self.read(self.inst_path(iid, "options.txt")))
        self.assertEqual(len(self.read(self.inst_path(iid, "config", "sodium-options.json"))), 584)
        s.click_button("🔄 ALLES ZURÜCKSETZEN")
        self.assertTrue(self.accept_question().startswith("Performance-Reset?\n\nSetzt ALLES"))
        self.wait_texts(".tuning-section .alert.ok", "the reset message", lambda t: any(
            m == "Alles zurückgesetzt: ✓ Sodium, ✓ options.txt, ✓ kein GPU-Hint, ✓ Mods, ✓ Aikar. "
                 "Starte Minecraft neu!" for m in t))
        options = self.read(self.inst_path(iid, "options.txt"))
        self.assertTrue(options.startswith("lang:de_de\nrenderDistance:12\n"), options)
        self.assertFalse(os.path.exists(self.inst_path(iid, "config", "sodium-options.json")))

        # Locking again shows the code form; the panel comes back only with the code.
        s.click_button("Sperren")
        self.wait_texts(".tuning-lock h2", "the code form", lambda t: t == ["Tuning — gesperrt"])
        self.assertIsNone(s.execute("return sessionStorage.getItem('zarvi.tuning.unlocked')"))
        s.screenshot("tuning-locked")

    def test_fps_boost_from_the_library(self):
        s = self.s
        iid = self.create("Boost Welt", "fabric")
        s.click_button("Modpacks")
        self.wait_texts(".detail-head h2", "the instance", lambda t: t == ["Boost Welt"])
        s.click_button("⚡ FPS Boost")
        self.wait_texts(".modal h2", "the dialog", lambda t: t == ["⚡ FPS Boost"])
        self.wait_texts(".modal .fps-result-title", "the result", lambda t: len(t) == 2, timeout=90)
        self.assertEqual(self.texts(".modal .fps-result-title"),
                         ["✅ Installiert (6)", "⚠️ Übersprungen (2)"])
        self.assertEqual(self.texts(".modal .fps-list:not(.muted) li"),
                         ["Sodium Stand-in", "Lithium Stand-in", "Ferrite-core Stand-in",
                          "Entityculling Stand-in", "Dynamic-fps Stand-in", "Immediatelyfast Stand-in"])
        self.assertEqual(self.texts(".modal .fps-list.muted li"),
                         ["krypton — kein primary file",
                          "loadmyresources — keine Version für 1.20.1 + fabric"])
        s.screenshot("fps-boost-done")
        # The instance's run state did not follow the boost's progress events.
        self.assertEqual(self.texts(".detail-head .actions .btn"), ["▶ Spielen"])
        mods = sorted(os.listdir(self.inst_path(iid, "mods")))
        self.assertEqual(mods, sorted(["sodium-stand-in-1.0.jar", "lithium-stand-in-1.0.jar",
                                       "ferrite-core-stand-in-1.0.jar",
                                       "entityculling-stand-in-1.0.jar",
                                       "dynamic-fps-stand-in-1.0.jar",
                                       "immediatelyfast-stand-in-1.0.jar"]))
        meta = json.loads(self.read(self.inst_path(iid, "zarvi-meta.json")))
        self.assertEqual(meta["mods"]["sodium-stand-in-1.0.jar"]["project_id"], "fps-sodium")
        self.assertEqual(meta["mods"]["sodium-stand-in-1.0.jar"]["project_title"], "Sodium Stand-in")
        s.click_button("Schließen")
        harness.wait_for(lambda: not self.texts(".modal"), "the dialog to close")
        harness.wait_for(lambda: s.execute(
            "return [...document.querySelectorAll('.fps-btn')].every((b) => !b.disabled)"),
            "the button enabled again")


if __name__ == "__main__":
    unittest.main()
