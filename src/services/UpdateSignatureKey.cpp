/*
 * Wraps a BCrypt ECDSA P-256 public key built from a raw X-then-Y point. The constructor opens the
 * algorithm provider and imports the point as a public key blob. Verifies hashes the text with
 * SHA-256 and checks a raw r-then-s signature against that hash, and the destructor releases
 * whichever handles were obtained. Any failure along the way leaves the key handle null, after
 * which every verification answers false.
 */
#include "services/UpdateSignatureKey.h"

#include "services/BcryptSha256.h"
#include "services/UpdateRules.h"

#include <cstring>

UpdateSignatureKey::UpdateSignatureKey(const std::vector<uint8_t>& point) {
    if (point.size() != UpdateRules::kPublicKeyBytes) return;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) {
        m_algorithm = nullptr;
        return;
    }
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + point.size());
    BCRYPT_ECCKEY_BLOB header = {BCRYPT_ECDSA_PUBLIC_P256_MAGIC,
                                 static_cast<ULONG>(point.size() / 2)};
    std::memcpy(blob.data(), &header, sizeof(header));
    std::memcpy(blob.data() + sizeof(header), point.data(), point.size());
    if (!BCRYPT_SUCCESS(BCryptImportKeyPair(m_algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &m_key,
                                            blob.data(), static_cast<ULONG>(blob.size()), 0))) {
        m_key = nullptr;
    }
}

UpdateSignatureKey::~UpdateSignatureKey() {
    if (m_key) BCryptDestroyKey(m_key);
    if (m_algorithm) BCryptCloseAlgorithmProvider(m_algorithm, 0);
}

bool UpdateSignatureKey::Verifies(const std::string& text,
                                  const std::vector<uint8_t>& signature) const {
    // Any signature that is not exactly 64 bytes is refused before any hashing.
    if (!m_key || signature.size() != UpdateRules::kSignatureBytes) return false;
    BcryptSha256::Digest digest;
    if (!BcryptSha256::OfText(text, &digest)) return false;
    // BCryptVerifySignature takes a non-const buffer, hence the copy.
    std::vector<UCHAR> copy(signature.begin(), signature.end());
    return BCRYPT_SUCCESS(BCryptVerifySignature(m_key, nullptr, digest.data(),
                                                static_cast<ULONG>(digest.size()), copy.data(),
                                                static_cast<ULONG>(copy.size()), 0));
}
