// The operator's ECDSA P-256 public key, with which the client checks that
// an update package is one the operator released. Verified by the
// platform's own implementation (BCrypt).
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include <cstdint>
#include <string>
#include <vector>

class UpdateSignatureKey {
public:
    // `point` is the key's X then Y, 32 bytes each; any other size, or a
    // point the platform refuses, gives a key that verifies nothing.
    explicit UpdateSignatureKey(const std::vector<uint8_t>& point);
    ~UpdateSignatureKey();
    UpdateSignatureKey(const UpdateSignatureKey&) = delete;
    UpdateSignatureKey& operator=(const UpdateSignatureKey&) = delete;

    bool Usable() const { return m_key != nullptr; }
    // Whether `signature` (r then s, 32 bytes each) signs the SHA-256 of
    // `text` with this key.
    bool Verifies(const std::string& text, const std::vector<uint8_t>& signature) const;

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_KEY_HANDLE m_key = nullptr;
};
