#pragma once
#include <windows.h>

// SHA-1 over the key code's bytes followed by the challenge bytes: the proof that a client knows the key code. The
// digest buffer holds at least 20 bytes; *digestLength receives 20.
HRESULT ComputeKeyDigest(BYTE* digest, DWORD* digestLength, const BYTE* challenge, DWORD challengeCount,
                         const BYTE* key, DWORD keyCount);

// Bytes from the cryptographic random generator.
HRESULT GenerateRandomBytes(BYTE* buffer, DWORD count);
