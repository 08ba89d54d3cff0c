#!/usr/bin/env python3
"""Start-up of the launcher against the floor (a minimal WebKitGTK program with a static page).

For each program, in alternating runs on one Xvfb: the time from exec to the page's ready
handshake, and the resident memory (RSS, and PSS which counts shared pages once) of the program
plus every process below it (the WebKit network and web processes) at that moment, and its RSS
again SETTLE seconds later, once the first view has been drawn. Prints the medians and the
launcher/floor ratios.

usage: measure.py LAUNCHER FLOOR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE = 2.0

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "window"))
import harness  # noqa: E402


def memory_kib(pids):
    rss = pss = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    if key == "Rss":
                        rss += int(rest.split()[0])
                    elif key == "Pss":
                        pss += int(rest.split()[0])
        except OSError:
            pass
    return rss, pss


def one_run(program, display):
    tmp = tempfile.mkdtemp(prefix="zarvi-bench-")
    ready = os.path.join(tmp, "ready")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=os.path.join(tmp, "data"),
               NO_AT_BRIDGE="1", ZARVI_READY_FILE=ready, ZARVI_LOG="warn")
    env.pop("WAYLAND_DISPLAY", None)
    start = time.monotonic_ns()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        harness.wait_for(lambda: os.path.exists(ready) and open(ready).read().strip(),
                         f"{program} to be ready", timeout=60, step=0.005)
        ready_ns = int(open(ready).read())
        rss, pss = memory_kib(harness.descendants(proc.pid))
        time.sleep(SETTLE)  # the page draws its first view
        settled, _ = memory_kib(harness.descendants(proc.pid))
        return (ready_ns - start) / 1e6, rss / 1024, pss / 1024, settled / 1024
    finally:
        os.killpg(proc.pid, 15)
        proc.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    launcher, floor = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    xvfb, display = harness.start_xvfb()
    try:
        results = {"launcher": [], "floor": []}
        one_run(floor, display)  # warm the caches once for both
        one_run(launcher, display)
        for _ in range(runs):
            results["floor"].append(one_run(floor, display))
            results["launcher"].append(one_run(launcher, display))
    finally:
        xvfb.terminate()
        xvfb.wait()
    med = {k: [statistics.median(col) for col in zip(*v)] for k, v in results.items()}
    print(f"runs: {runs} each, alternating, one Xvfb")
    print(f"{'':10} {'ready ms':>10} {'RSS MiB':>10} {'PSS MiB':>10} {f'RSS +{SETTLE:g} s':>10}")
    for k in ("launcher", "floor"):
        print(f"{k:10} {med[k][0]:10.0f} {med[k][1]:10.1f} {med[k][2]:10.1f} {med[k][3]:10.1f}")
    print(f"ratio time-to-ready launcher/floor: {med['launcher'][0] / med['floor'][0]:.2f}")
    print(f"ratio resident memory (RSS) launcher/floor: {med['launcher'][1] / med['floor'][1]:.2f}"
          f"  (PSS: {med['launcher'][2] / med['floor'][2]:.2f})")
    print(f"ratio resident memory {SETTLE:g} s after ready (RSS) launcher/floor: "
          f"{med['launcher'][3] / med['floor'][3]:.2f}")


if __name__ == "__main__":
    main()
