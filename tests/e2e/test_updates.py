"""The update flow through the real client: the manifest fetched at start-up
from the update host on port 80, the package downloaded while the player is
on the login screen, the updater copy started after the close confirmation,
and the desktop shortcut written at every start.

The fake updater inside the demo package appends the command line it was
started with to $PLOVER_UPDATER_LOG; an empty log means nothing was started.

The client under test is built with the demo update key (tools/demo-key), so
every package it starts must carry a signature of that key; the update host
here serves manifests signed with it, or, to show a refusal, with another.
"""

import glob
import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from harness import (ROOT, WINDOWS, WINEPREFIX, Client, ClientTestCase, click_centre,
                     client_exe, dialog_with_caption, wait_for)
from test_login_screen import (box_text, close_from_taskbar, visible_stack,
                               wait_for_login_screen)

sys.path.insert(0, os.path.join(ROOT, "tools", "portal"))
sys.dont_write_bytecode = True
import update_signing  # noqa: E402

PACKAGE = os.path.join(WINDOWS, "tools", "fake-updater", "AshgroveSetup.exe")
UPDATE_HOST = os.path.join(ROOT, "tests", "update_host.py")
GAME = "Vantor Ashgrove"
DEMO_KEY = os.path.join(ROOT, "tools", "demo-key", "update-private.pem")
# The version the test manifests announce: 1.0.1.0.
MAJOR, MINOR = 65536, 65536
APP_TITLE = "Plover2"  # the caption of the client's own message boxes


def windows_path(unix_path):
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def temp_dir():
    """The prefix user's %TEMP%, where downloads land."""
    found = [d for d in glob.glob(os.path.join(WINEPREFIX, "drive_c", "users", "*", "Temp"))
             if os.path.basename(os.path.dirname(d)) != "Public"]
    assert found, "no user temporary folder in the Wine prefix"
    return found[0]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Server:
    """A loopback HTTP server on port 80 (the client's only update port),
    started as a program and stopped with the test."""

    def __init__(self, args):
        self.log_path = tempfile.NamedTemporaryFile(prefix="update-log-", delete=False).name
        self.process = subprocess.Popen(args + ["--log", self.log_path, "--seconds", "180"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stderr.close()

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def requested(self, path):
        return ("GET %s " % path) in self.log()


def demo_portal(version="1.0.1.0"):
    server = Server([sys.executable, os.path.join(ROOT, "tools", "demo-portal"), "--port", "80",
                     "--package", PACKAGE, "--version", version])
    line = server.process.stderr.readline().decode("utf-8", "replace")
    assert "listening" in line, "the demo portal did not start: %r" % line
    return server


def item(file="AshgroveSetup.exe", key=DEMO_KEY, digest=None):
    """A manifest item for the demo package, signed with `key` for the
    announced version; `digest` replaces the announced SHA-256."""
    real = sha256(PACKAGE)
    return ('<item host="127.0.0.1" path="/update/" file="%s" sha256="%s" signature="%s"/>'
            % (file, digest or real, update_signing.sign(key, MAJOR, MINOR, real)))


def package_ranges(server):
    """The Range headers of the package's requests, in order."""
    ranges = []
    for line in server.log().splitlines():
        if line.startswith("request ") and '"/update/AshgroveSetup.exe"' in line:
            ranges.append(json.loads(line[len("request "):])["range"])
    return ranges


def update_host(manifest_items, options=()):
    """tests/update_host.py on port 80 with a manifest announcing 1.0.1.0."""
    folder = tempfile.mkdtemp(prefix="update-host-")
    manifest = os.path.join(folder, "update.xml")
    with open(manifest, "w", encoding="utf-8") as f:
        f.write('<config><game major="65536" minor="65536">%s</game></config>' % manifest_items)
    server = Server([sys.executable, UPDATE_HOST, "--port", "80",
                     "--file", "/update/update.xml=" + manifest,
                     "--file", "/update/AshgroveSetup.exe=" + PACKAGE] + list(options))
    wait_for(lambda: server.log().startswith("ready "), timeout=10, what="the update host")
    return server


class UpdateFlow(ClientTestCase):
    def setUp(self):
        self.temp = temp_dir()
        for name in ("AshgroveSetup.exe", "updateAshgroveSetup.exe"):
            path = os.path.join(self.temp, name)
            if os.path.exists(path):
                os.unlink(path)
        self.updater_log = tempfile.NamedTemporaryFile(prefix="updater-", delete=False).name
        self.addCleanup(os.unlink, self.updater_log)

    def serve(self, server):
        self.addCleanup(server.stop)
        return server

    def client(self):
        client = Client(automation=False, env={"PLOVER_UPDATER_LOG": windows_path(self.updater_log)})
        self.addCleanup(client.stop)
        client.start()
        wait_for_login_screen(client)
        return client

    def quit(self, client):
        close_from_taskbar(client)
        self.assertEqual(client.wait_exit(), 0)

    def updater_lines(self):
        with open(self.updater_log, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def package_file(self):
        return os.path.join(self.temp, "AshgroveSetup.exe")

    def test_the_package_arrives_on_the_login_screen_and_the_updater_starts_at_exit(self):
        portal = self.serve(demo_portal())
        client = self.client()
        wait_for(lambda: portal.requested("/update/AshgroveSetup.exe"), timeout=30,
                 what="the package request")
        self.assertTrue(portal.requested("/update/update.xml"))
        self.assertNotIn("update2.xml", portal.log())
        self.assertIn("Range: bytes=0-", portal.log())
        wait_for(lambda: os.path.exists(self.package_file()) and
                 os.path.getsize(self.package_file()) == os.path.getsize(PACKAGE),
                 timeout=30, what="the complete package")
        self.assertEqual(sha256(self.package_file()), sha256(PACKAGE))
        self.assertTrue(visible_stack(client), "the login screen stays while the package comes")
        self.assertEqual(self.updater_lines(), [])

        self.quit(client)
        lines = wait_for(self.updater_lines, timeout=20, what="the updater's record")
        self.assertEqual(len(lines), 1)
        match = re.fullmatch(r' -u -p(\d+) "([^"]+)" "([^"]+)"', lines[0])
        self.assertIsNotNone(match, lines[0])
        pid, package, exe = match.groups()
        self.assertEqual(int(pid), client.pid)
        self.assertTrue(package.lower().endswith("\\temp\\ashgrovesetup.exe"), package)
        self.assertEqual(exe.lower(), windows_path(client_exe()).lower())
        self.assertTrue(os.path.exists(os.path.join(self.temp, "updateAshgroveSetup.exe")))

    def test_the_desktop_holds_a_shortcut_to_the_client(self):
        portal = self.serve(demo_portal(version="1.0.0.0"))
        client = self.client()
        probe = subprocess.run(["wine", os.path.join(WINDOWS, "tests", "e2e", "probe", "WinProbe.exe"),
                                "link", GAME + ".lnk"], env=client.env, capture_output=True,
                               timeout=60)
        link = json.loads(probe.stdout.decode("utf-8").splitlines()[-1])
        self.assertTrue(link["found"], link)
        self.assertEqual(link["target"].lower(), windows_path(client_exe()).lower())
        self.assertEqual(link["directory"].lower(), windows_path(os.getcwd()).lower())
        self.assertEqual((link["description"], link["show"]), (GAME, 1))
        self.assertIn("创建成功", client.log())
        # Up to date: the manifest is read, no package is fetched.
        wait_for(lambda: portal.requested("/update/update.xml"), timeout=30, what="the manifest")
        time.sleep(2)
        self.assertFalse(portal.requested("/update/AshgroveSetup.exe"))
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    def test_quitting_before_the_package_is_complete_starts_nothing(self):
        host = self.serve(update_host(item(), ["--fault", "stall", "--after", "1000", "--stall", "60",
                                       "--fault-path", "/update/AshgroveSetup.exe"]))
        client = self.client()
        wait_for(lambda: host.requested("/update/AshgroveSetup.exe"), timeout=30,
                 what="the package request")
        self.quit(client)
        time.sleep(2)
        self.assertEqual(self.updater_lines(), [])
        self.assertFalse(os.path.exists(os.path.join(self.temp, "updateAshgroveSetup.exe")))

    def test_a_package_name_that_leaves_the_temporary_folder_is_refused(self):
        host = self.serve(update_host(item(file="../evil.exe")))
        client = self.client()
        wait_for(lambda: "refused" in client.log(), timeout=30, what="the refusal")
        self.assertIn("update: refused to download /update/..%2Fevil.exe", client.log())
        self.assertNotIn("evil", host.log())
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    def test_a_package_that_differs_from_its_digest_is_deleted_and_never_started(self):
        host = self.serve(update_host(item(digest="0" * 64)))
        client = self.client()
        wait_for(lambda: "SHA-256" in client.log(), timeout=30, what="the digest mismatch")
        self.assertIn("has SHA-256 %s, not %s" % (sha256(PACKAGE), "0" * 64), client.log())
        self.assertFalse(os.path.exists(self.package_file()))
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    # -- what a real network and real servers do ------------------------------

    def started_intact_package(self, client):
        """The package arrives whole, and the updater starts from it at exit."""
        wait_for(lambda: os.path.exists(self.package_file()) and
                 os.path.getsize(self.package_file()) == os.path.getsize(PACKAGE),
                 timeout=60, what="the complete package")
        self.assertEqual(sha256(self.package_file()), sha256(PACKAGE))
        time.sleep(1)  # the check runs off the user-interface thread
        self.quit(client)
        lines = wait_for(self.updater_lines, timeout=20, what="the updater's record")
        self.assertEqual(len(lines), 1)
        self.assertEqual(sha256(os.path.join(self.temp, "updateAshgroveSetup.exe")),
                         sha256(PACKAGE))

    def test_a_reset_mid_package_resumes_from_the_last_byte_and_the_package_is_intact(self):
        host = self.serve(update_host(item(), ["--fault", "reset", "--after", "200000",
                                               "--times", "1",
                                               "--fault-path", "/update/AshgroveSetup.exe"]))
        client = self.client()
        wait_for(lambda: len(package_ranges(host)) >= 2, timeout=60, what="the resumed request")
        ranges = package_ranges(host)
        self.assertEqual(ranges[0], "bytes=0-")
        resumed = int(re.fullmatch(r"bytes=(\d+)-", ranges[1]).group(1))
        self.assertTrue(0 < resumed <= 200000, ranges)
        self.started_intact_package(client)
        self.assertEqual(len(package_ranges(host)), 2)

    def test_a_whole_file_for_a_resumed_range_restarts_the_package_and_it_is_intact(self):
        # Like a proxy that drops Range: the first answer is cut after
        # 200000 bytes, the resumed request gets 200 and the whole file.
        host = self.serve(update_host(item(), ["--fault", "ignore-range", "--after", "200000",
                                               "--fault-path", "/update/AshgroveSetup.exe"]))
        client = self.client()
        wait_for(lambda: len(package_ranges(host)) >= 2, timeout=60, what="the resumed request")
        self.started_intact_package(client)
        self.assertEqual(package_ranges(host), ["bytes=0-", "bytes=200000-"])

    def test_a_host_that_disappears_ends_in_the_failure_message_on_screen(self):
        host = self.serve(update_host(item(), ["--fault", "vanish", "--after", "200000",
                                               "--fault-path", "/update/AshgroveSetup.exe"]))
        client = self.client()
        wait_for(lambda: package_ranges(host), timeout=60, what="the package request")
        started = time.monotonic()
        box = wait_for(lambda: dialog_with_caption(client, APP_TITLE), timeout=60,
                       what="the failure message")
        self.assertLess(time.monotonic() - started, 60)
        self.assertEqual(box_text(client, box), "下载失败!")
        self.shot("update-failed")
        # Nothing half-fetched is ever started.
        post_ok(client, box)
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    def test_a_package_signed_by_another_key_is_deleted_and_never_started(self):
        other = tempfile.mkdtemp(prefix="other-key-")
        key = os.path.join(other, "private.pem")
        update_signing.make_key_pair(key, os.path.join(other, "public.pem"))
        host = self.serve(update_host(item(key=key)))
        client = self.client()
        wait_for(lambda: "not signed" in client.log(), timeout=60, what="the refusal")
        self.assertIn("is not signed by the update key for version 65536.65536", client.log())
        self.assertTrue(package_ranges(host))
        self.assertFalse(os.path.exists(self.package_file()))
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    def test_a_package_signed_for_an_older_version_is_never_started(self):
        real = sha256(PACKAGE)
        replayed = update_signing.sign(DEMO_KEY, MAJOR, MINOR - 1, real)
        self.serve(update_host(
            '<item host="127.0.0.1" path="/update/" file="AshgroveSetup.exe" signature="%s"/>'
            % replayed))
        client = self.client()
        wait_for(lambda: "not signed" in client.log(), timeout=60, what="the refusal")
        self.assertFalse(os.path.exists(self.package_file()))
        self.quit(client)
        time.sleep(1)
        self.assertEqual(self.updater_lines(), [])

    def test_a_real_web_server_cut_mid_package_still_delivers_it_intact(self):
        www = tempfile.mkdtemp(prefix="nginx-www-")
        os.makedirs(os.path.join(www, "update"))
        with open(os.path.join(www, "update", "update.xml"), "w", encoding="utf-8") as f:
            f.write('<config><game major="%d" minor="%d">%s</game></config>'
                    % (MAJOR, MINOR, item()))
        shutil.copy(PACKAGE, os.path.join(www, "update", "AshgroveSetup.exe"))
        # About ten seconds for the package, so the cut below falls in it.
        rate = os.path.getsize(PACKAGE) // 10
        nginx = Nginx(www, rate)
        self.addCleanup(nginx.stop)
        client = self.client()
        wait_for(lambda: "/update/update.xml" in nginx.access_log(), timeout=60,
                 what="the manifest from nginx")
        # The manifest's connection has closed; the one open now carries the
        # package. A loaded machine may ask for it seconds after the manifest.
        wait_for(lambda: http_connections() > 0, timeout=60, what="the package's transfer")
        time.sleep(2.0)
        # Cut from outside: nginx's fast shutdown drops the transfer; it is
        # back a moment later.
        nginx.stop()
        time.sleep(0.5)
        nginx.start()
        wait_for(lambda: os.path.exists(self.package_file()) and
                 os.path.getsize(self.package_file()) == os.path.getsize(PACKAGE),
                 timeout=90, what="the complete package")
        resumed = [line for line in nginx.access_log().splitlines()
                   if "AshgroveSetup.exe" in line and re.search(r'"bytes=[1-9]\d*-" 206', line)]
        self.assertTrue(resumed, nginx.access_log())
        self.started_intact_package(client)


def http_connections():
    """How many TCP connections to port 80 of this network namespace are
    established now (each counted from both of its ends)."""
    with open("/proc/net/tcp") as table:
        rows = [line.split() for line in table.readlines()[1:]]
    return sum(1 for row in rows if row[3] == "01" and
               (row[1].endswith(":0050") or row[2].endswith(":0050")))


class Nginx:
    """Debian's nginx on 127.0.0.1:80 serving the folder `root`, with byte
    ranges on and each response limited to `rate` bytes a second; its own
    configuration, logs and temporary files in a folder of its own. Its
    worker runs as the test's user (root here), who owns the folders."""

    def __init__(self, root, rate):
        self.folder = tempfile.mkdtemp(prefix="nginx-")
        self.conf = os.path.join(self.folder, "nginx.conf")
        self.access = os.path.join(self.folder, "access.log")
        with open(self.conf, "w") as f:
            f.write("""
daemon off;
master_process on;
user root;
worker_processes 1;
pid %(folder)s/nginx.pid;
error_log %(folder)s/error.log;
events { worker_connections 64; }
http {
    types { application/octet-stream exe; text/xml xml; }
    log_format ranged '$request "$http_range" $status $body_bytes_sent';
    access_log %(folder)s/access.log ranged;
    client_body_temp_path %(folder)s/body;
    proxy_temp_path %(folder)s/proxy;
    fastcgi_temp_path %(folder)s/fastcgi;
    uwsgi_temp_path %(folder)s/uwsgi;
    scgi_temp_path %(folder)s/scgi;
    server {
        listen 127.0.0.1:80;
        root %(root)s;
        max_ranges 1;
        limit_rate %(rate)d;
    }
}
""" % {"folder": self.folder, "root": root, "rate": rate})
        self.process = None
        self.start()

    def start(self):
        self.process = subprocess.Popen(["/usr/sbin/nginx", "-p", self.folder, "-c", self.conf,
                                         "-e", os.path.join(self.folder, "error.log")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.listening, timeout=10, what="nginx")

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", 80), timeout=1).close()
            return True
        except OSError:
            return False

    def stop(self):
        """Fast shutdown (SIGTERM): open transfers are dropped at once."""
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)

    def access_log(self):
        try:
            with open(self.access, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""


def post_ok(client, box):
    """A click on the box's OK button, as the player answers it."""
    IDOK = 1
    ok = next(w for w in client.children(box["hwnd"]) if w["id"] == IDOK)
    for _ in range(3):
        click_centre(ok)
        try:
            wait_for(lambda: not (client.window(box["hwnd"]) or {}).get("visible"),
                     timeout=5, what="the box answered")
            return
        except AssertionError:
            pass


if __name__ == "__main__":
    unittest.main()
