"""Drives the real launcher in a real WebKitGTK window, headless.

A Session starts its own X server (Xvfb, on a display it picks itself), WebKitWebDriver on a free
loopback port, and the launcher executable with --automation against a fresh XDG_DATA_HOME. The
launcher's "xdg-open" is replaced by a recorder, so addresses handed to the desktop are logged
instead of opened. Python standard library only.
"""

import base64
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

DEADLINE = 30.0
PAGE = "zarvi://localhost/index.html"

# The programs under test and where their output goes, as CTest hands them over.
LAUNCHER = os.environ.get("ZARVI_LAUNCHER", "build/zarvi-launcher")
SERVICES = os.environ.get("ZARVI_FIXTURE_SERVICES", "build/tests/zarvi-fixture-services")
GAME_JAR = os.environ.get("ZARVI_TEST_GAME", "build/tests/game/zarvi-test-game.jar")
OUTPUT = os.environ.get("ZARVI_TEST_OUTPUT", "build/test-output")
BIN_DIR = os.environ.get("ZARVI_TEST_BIN_DIR", "build")


def wait_for(cond, what, timeout=DEADLINE, step=0.05):
    """Polls cond() until it returns a truthy value, which is returned; fails after timeout."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        last = cond()
        if last:
            return last
        time.sleep(step)
    raise AssertionError(f"timed out waiting for {what} (last: {last!r})")


def descendants(root):
    """The process `root` and every process below it, by the parent ids in /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_xvfb():
    """Starts Xvfb on a free display number; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


class WebDriverError(Exception):
    pass


class Session:
    def __init__(self, launcher, output_dir, name, extra_env=None, data_home=None):
        """`data_home`: an XDG_DATA_HOME that the caller owns and keeps (a restart uses the same
        one); by default a fresh one that goes with the session."""
        self.launcher = os.path.abspath(launcher)
        self.output_dir = output_dir
        self.name = name
        self.extra_env = extra_env or {}
        self.tmp = tempfile.mkdtemp(prefix="zarvi-window-")
        self.data_home = data_home or os.path.join(self.tmp, "data")
        self.open_log = os.path.join(self.tmp, "opened.txt")
        self.procs = []
        self.session_id = None

    # --- life cycle -------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        os.makedirs(self.data_home, exist_ok=True)
        bin_dir = os.path.join(self.tmp, "bin")
        os.makedirs(bin_dir)
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$*" >> "$ZARVI_TEST_OPEN_LOG"\n')
        os.chmod(opener, 0o755)

        xvfb, display = start_xvfb()
        self.display = display
        self.procs.append((xvfb, False))
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update({
            "DISPLAY": display,
            "XDG_DATA_HOME": self.data_home,
            "NO_AT_BRIDGE": "1",
            "ZARVI_TEST_HOOKS": "1",
            "ZARVI_TEST_OPEN_LOG": self.open_log,
            "PATH": bin_dir + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
        })
        env.update(self.extra_env)
        self.port = free_port()
        self.log = open(os.path.join(self.tmp, "driver.log"), "wb")
        driver = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
        driver_proc = subprocess.Popen([driver, f"--port={self.port}"], env=env,
                                       stdout=self.log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        self.procs.append((driver_proc, True))
        self.base = f"http://127.0.0.1:{self.port}"
        wait_for(self._driver_ready, "WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": self.launcher, "args": ["--automation"]}}}}
        value = self._request("POST", "/session", caps)
        self.session_id = value["sessionId"]
        self.navigate(PAGE)

    def _driver_ready(self):
        try:
            return self._request("GET", "/status").get("ready")
        except (OSError, WebDriverError):
            return False

    def close(self):
        if self.session_id:
            try:
                self._request("DELETE", f"/session/{self.session_id}")
            except (OSError, WebDriverError):
                pass
            self.session_id = None
        # The driver runs in its own process group with the launcher and its web processes.
        for proc, group in reversed(self.procs):
            if proc.poll() is None:
                try:
                    if group:
                        os.killpg(proc.pid, signal.SIGTERM)
                    else:
                        proc.terminate()
                except ProcessLookupError:
                    pass
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            if group:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.procs = []
        if getattr(self, "log", None):
            self.log.close()
            self.log = None  # closing twice keeps the copy made the first time
            # The driver's and the launcher's output, kept next to the screenshots.
            os.makedirs(self.output_dir, exist_ok=True)
            shutil.copyfile(os.path.join(self.tmp, "driver.log"),
                            os.path.join(self.output_dir, f"{self.name}.log"))
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- WebDriver --------------------------------------------------------------------------

    def _request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                payload = json.loads(resp.read() or b"{}")
        except urllib.error.HTTPError as err:
            payload = json.loads(err.read() or b"{}")
            raise WebDriverError(payload.get("value", payload)) from None
        return payload.get("value")

    def _s(self, path):
        return f"/session/{self.session_id}{path}"

    def navigate(self, url):
        self._request("POST", self._s("/url"), {"url": url})
        wait_for(lambda: self.execute("return document.readyState") == "complete"
                 and self.execute("return !!window.zarvi"), "the page")

    def url(self):
        return self._request("GET", self._s("/url"))

    def execute(self, script, *args):
        return self._request("POST", self._s("/execute/sync"), {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._request("POST", self._s("/execute/async"),
                             {"script": script, "args": list(args)})

    def invoke(self, name, args=None):
        """Calls window.zarvi.invoke; returns ("ok", value) or ("error", rejection)."""
        result = self.execute_async(
            "const [name, args, done] = arguments;"
            "window.zarvi.invoke(name, args).then("
            "  (value) => done({ok: true, value}),"
            "  (error) => done({ok: false, error, type: typeof error}));",
            name, args)
        if result["ok"]:
            return "ok", result.get("value")
        assert result["type"] == "string", f"rejection is a {result['type']}, not a string"
        return "error", result["error"]

    def text(self):
        return self.execute("return document.body.innerText")

    def texts(self, css, prop="innerText"):
        """The trimmed text of every element that `css` selects, in document order.

        `prop` "textContent" also reads elements that are not rendered."""
        return self.execute(
            "return [...document.querySelectorAll(arguments[0])].map((e) => e[arguments[1]].trim())",
            css, prop)

    def wait_texts(self, css, what, cond=bool, timeout=DEADLINE, prop="innerText"):
        """Waits until texts(css) is not empty and cond() holds for it; returns it."""
        return wait_for(lambda: (t := self.texts(css, prop)) and cond(t) and t, what, timeout)

    def find(self, css):
        value = self._request("POST", self._s("/element"), {"using": "css selector", "value": css})
        return next(iter(value.values()))

    def click(self, css):
        self.settle()  # an element that still moves may not be under the pointer any more
        self._request("POST", self._s(f"/element/{self.find(css)}/click"), {})

    def click_button(self, label):
        """Clicks the first button whose text is `label`, as a person would."""
        xpath = f"//button[normalize-space(.)='{label}' or .//*[normalize-space(.)='{label}']]"
        self.settle()
        value = self._request("POST", self._s("/element"), {"using": "xpath", "value": xpath})
        self._request("POST", self._s(f"/element/{next(iter(value.values()))}/click"), {})

    def type(self, css, text):
        self._request("POST", self._s(f"/element/{self.find(css)}/value"), {"text": text})

    def alert_text(self):
        """The text of the page's open alert or question, or None."""
        try:
            return self._request("GET", self._s("/alert/text"))
        except WebDriverError:
            return None

    def settle(self):
        """Returns once the page's finite animations have ended and it has painted the result."""
        self.execute_async(
            "const done = arguments[0];"
            "const finite = document.getAnimations()"
            "  .filter((a) => a.effect && a.effect.getComputedTiming().endTime !== Infinity);"
            "Promise.all(finite.map((a) => a.finished.catch(() => null))).then(() =>"
            "  requestAnimationFrame(() => requestAnimationFrame(() => done(1))));")

    def screenshot(self, name=None):
        """Saves a PNG of the page under the output directory; returns its path."""
        self.settle()
        png = base64.b64decode(self._request("GET", self._s("/screenshot")))
        os.makedirs(self.output_dir, exist_ok=True)
        path = os.path.join(self.output_dir, f"{name or self.name}.png")
        with open(path, "wb") as f:
            f.write(png)
        return path

    # --- what the launcher did --------------------------------------------------------------

    def x_windows(self, title):
        """The sizes (width, height) of the mapped top-level windows on this display that carry
        `title`."""
        out = subprocess.run(["xwininfo", "-root", "-children", "-display", self.display],
                             capture_output=True, text=True, check=True).stdout
        sizes = []
        for line in out.splitlines():
            match = re.match(r'\s*0x[0-9a-f]+ "(.*)": \(.*\)\s+(\d+)x(\d+)[+-]', line)
            if match and match.group(1) == title:
                wid = line.split()[0]
                state = subprocess.run(["xwininfo", "-id", wid, "-display", self.display],
                                       capture_output=True, text=True).stdout
                if "IsViewable" in state:
                    sizes.append((int(match.group(2)), int(match.group(3))))
        return sizes

    def data_file(self, name):
        return os.path.join(self.data_home, "ZarviLauncher", name)

    def opened(self):
        try:
            with open(self.open_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


def services_for(test, jars=None):
    """zarvi-fixture-services for one test case, closed when the case ends."""
    svc = FixtureServices(SERVICES, GAME_JAR, jars)
    test.addCleanup(svc.close)
    return svc


def temp_dir_for(test, prefix):
    """A fresh directory for one test case, removed when the case ends."""
    path = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, path, True)
    return path


def installed_launcher(test, tuning_code):
    """The launcher as an installation with its Tuning page's access code: a link to it (or a
    copy) in a folder of its own, beside a "tuning-code" file; removed when the case ends."""
    install = temp_dir_for(test, "zarvi-install-")
    launcher = os.path.join(install, "zarvi-launcher")
    try:
        os.link(os.path.abspath(LAUNCHER), launcher)
    except OSError:
        shutil.copy2(LAUNCHER, launcher)
    with open(os.path.join(install, "tuning-code"), "w") as f:
        f.write(tuning_code + "\n")
    return launcher


def session_for(test, area, env=None, data_home=None, sidebar="Accounts", launcher=LAUNCHER):
    """A launcher window for one test case, closed when the case ends.

    Its output goes to OUTPUT/<area>; returns once the sidebar shows `sidebar`."""
    s = Session(launcher, os.path.join(OUTPUT, area), test._testMethodName, env, data_home)
    test.addCleanup(s.close)
    s.__enter__()
    wait_for(lambda: sidebar in s.text(), "the sidebar")
    return s


class FixtureServices:
    """The loopback stand-ins for every outside service (the zarvi-fixture-services program).

    It listens on a free 127.0.0.1 port; `env` points the launcher (and through it the page) at
    it, `info` holds the values the fakes hand out, and requests() lists what reached it.
    """

    def __init__(self, program, game_jar, jars=None):
        """`jars`: further files to serve, NAME -> path (the program's --jar NAME=PATH)."""
        self.dir = tempfile.mkdtemp(prefix="zarvi-services-")
        extra = []
        for name, path in (jars or {}).items():
            extra += ["--jar", f"{name}={os.path.abspath(path)}"]
        self.proc = subprocess.Popen(
            [os.path.abspath(program), "--game-jar", os.path.abspath(game_jar), "--out", self.dir]
            + extra, stdin=subprocess.PIPE)
        info_path = os.path.join(self.dir, "fixture.json")
        try:
            wait_for(lambda: os.path.exists(info_path) or self.proc.poll() is not None,
                     "the fixture services")
            if self.proc.poll() is not None:
                raise RuntimeError(f"the fixture services ended with {self.proc.returncode}")
        except BaseException:
            self.close()
            raise
        with open(info_path) as f:
            self.info = json.load(f)
        self.base = self.info["base"]
        self.env = {"ZARVI_SERVICES": os.path.join(self.dir, "services.json")}

    def requests(self):
        return self.get("/_requests")

    def paths(self):
        return [r["path"] for r in self.requests()]

    def get(self, path):
        """The JSON document that the services answer at `path`."""
        with urllib.request.urlopen(self.base + path, timeout=10) as resp:
            return json.loads(resp.read())

    def _post(self, path, body):
        req = urllib.request.Request(self.base + path, data=json.dumps(body).encode(),
                                     method="POST")
        with urllib.request.urlopen(req, timeout=10) as resp:
            resp.read()

    def fault(self, **faults):
        """Makes the sign-in fail as given (see the program); no arguments: no failure."""
        self._post("/_fault", faults)

    def modrinth(self, **change):
        """Changes the Modrinth stand-in's catalogue or search as given (see the program's
        Modrinth area)."""
        self._post("/_modrinth", change)

    def players(self, players):
        """Makes `players` the community: dicts of "uuid", "username", "rank" (left out: none)
        and "online" (see the program's community area)."""
        self._post("/_players", {"players": players})

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
