#!/usr/bin/env python3
"""Checks the agent's digest and stored key code against an independent computation (hashlib, openssl).

usage: crypto_check.py <wine-run.sh> <wine-env.sh> <AgentCryptoProbe.exe>
The probe runs under Wine in the Japanese locale, where the ANSI code page is 932.
"""
import base64
import hashlib
import os
import subprocess
import sys

RUN, ENV, PROBE = sys.argv[1:4]
ANSI = "cp932"


def probe(*args):
    result = subprocess.run([RUN, ENV, PROBE, *args], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        return None
    return bytes.fromhex(result.stdout.strip())


def hex_text(text):
    return text.encode("utf-8").hex()


def stored_form(computer, key_code):
    """MD5 of the computer name (UTF-16LE with its zero), DES-CBC with a zero IV, Base64 in lines of 76."""
    md5 = hashlib.md5((computer + "\0").encode("utf-16-le")).digest()
    cipher = subprocess.run(
        ["openssl", "enc", "-des-cbc", "-provider", "legacy", "-provider", "default",
         "-K", md5[:8].hex(), "-iv", "0" * 16],
        input=key_code.encode(ANSI), capture_output=True, check=True).stdout
    text = base64.b64encode(cipher).decode("ascii")
    return "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))


failures = []


def expect(name, actual, wanted):
    if actual != wanted:
        failures.append(f"{name}: got {actual!r}, wanted {wanted!r}")


key_codes = ["", "secret", "鍵コード", "Key with blanks & symbols %s", "x" * 128]
for key_code in key_codes:
    for challenge in (os.urandom(16), bytes(range(16))):
        wanted = hashlib.sha1(key_code.encode(ANSI) + challenge).digest()
        expect(f"digest of {key_code[:20]!r}", probe("digest", hex_text(key_code), challenge.hex()), wanted)

for computer in ["GAVELIN-HOST", "WIN-7Q2ABC", "ホスト"]:
    for key_code in key_codes:
        wanted = stored_form(computer, key_code)
        got = probe("encipher", hex_text(computer), hex_text(key_code))
        expect(f"stored form of {key_code[:20]!r} on {computer}", got, wanted.encode("utf-8"))
        # And the other way: what an existing installation stored deciphers here.
        got = probe("decipher", hex_text(computer), hex_text(wanted))
        expect(f"deciphered {key_code[:20]!r} on {computer}", got, key_code.encode("utf-8"))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("digest and stored key code agree with hashlib and openssl")
