"""tools/update-sign: the key pair an operator makes and the manifest
attributes it prints, checked with openssl as the client checks them (the
signed text's SHA-256 under ECDSA P-256, r and s as 128 hex digits).

Run from the repository root:  python3 -m unittest discover -s tests -p 'test_*.py'
"""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "tools", "update-sign")
sys.path.insert(0, os.path.join(ROOT, "tools", "portal"))
sys.dont_write_bytecode = True
import update_signing  # noqa: E402


class UpdateSign(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.private = os.path.join(self.folder.name, "private.pem")
        self.public = os.path.join(self.folder.name, "public.pem")
        subprocess.run([SCRIPT, "key", self.private, self.public], check=True,
                       stdout=subprocess.DEVNULL)
        self.package = os.path.join(self.folder.name, "AshgroveSetup.exe")
        with open(self.package, "wb") as f:
            f.write(bytes(range(256)) * 1000)

    def sign(self, version):
        out = subprocess.run([SCRIPT, "sign", self.private, version, self.package], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        found = re.fullmatch(r'sha256="([0-9a-f]{64})" signature="([0-9a-f]{128})"\n', out)
        self.assertIsNotNone(found, out)
        return found.groups()

    def test_the_private_key_is_kept_to_its_owner(self):
        self.assertEqual(os.stat(self.private).st_mode & 0o777, 0o600)

    def test_the_signature_binds_the_version_to_the_package(self):
        digest, signature = self.sign("1.2.3.4")
        with open(self.package, "rb") as f:
            self.assertEqual(digest, hashlib.sha256(f.read()).hexdigest())
        # 1.2.3.4 is major 65538 and minor 196612 in the manifest.
        self.assertTrue(update_signing.verify(self.public, 65538, 196612, digest, signature))
        for major, minor, other in ((65538, 196611, digest), (65537, 196612, digest),
                                    (65538, 196612, "0" * 64)):
            self.assertFalse(update_signing.verify(self.public, major, minor, other, signature))

    def test_versions_that_do_not_fit_the_manifest_are_refused(self):
        for version in ("1.2.3", "1.2.3.65536", "a.b.c.d"):
            done = subprocess.run([SCRIPT, "sign", self.private, version, self.package],
                                  capture_output=True, text=True)
            self.assertNotEqual(done.returncode, 0, version)


if __name__ == "__main__":
    unittest.main()
