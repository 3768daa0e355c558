"""Update signing with Debian's openssl: key pairs, and signatures of a
package for a manifest item.

What is signed is the text the client rebuilds from the manifest and the
package it fetched (see `signed_text`): the announced version words and the
package's SHA-256 together, so a signed older package cannot be announced as
a newer version. The signature is ECDSA P-256 over that text's SHA-256,
written as r then s (32 bytes each) in 128 hex digits.
"""

import hashlib
import os
import subprocess
import tempfile

OPENSSL = "openssl"


def signed_text(major, minor, sha256_hex):
    return ("ashgrove-update\nmajor=%d\nminor=%d\nsha256=%s\n"
            % (major, minor, sha256_hex.lower())).encode("ascii")


def make_key_pair(private_path, public_path):
    """A new P-256 key: the private one (mode 0600) and its public half."""
    old = os.umask(0o077)
    try:
        subprocess.run([OPENSSL, "ecparam", "-name", "prime256v1", "-genkey", "-noout",
                        "-out", private_path], check=True)
    finally:
        os.umask(old)
    subprocess.run([OPENSSL, "pkey", "-in", private_path, "-pubout", "-out", public_path],
                   check=True)


def file_sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _der_integer(der, at):
    if der[at] != 0x02:
        raise ValueError("not a DER INTEGER")
    length = der[at + 1]
    value = int.from_bytes(der[at + 2:at + 2 + length], "big")
    return value, at + 2 + length


def raw_signature(der):
    """openssl's DER ECDSA-Sig-Value as r || s, 32 bytes each."""
    if der[0] != 0x30:
        raise ValueError("not a DER SEQUENCE")
    at = 3 if der[1] & 0x80 else 2
    r, at = _der_integer(der, at)
    s, _ = _der_integer(der, at)
    return r.to_bytes(32, "big") + s.to_bytes(32, "big")


def sign(private_path, major, minor, sha256_hex):
    """The signature attribute's value for this version and digest."""
    with tempfile.NamedTemporaryFile() as text:
        text.write(signed_text(major, minor, sha256_hex))
        text.flush()
        der = subprocess.run([OPENSSL, "dgst", "-sha256", "-sign", private_path, text.name],
                             check=True, stdout=subprocess.PIPE).stdout
    return raw_signature(der).hex()


def item_attributes(private_path, major, minor, package_path):
    """(sha256, signature) for the manifest item of `package_path`."""
    digest = file_sha256(package_path)
    return digest, sign(private_path, major, minor, digest)


def _der_int(value):
    body = value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big")
    return b"\x02" + bytes([len(body)]) + body


def verify(public_path, major, minor, sha256_hex, signature_hex):
    """Whether openssl accepts the signature, as the client's check would."""
    raw = bytes.fromhex(signature_hex)
    if len(raw) != 64:
        return False
    body = _der_int(int.from_bytes(raw[:32], "big")) + _der_int(int.from_bytes(raw[32:], "big"))
    der = b"\x30" + bytes([len(body)]) + body
    with tempfile.NamedTemporaryFile() as text, tempfile.NamedTemporaryFile() as sig:
        text.write(signed_text(major, minor, sha256_hex))
        text.flush()
        sig.write(der)
        sig.flush()
        done = subprocess.run([OPENSSL, "dgst", "-sha256", "-verify", public_path, "-signature",
                               sig.name, text.name], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    return done.returncode == 0
