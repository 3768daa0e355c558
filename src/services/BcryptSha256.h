// SHA-256 by the platform's own implementation (BCrypt), fed in pieces.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class BcryptSha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    BcryptSha256();
    ~BcryptSha256();
    BcryptSha256(const BcryptSha256&) = delete;
    BcryptSha256& operator=(const BcryptSha256&) = delete;

    // False once anything failed (no provider, a failed step).
    bool Update(const void* bytes, size_t count);
    // The digest of everything fed so far; ends the computation. False when
    // any step failed.
    bool Finish(Digest* digest);

    // The digest of a whole file, read in blocks; false when it cannot be
    // read to its end.
    static bool OfFile(const wchar_t* path, Digest* digest);
    static bool OfText(const std::string& text, Digest* digest);

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_HASH_HANDLE m_hash = nullptr;
    bool m_failed = false;
};
