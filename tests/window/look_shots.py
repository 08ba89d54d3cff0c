#!/usr/bin/env python3
"""Screenshots of every built page in the real window, at the usual and at the minimum size.

The launcher starts with a prepared data directory (three instances, two of them played, one a
modpack with a newer version in the catalogue, one on a version the manifest does not list; two
accounts). Everything outside is the zarvi-fixture-services program on loopback (see harness.py),
with five ranked players of whom two are on the server. The pictures land in
ZARVI_TEST_OUTPUT/look/ for a person to look at; the test only checks that each page showed.
"""

import datetime
import json
import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ACTIVE = "0d7f3e5a2c9b4e61a8f04b2d6c1e9a37"
OTHER = "5b1c9d2e7f8a4b3c9d0e1f2a3b4c5d6e"
SIZES = [(1200, 760), (960, 600)]
IMAGES_LOADED = "[...document.images].every((i) => i.complete && i.naturalWidth > 0)"
# The community: both accounts and three more players, every rank; the accounts are on the server.
PLAYERS = [{"uuid": ACTIVE, "username": "Zarvi_Stern", "rank": "owner", "online": True},
           {"uuid": OTHER, "username": "NachtFalke", "rank": "mod", "online": True},
           {"uuid": "1c2d3e4f5a6b4c7d8e9f0a1b2c3d4e5f", "username": "Blockbauer", "rank": "vip"},
           {"uuid": "2d3e4f5a6b7c4d8e9f0a1b2c3d4e5f6a", "username": "Lava_Lotte", "rank": "vip"},
           {"uuid": "3e4f5a6b7c8d4e9f0a1b2c3d4e5f6a7b",
            "username": "Gast_mit_einem_sehr_langen_Namen", "rank": "guest"}]
GAME = "1.20.1"  # the catalogue's mods are for it
UNLISTED = "1.8.9"  # a version the manifest does not list: its launch fails


def instance(iid, name, version, loader, max_ram, last_played=None, modpack=None):
    return {"id": iid, "name": name, "version_id": version, "loader": loader,
            "min_ram_mb": 1024, "max_ram_mb": max_ram, "created_at": "2026-11-02T18:00:00Z",
            "last_played": last_played, "modpack": modpack, "pvp_boost_enabled": False}


def ago(**delta):
    when = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(**delta)
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")


def data_files(pack_id):
    """instances.json and accounts.json; the modpack is the catalogue's `pack_id` at a version
    older than its newest."""
    instances = [
        instance("survival-1", "Survival Welt", GAME, "fabric", 4608, ago(minutes=42)),
        instance("nebula-pack", "Nebula Tech Modpack mit sehr langem Namen", GAME, "neoforge",
                 8192, ago(days=2, hours=3),
                 {"project_id": pack_id, "version_id": "v-old", "version_number": "2.0.3",
                  "name": "Nebula Tech", "icon_url": None}),
        instance("vanilla-1", "Vanilla", UNLISTED, "vanilla", 2048),
    ]
    account = {"mc_access_token": "", "mc_expires_at": ago(hours=-12),
               "ms_refresh_token": ""}
    accounts = {"accounts": [dict(account, uuid=ACTIVE, username="Zarvi_Stern"),
                             dict(account, uuid=OTHER, username="NachtFalke")],
                "active_uuid": ACTIVE}
    return {"instances.json": {"instances": instances}, "accounts.json": accounts}


class LookShots(unittest.TestCase):
    def setUp(self):
        self.svc = harness.services_for(self)
        self.assertNotIn(UNLISTED, self.svc.info["versions"])
        self.svc.players(PLAYERS)
        data_home = harness.temp_dir_for(self, "zarvi-look-")
        os.makedirs(os.path.join(data_home, "ZarviLauncher"))
        pack = self.svc.info["modrinth"]["projects"]["zarvi-stand-in-pack"]
        for name, doc in data_files(pack).items():
            path = os.path.join(data_home, "ZarviLauncher", name)
            with open(path, "w") as f:
                json.dump(doc, f)
            os.chmod(path, 0o600)
        self.s = harness.session_for(self, "look", self.svc.env, data_home)

    def catalogue_mods(self):
        """The titles of the catalogue's Fabric mods for GAME, in the order of its search."""
        facets = json.dumps([["project_type:mod"], ["categories:fabric"], [f"versions:{GAME}"]])
        hits = self.svc.get("/modrinth/v2/search?limit=30&facets=" + urllib.parse.quote(facets))
        return [h["title"] for h in hits["hits"]]

    def size(self, width, height):
        self.s._request("POST", self.s._s("/window/rect"), {"width": width, "height": height})
        harness.wait_for(lambda: self.s.execute("return innerWidth") == width, "the new width")

    def settle(self, what, script):
        """Waits for `script` to hold, for the entry animations to end and for a still picture.

        A window without a GPU draws only a few frames a second while the endless animations
        (glows, twinkles, the player card) run, and a picture taken then can catch layers half
        updated. So they are held where they are until the picture is taken (see shot()).
        """
        harness.wait_for(lambda: self.s.execute(script), what)
        self.s.execute_async(
            "const done = arguments[0];"
            "const endless = (a) => a.effect && a.effect.getTiming().iterations === Infinity;"
            "document.getAnimations().filter(endless).forEach((a) => a.pause());"
            "Promise.all(document.getAnimations().filter((a) => !endless(a)).map((a) => a.finished))"
            ".then(() => new Promise((quiet) => {"
            # Smooth scrolling (the log follows its end) comes to rest, then frames get painted.
            "  let last = '', same = 0;"
            "  const frame = () => {"
            "    const now = [...document.querySelectorAll('.content, .log-pane, .sidebar nav')]"
            "      .map((e) => e.scrollTop).join();"
            "    same = now === last ? same + 1 : 0; last = now;"
            "    if (same >= 5) quiet(); else requestAnimationFrame(frame);"
            "  };"
            "  requestAnimationFrame(frame);"
            "}))"
            ".then(() => done(1), () => done(1));")

    def shot(self, name, width):
        self.s.screenshot(f"{name}-{width}")
        self.s.execute("document.getAnimations().forEach((a) => a.playState === 'paused' && a.play())")

    def sidebar_end(self, name, width):
        """The sidebar's end: its last entry, the website link, the server box and the account
        tag. Whatever part of the sidebar scrolls (the navigation list, in a window too low for
        it) is scrolled to its end first, and the end must then lie whole in the window."""
        ends = ("[...document.querySelectorAll('.sidebar, .sidebar *')].filter((e) =>"
                "  /auto|scroll/.test(getComputedStyle(e).overflowY))")
        self.s.execute(ends + ".forEach((e) => e.scrollTo({top: e.scrollHeight,"
                       " behavior: 'instant'}));")
        self.settle("the sidebar's end", "return " + ends + ".every((e) =>"
                    "  e.scrollTop + e.clientHeight >= e.scrollHeight - 1);")
        whole = self.s.execute(
            "return ['.sidebar nav .nav-btn:last-child', '.server-site-link', '.server-box',"
            "        '.account-tag'].map((sel) => {"
            "  const r = document.querySelector(sel).getBoundingClientRect();"
            "  return r.top >= 0 && r.bottom <= innerHeight && r.height > 0;"
            "});")
        self.assertEqual(whole, [True] * 4, f"the sidebar's end at {width}")
        self.shot(name, width)
        self.s.execute(ends + ".forEach((e) => e.scrollTo({top: 0, behavior: 'instant'}));")

    def emit(self, event, payload):
        self.assertEqual(self.s.invoke("test:emit", {"event": event, "payload": payload}),
                         ("ok", None))

    def run_states(self, width):
        """The library's run states: running with its log, installing, a failed launch."""
        s = self.s
        lines = [("stdout", f"[20:41:07] [main/INFO]: Loading Minecraft {GAME} with Fabric Loader"),
                 ("stdout", "[20:41:09] [Render thread/INFO]: Setting user: Zarvi_Stern"),
                 ("stderr", "[20:41:10] [Render thread/WARN]: Missing sound for event: x"),
                 ("stdout", "[20:41:12] [Render thread/INFO]: Created: 1024x512x4 atlas")]
        for stream, line in lines:
            self.emit("game:log", {"instance_id": "survival-1", "stream": stream, "line": line})
        self.emit("install:progress", {"instance_id": "nebula-pack", "stage": "libraries",
                                       "current": 12, "total": 40})
        self.settle("running", "return document.querySelectorAll('.log-line').length === 4"
                    " && !!document.querySelector('.dot.installing')")
        self.shot("library-running", width)
        s.click(".instance-row:nth-of-type(2)")
        self.settle("installing", "return !!document.querySelector('.progress-fill')")
        self.shot("library-installing", width)
        s.click(".instance-row:nth-of-type(3)")
        self.settle("idle", "return !!document.querySelector('.btn.primary.big')")
        s.click_button("▶ Spielen")
        self.settle("error", "return !!document.querySelector('.instance-detail .error-box')")
        self.shot("library-error", width)
        s.click(".instance-row:nth-of-type(1)")

    def test_every_page_at_both_sizes(self):
        s = self.s
        mods = self.catalogue_mods()
        self.assertTrue(mods, "the catalogue's mods")
        for width, height in SIZES:
            self.size(width, height)
            s.click_button("Home")
            self.settle("home", "return document.querySelectorAll('.recent-card').length === 2"
                        " && !!document.querySelector('.news-row')"
                        " && !!document.querySelector('.player-rank')"
                        " && " + IMAGES_LOADED)
            self.shot("home", width)
            self.sidebar_end("sidebar-end", width)

            s.click_button("Modpacks")
            self.settle("library", "return !!document.querySelector('.instance-row.active')")
            self.shot("library", width)
            s.click_button("+ Neues Modpack")
            self.settle("dialog", "return document.querySelectorAll('.version-row').length > 3"
                        " && document.activeElement === document.querySelector('.modal input')")
            if width == SIZES[0][0]:
                self.shot("library-new-focus", width)
            s.click(".modal .loader-tab:nth-child(3)")
            self.settle("warning", "return !!document.querySelector('.loader-warn')")
            self.shot("library-new", width)
            s.click(".modal-actions .btn.ghost")
            if width == SIZES[0][0]:
                self.run_states(width)

            s.click_button("Accounts")
            self.settle("accounts", "return document.querySelectorAll('.account-card').length === 2"
                        " && " + IMAGES_LOADED)
            self.shot("accounts", width)

            s.click_button("Einstellungen")
            self.settle("settings", "return !!document.querySelector('.about-grid')")
            self.shot("settings", width)

            s.click_button("Server")
            online = sum(1 for p in PLAYERS if p.get("online"))
            self.settle("server", "return document.querySelectorAll('.online-chip').length === "
                        f"{online} && " + IMAGES_LOADED)
            self.shot("server", width)

            s.click_button("Team")
            self.settle("team", "return document.querySelectorAll('.player-chip').length === "
                        f"{len(PLAYERS)} && " + IMAGES_LOADED)
            self.shot("team", width)

            s.click_button("Skin")
            self.settle("skin", "return !!document.querySelector('.variant-pill')"
                        " && " + IMAGES_LOADED)
            self.shot("skin", width)

            s.click_button("Entdecken")
            self.settle("discover", f"const want = {json.dumps(mods)};"
                        "const got = [...document.querySelectorAll('.mod-card .mod-card-title')]"
                        "  .map((e) => e.innerText.trim());"
                        "return got.length === want.length && got.every((t, i) => t === want[i])"
                        " && document.querySelectorAll('.chip').length > 0 && " + IMAGES_LOADED)
            self.shot("discover", width)

        # The empty states: no account, no instance.
        for acc in (ACTIVE, OTHER):
            self.assertEqual(s.invoke("remove_account", {"uuid": acc})[0], "ok")
        for iid in ("survival-1", "nebula-pack", "vanilla-1"):
            self.assertEqual(s.invoke("delete_instance", {"id": iid})[0], "ok")
        width, height = SIZES[0]
        self.size(width, height)
        s.navigate(harness.PAGE)
        self.settle("empty home", "return !!document.querySelector('.home-page .empty')")
        self.shot("home-empty", width)
        self.sidebar_end("sidebar-end-signed-out", width)
        s.click_button("Modpacks")
        self.settle("empty library", "return !!document.querySelector('.instance-list .empty')")
        self.shot("library-empty", width)
        s.click_button("Accounts")
        self.settle("empty accounts", "return !!document.querySelector('.account-list .empty')")
        self.shot("accounts-empty", width)


if __name__ == "__main__":
    unittest.main(verbosity=2)
