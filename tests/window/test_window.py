#!/usr/bin/env python3
"""The real launcher in a real window: the page, the bridge, events, links and the picture.

Each test starts its own X server, WebKitWebDriver and launcher, and the loopback services that
stand in for everything outside (see harness.py). Run one test with: test_window.py
WindowTests.test_name (ZARVI_LAUNCHER names the executable).
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LAUNCHER, OUTPUT = harness.LAUNCHER, harness.OUTPUT


class WindowTests(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.s = harness.Session(LAUNCHER, OUTPUT, self._testMethodName, self.svc.env)
        self.s.__enter__()
        self.addCleanup(self.s.close)

    def test_create_instance_is_stored_and_shown(self):
        status, inst = self.s.invoke("create_instance", {"name": "Survival", "versionId": "1.20.1"})
        self.assertEqual(status, "ok", inst)
        self.assertEqual((inst["name"], inst["version_id"], inst["loader"]),
                         ("Survival", "1.20.1", "vanilla"))
        with open(self.s.data_file("instances.json")) as f:
            stored = json.load(f)
        records = stored["instances"] if isinstance(stored, dict) else stored
        self.assertEqual([(r["id"], r["name"]) for r in records], [(inst["id"], "Survival")])
        # The library page shows what list_instances returns.
        self.s.navigate(harness.PAGE)
        harness.wait_for(lambda: "Modpacks" in self.s.text(), "the sidebar")
        self.s.click_button("Modpacks")
        harness.wait_for(lambda: "Survival" in self.s.text(), "the instance on the page")
        self.assertIn("1.20.1", self.s.text())
        self.assertIn("Zarvi Launcher", self.s.text())

    def test_rejections_carry_their_exact_text(self):
        cases = [
            ("no_such_command", {}, "Command no_such_command not found"),
            ("update_instance_ram", {"id": "x", "minRamMb": -1, "maxRamMb": 2048},
             "invalid args `minRamMb` for command `update_instance_ram`: "
             "invalid value: integer `-1`, expected u32"),
            ("update_instance_ram", {"id": "x", "minRamMb": 1024},
             "invalid args `maxRamMb` for command `update_instance_ram`: "
             "command update_instance_ram missing required key maxRamMb"),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"},
             "Not allowed to open url file:///etc/passwd"),
        ]
        for name, args, text in cases:
            with self.subTest(name=name, args=args):
                self.assertEqual(self.s.invoke(name, args), ("error", text))

    def test_answers_keep_the_order_of_their_keys(self):
        keys = self.s.execute_async(
            "const done = arguments[0];"
            "(async () => {"
            "  const inst = await window.zarvi.invoke('create_instance',"
            "                                         {name: 'Order', versionId: '1.20.1'});"
            "  const settings = await window.zarvi.invoke('get_settings', {});"
            "  return [Object.keys(inst), Object.keys(settings)];"
            "})().then(done, (e) => done(String(e)));")
        self.assertEqual(keys[0][:8], ["id", "name", "version_id", "loader", "min_ram_mb",
                                       "max_ram_mb", "created_at", "last_played"])
        self.assertEqual(keys[1], ["default_min_ram_mb", "default_max_ram_mb", "java_path", "gc",
                                   "aikar_flags", "fast_start"])

    def test_lone_surrogates_get_the_usual_answers(self):
        self.assertEqual(self.s.invoke("list_instances\ud800", {}),
                         ("error", "Command list_instances\ufffd not found"))
        self.assertEqual(self.s.invoke("update_instance_ram",
                                       {"id": "\udc00", "minRamMb": 1024, "maxRamMb": 2048}),
                         ("error", "instance not found: \ufffd"))

    def test_a_flood_of_game_output_leaves_room_for_commands(self):
        lines = 200000
        at_answer = self.s.execute_async(
            "const [lines, done] = arguments;"
            "(async () => {"
            "  window.__flood = 0;"
            "  await window.zarvi.listen('game:log', () => { window.__flood += 1; });"
            "  await window.zarvi.invoke('test:emit', {event: 'game:log', count: lines,"
            "    payload: {instance_id: 'flood', stream: 'stdout', line: 'a line of output'}});"
            "  while (window.__flood === 0) await new Promise((r) => setTimeout(r, 1));"
            "  await window.zarvi.invoke('list_instances', {});"
            "  return window.__flood;"
            "})().then(done, (e) => done(String(e)));", lines)
        # The answer came early in the flood, not behind the lines emitted before it.
        self.assertIsInstance(at_answer, int, at_answer)
        self.assertLess(at_answer, lines // 2)
        # And every line still arrives, each as an event of its own.
        harness.wait_for(lambda: self.s.execute("return window.__flood") == lines,
                         "every line of the flood", timeout=120)

    def test_message_without_the_page_token_is_refused(self):
        result = self.s.execute_async(
            "const done = arguments[0];"
            "window.webkit.messageHandlers.zarvi.postMessage(JSON.stringify("
            "  {kind: 'invoke', name: 'list_instances', args: '{}'}))"
            "  .then((v) => done(v), (e) => done(String(e)));")
        self.assertEqual(result, {"ok": False, "error": "bridge message refused"})

    def test_events_reach_every_listener_until_it_unlistens(self):
        self.s.execute_async(
            "const done = arguments[0];"
            "window.got = {a: [], b: [], other: []};"
            "Promise.all(["
            "  window.zarvi.listen('test:ping', (e) => window.got.a.push(e)),"
            "  window.zarvi.listen('test:ping', (e) => window.got.b.push(e)),"
            "  window.zarvi.listen('test:other', (e) => window.got.other.push(e)),"
            "]).then(([a]) => { window.unlistenA = a; done(true); });")
        payload = {"instance_id": "i1", "stage": "libraries", "current": 3, "total": 7}
        self.assertEqual(self.s.invoke("test:emit", {"event": "test:ping", "payload": payload}),
                         ("ok", None))
        got = harness.wait_for(
            lambda: (g := self.s.execute("return window.got")) and len(g["b"]) == 1 and g,
            "the first event")
        self.assertEqual([e["payload"] for e in got["a"]], [payload])
        self.assertEqual([e["event"] for e in got["a"] + got["b"]], ["test:ping"] * 2)
        self.assertNotEqual(got["a"][0]["id"], got["b"][0]["id"])
        self.assertEqual(got["other"], [])

        self.s.execute_async("const done = arguments[0]; window.unlistenA().then(() => done(1));")
        self.s.invoke("test:emit", {"event": "test:ping", "payload": "second"})
        got = harness.wait_for(
            lambda: (g := self.s.execute("return window.got")) and len(g["b"]) == 2 and g,
            "the second event")
        self.assertEqual(len(got["a"]), 1)
        self.assertEqual(got["b"][1]["payload"], "second")

    def test_reloaded_page_starts_without_the_old_subscriptions(self):
        listen = ("const done = arguments[0]; window.got = [];"
                  "window.zarvi.listen('test:ping', (e) => window.got.push(e)).then(() => done(1));")
        self.s.execute_async(listen)
        self.s.execute_async(listen)  # the old page holds two subscriptions
        self.s.navigate(harness.PAGE)
        self.s.execute_async(listen)  # the new page one, with the number the old one had first
        self.s.invoke("test:emit", {"event": "test:ping", "payload": 1})
        got = harness.wait_for(lambda: self.s.execute("return window.got"), "the event")
        self.s.invoke("test:emit", {"event": "test:ping", "payload": 2})
        got = harness.wait_for(
            lambda: (g := self.s.execute("return window.got")) and g[-1]["payload"] == 2 and g,
            "the second event")
        self.assertEqual([e["payload"] for e in got], [1, 2])

    def test_outside_links_never_navigate_the_window(self):
        s = self.s
        s.execute(
            "for (const [id, href, target] of arguments[0]) {"
            "  const a = document.createElement('a');"
            "  a.id = id; a.href = href; a.textContent = id; a.style.display = 'block';"
            "  if (target) a.target = target;"
            "  document.body.prepend(a);"
            "}",
            [["file", "file:///etc/hostname", ""],
             ["noname", "mailto:?subject=hallo", "_blank"],
             ["plain", "http://127.0.0.1:4/plain", ""],
             ["newtab", "https://127.0.0.1:4/tab", "_blank"]])
        s.execute("location.href = 'http://127.0.0.1:4/script';")
        for link in ["file", "noname", "plain", "newtab"]:
            s.click("#" + link)
            self.assertEqual(s.url(), harness.PAGE, link)
        harness.wait_for(lambda: len(s.opened()) >= 2, "the desktop opener")
        self.assertEqual(sorted(s.opened()),
                         ["http://127.0.0.1:4/plain", "https://127.0.0.1:4/tab"])
        self.assertEqual(s.execute("return location.href"), harness.PAGE)

    def test_alert_returns_at_once_and_confirm_waits_for_the_answer(self):
        self.assertEqual(self.s.execute("alert('Hallo'); return 42;"), 42)
        for answer, expected in [("dismiss", False), ("accept", True)]:
            with self.subTest(answer=answer):
                self.s.execute("window.answer = 'pending';"
                               "setTimeout(() => { window.answer = confirm('Wirklich?'); }, 0);")
                text = harness.wait_for(lambda: self.s.alert_text(), "the question")
                self.assertEqual(text, "Wirklich?")
                self.s._request("POST", self.s._s(f"/alert/{answer}"), {})
                self.assertEqual(self.s.execute("return window.answer"), expected)

    def test_window_size_and_picture(self):
        rect = self.s._request("GET", self.s._s("/window/rect"))
        self.assertEqual((rect["width"], rect["height"]), (1200, 760))
        self.s._request("POST", self.s._s("/window/rect"), {"width": 400, "height": 300})
        rect = self.s._request("GET", self.s._s("/window/rect"))
        self.assertEqual((rect["width"], rect["height"]), (960, 600))  # the minimum size

        path = self.s.screenshot()
        deviation = subprocess.run(
            ["/usr/bin/convert", path, "-colorspace", "Gray", "-format",
             "%[fx:standard_deviation]", "info:"],
            check=True, capture_output=True, text=True).stdout
        self.assertGreater(float(deviation), 0.01, f"{path} looks blank")


if __name__ == "__main__":
    unittest.main(verbosity=2)
