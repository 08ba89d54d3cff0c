#!/usr/bin/env python3
"""The idle window's CPU: the launcher doing nothing, against the floor program.

Each figure is the CPU time (user + system) that the program and every process below it used
over SECONDS, in cores (CPU seconds per second). The launcher is measured on Home and on the
Library with a running stand-in game (the game's own Java process is not counted), each with the
window focused and with the focus taken away, as a window manager does when the user turns to
another window; and on Home focused once more after the window has rested (30 s without pointer
or key input, its ambient motion standing still). The floor is the minimal WebKitGTK program of
bench/startup showing its static page, measured the same way in the same run. Everything runs
under Xvfb, so the page is painted in software.

usage: measure.py LAUNCHER FLOOR FOCUS SERVICES GAME_JAR [SECONDS] [probe]

With "probe", it measures the focused Home page once more for each endless animation of the page,
with that one animation switched off, to show which cost the most.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "window"))
import harness  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        return None


def cores(pids_of, seconds, between=None):
    """The CPU that the processes named by pids_of() used over `seconds`, in cores. `between`, when
    given, runs at the start and every 10 s of the interval (the input that keeps a window awake)."""
    before = {pid: cpu_ticks(pid) for pid in pids_of()}
    start = time.monotonic()
    end = start + seconds
    while (left := end - time.monotonic()) > 0:  # the measured interval itself
        if between:
            between()
        time.sleep(min(left, 10))
    elapsed = time.monotonic() - start
    used = 0
    for pid in pids_of():
        now = cpu_ticks(pid)
        if now is not None:
            used += now - (before.get(pid) or 0)
    return used / TICK / elapsed


def window_ids(display, name=None, size=None):
    """Mapped top-level windows on `display`, by title or by size."""
    out = subprocess.run(["xwininfo", "-root", "-children", "-display", display],
                         capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)[+-]',
                         line)
        if not match:
            continue
        if name is not None and match.group(2) != name:
            continue
        if size is not None and (int(match.group(3)), int(match.group(4))) != size:
            continue
        state = subprocess.run(["xwininfo", "-id", match.group(1), "-display", display],
                               capture_output=True, text=True).stdout
        if "IsViewable" in state:
            found.append(match.group(1))
    return found


class Focus:
    def __init__(self, program, display):
        self.program, self.display = program, display

    def give(self, window):
        subprocess.run([self.program, window], check=True, env=dict(os.environ,
                                                                     DISPLAY=self.display))

    def take(self):
        subprocess.run([self.program, "none"], check=True, env=dict(os.environ,
                                                                     DISPLAY=self.display))


def measure_floor(floor, focus_program, seconds):
    xvfb, display = harness.start_xvfb()
    env = dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([floor], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        window = harness.wait_for(lambda: window_ids(display, size=(1200, 760)),
                                  "the floor's window")[0]
        focus = Focus(focus_program, display)
        pids = lambda: harness.descendants(proc.pid)  # noqa: E731
        focus.give(window)
        cores(pids, 2)  # let the page settle
        focused = cores(pids, seconds)
        focus.take()
        unfocused = cores(pids, seconds)
        return focused, unfocused
    finally:
        os.killpg(proc.pid, 15)
        proc.wait()
        xvfb.terminate()
        xvfb.wait()


def launcher_pids(session):
    """The launcher and its web processes: everything below the driver but the driver itself and
    the game's Java."""
    driver = next(proc for proc, group in session.procs if group)
    return [pid for pid in harness.descendants(driver.pid)
            if pid != driver.pid and command_name(pid) != "java"]


# The endless animations of the page, for the probe: a selector and its pseudo-element.
ENDLESS = [("body", "::before", "nebula-drift"), (".hero-banner", "::before", "hero-glow-drift"),
           (".hero-banner", "::after", "hero-glow-drift"), (".server-dot", "", "server-pulse"),
           (".player-card", "", "card-breathe"), (".player-aura", "", "aura-pulse"),
           (".twinkle", "", "twinkle"), (".rank-shimmer", "", "shimmer-sweep"),
           (".player-skin", "", "skin-bob")]


def measure_launcher(launcher, services, game_jar, focus_program, seconds, probe):
    svc = harness.FixtureServices(services, game_jar)
    results, costs = {}, []
    try:
        with harness.Session(launcher, svc.dir, "bench-idle", dict(svc.env, ZARVI_LOG="warn")) as s:
            harness.wait_for(lambda: "Accounts" in s.text(), "the sidebar")
            assert s.invoke("auth_open_window") == ("ok", None)
            harness.wait_for(lambda: s.invoke("list_accounts")[1]["active_uuid"], "the account")
            status, inst = s.invoke("create_instance", {"name": "Idle", "versionId": "1.20.1"})
            assert status == "ok", inst
            game_dir = os.path.join(s.data_file("instances"), inst["id"])
            os.makedirs(game_dir, exist_ok=True)
            with open(os.path.join(game_dir, "mode"), "w") as f:
                f.write("sleep")
            window = harness.wait_for(lambda: window_ids(s.display, name="Zarvi Launcher"),
                                      "the launcher's window")[0]
            focus = Focus(focus_program, s.display)
            pids = lambda: launcher_pids(s)  # noqa: E731

            def focused():
                return s.execute("return document.hasFocus()")

            def resting():
                return s.execute("return document.documentElement.classList"
                                 ".contains('animations-resting')")

            moves = iter(range(1 << 30))

            def awake():
                """A pointer move over the page: input, so the window does not rest."""
                x = 600 + next(moves) % 2
                s._request("POST", s._s("/actions"), {"actions": [{
                    "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                    "actions": [{"type": "pointerMove", "duration": 0, "x": x, "y": 300,
                                 "origin": "viewport"}]}]})

            def both(label):
                focus.give(window)
                harness.wait_for(focused, "the window's focus")
                cores(pids, 2, awake)
                results[(label, "focused")] = cores(pids, seconds, awake)
                focus.take()
                harness.wait_for(lambda: not focused(), "the focus to leave the window")
                cores(pids, 1)
                results[(label, "unfocused")] = cores(pids, seconds)

            s.click_button("Home")
            harness.wait_for(lambda: "Willkommen zurück" in s.text(), "Home")
            both("Home")
            if probe:
                focus.give(window)
                harness.wait_for(focused, "the window's focus")
                for selector, pseudo, name in ENDLESS:
                    s.execute("const st = document.createElement('style'); st.id = 'probe';"
                              "st.textContent = arguments[0] + ' { animation: none !important }';"
                              "document.head.append(st);", selector + pseudo)
                    cores(pids, 1, awake)
                    costs.append((name, selector + pseudo, cores(pids, seconds, awake)))
                    s.execute("document.getElementById('probe').remove()")
                s.execute("const st = document.createElement('style'); st.id = 'probe';"
                          "st.textContent = '*, *::before, *::after { animation: none !important }';"
                          "document.head.append(st);")
                cores(pids, 1, awake)
                costs.append(("(all)", "every element", cores(pids, seconds, awake)))
                s.execute("document.getElementById('probe').remove()")
            focus.give(window)
            harness.wait_for(focused, "the window's focus")
            harness.wait_for(resting, "the window's rest", timeout=60, step=0.5)
            cores(pids, 2)
            results[("Home, rested", "focused")] = cores(pids, seconds)
            assert focused() and resting(), "the window left its rest while it was measured"

            s.click_button("Modpacks")
            harness.wait_for(lambda: "▶ Spielen" in s.text(), "the Play button")
            s.click_button("▶ Spielen")
            harness.wait_for(lambda: "⏹ Stoppen" in s.text(), "the running game", timeout=120)
            harness.wait_for(lambda: "game: sleeping" in s.text(), "the game's last line")
            both("Library, game running")
            s.click_button("⏹ Stoppen")
            harness.wait_for(lambda: "▶ Spielen" in s.text(), "the game's end")
    finally:
        svc.close()
    return results, costs


def main():
    launcher, floor, focus_program, services, game_jar = sys.argv[1:6]
    seconds = float(sys.argv[6]) if len(sys.argv) > 6 else 10
    probe = "probe" in sys.argv[7:]
    floor_focused, floor_unfocused = measure_floor(floor, focus_program, seconds)
    results, costs = measure_launcher(launcher, services, game_jar, focus_program, seconds, probe)
    print(f"CPU in cores over {seconds:g} s, Xvfb (software rendering)")
    print(f"{'':34} {'focused':>9} {'unfocused':>10}")
    print(f"{'floor (static page)':34} {floor_focused:9.3f} {floor_unfocused:10.3f}")
    for label in ("Home", "Home, rested", "Library, game running"):
        unfocused = results.get((label, "unfocused"))
        print(f"{'launcher, ' + label:34} {results[(label, 'focused')]:9.3f}"
              f" {'-' if unfocused is None else f'{unfocused:.3f}':>10}")
    tick = 1.0 / TICK / seconds  # at least one tick, so that an idle floor divides
    floor = {"focused": max(floor_focused, tick), "unfocused": max(floor_unfocused, tick)}
    for label in ("Home", "Home, rested", "Library, game running"):
        for state in ("focused", "unfocused"):
            if (label, state) in results:
                print(f"ratio launcher/floor, {label}, {state}: "
                      f"{results[(label, state)] / floor[state]:.1f}")
    if costs:
        home = results[("Home", "focused")]
        print(f"\nHome focused: {home:.3f} cores; with one endless animation switched off:")
        for name, where, value in costs:
            print(f"  {name:16} {where:22} {value:7.3f}  (saves {home - value:6.3f})")


if __name__ == "__main__":
    main()
