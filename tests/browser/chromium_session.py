"""A headless Chromium driven through chromedriver over the W3C WebDriver
protocol, with nothing but the standard library."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

INSTALL_HINT = ("Chromium and chromedriver are needed for the settings page test: install "
                "them with tools/install_test_browser.sh (as root), or name them in the "
                "environment variables CHROMIUM and CHROMEDRIVER")

# Kept away from the network and from anything that outlives the test.
CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--disable-dev-shm-usage"]


def _program(variable, *names):
    for name in [os.environ[variable]] if os.environ.get(variable) else names:
        found = shutil.which(name)
        if found:
            return found
    return None


def find_programs():
    """(chromium, chromedriver) as named by CHROMIUM and CHROMEDRIVER or found
    on PATH; None for one that is not there."""
    return (_program("CHROMIUM", "chromium", "chromium-browser"),
            _program("CHROMEDRIVER", "chromedriver"))


class WebDriverError(Exception):
    pass


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ChromiumSession:
    def __init__(self, chromium, chromedriver):
        self._profile = tempfile.TemporaryDirectory()
        self._log = open(os.path.join(self._profile.name, "chromedriver.log"), "w+")
        port = _free_port()
        self._base = f"http://127.0.0.1:{port}"
        environment = dict(os.environ)
        # The sanitizer runtime that the tests may preload into the interpreter
        # must not reach the browser.
        environment.pop("LD_PRELOAD", None)
        self._driver = subprocess.Popen([chromedriver, f"--port={port}"], env=environment,
                                        stdout=self._log, stderr=subprocess.STDOUT)
        self._session = None
        try:
            self._wait_until_ready()
            self._session = self._start_session(chromium)
        except BaseException:
            self.close()
            raise

    def _wait_until_ready(self, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self._request("GET", "/status").get("ready"):
                    return
            except (OSError, WebDriverError):
                pass
            if self._driver.poll() is not None or time.monotonic() > deadline:
                raise WebDriverError("chromedriver did not start:\n" + self.driver_log())
            time.sleep(0.1)

    def _start_session(self, chromium):
        user_data = os.path.join(self._profile.name, "profile")
        arguments = CHROMIUM_FLAGS + [f"--user-data-dir={user_data}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.append("--no-sandbox")
        capabilities = {"alwaysMatch": {
            "goog:chromeOptions": {"binary": chromium, "args": arguments},
            "goog:loggingPrefs": {"browser": "ALL"},
        }}
        answer = self._request("POST", "/session", {"capabilities": capabilities})
        return answer["sessionId"]

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self._base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                answer = json.load(response)
        except urllib.error.HTTPError as failure:
            answer = json.load(failure)
            value = answer.get("value", {})
            raise WebDriverError(f"{value.get('error')}: {value.get('message')}") from None
        return answer.get("value")

    def _command(self, method, path, body=None):
        return self._request(method, f"/session/{self._session}{path}", body)

    def open(self, url):
        self._command("POST", "/url", {"url": url})

    def find(self, css):
        element = self._command("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(element.values()))

    def click(self, css):
        self._command("POST", f"/element/{self.find(css)}/click", {})

    def type_into(self, css, text):
        self._command("POST", f"/element/{self.find(css)}/value", {"text": text})

    def displayed(self, css):
        return self._command("GET", f"/element/{self.find(css)}/displayed")

    def run(self, script, *arguments):
        """The value of the function body `script`, run in the page."""
        return self._command("POST", "/execute/sync", {"script": script, "args": list(arguments)})

    def new_log_entries(self):
        """The browser's console and error entries since the last call."""
        return self._command("POST", "/se/log", {"type": "browser"})

    def driver_log(self):
        self._log.seek(0)
        return self._log.read()

    def close(self):
        try:
            if self._session is not None:
                self._command("DELETE", "")
        finally:
            self._driver.terminate()
            try:
                self._driver.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self._driver.kill()
                self._driver.wait()
            self._log.close()
            self._profile.cleanup()
