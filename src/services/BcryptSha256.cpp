/*
 * Computes SHA-256 digests through BCrypt: the constructor opens the provider and one hash object,
 * Update feeds bytes and Finish reads the 32-byte digest once. Any failed step sets m_failed,
 * after which every later Update and Finish returns false. OfFile and OfText run one object over a
 * whole file or string.
 */
#include "services/BcryptSha256.h"

#include "handles/UniqueHandle.h"

#include <limits>
#include <memory>
#include <vector>

namespace {
// Read block of 1 MiB, kept in a heap vector rather than on the stack.
constexpr DWORD kFileBlock = 1u << 20;

}  // namespace

BcryptSha256::BcryptSha256() {
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        m_algorithm = nullptr;
        m_failed = true;
        return;
    }
    if (!BCRYPT_SUCCESS(BCryptCreateHash(m_algorithm, &m_hash, nullptr, 0, nullptr, 0, 0))) {
        m_hash = nullptr;
        m_failed = true;
    }
}

// The hash object is destroyed before the provider it came from; null handles left by a failed
// constructor are skipped.
BcryptSha256::~BcryptSha256() {
    if (m_hash) BCryptDestroyHash(m_hash);
    if (m_algorithm) BCryptCloseAlgorithmProvider(m_algorithm, 0);
}

bool BcryptSha256::Update(const void* bytes, size_t count) {
    const auto* at = static_cast<const UCHAR*>(bytes);
    while (!m_failed && count > 0) {
        // BCryptHashData takes a ULONG length, so larger counts go in pieces: 5 GiB on 64-bit is
        // fed as 4294967295 bytes, then 1073741825.
        const ULONG piece = static_cast<ULONG>(
            count < std::numeric_limits<ULONG>::max() ? count : std::numeric_limits<ULONG>::max());
        m_failed = !BCRYPT_SUCCESS(BCryptHashData(m_hash, const_cast<PUCHAR>(at), piece, 0));
        at += piece;
        count -= piece;
    }
    return !m_failed;
}

bool BcryptSha256::Finish(Digest* digest) {
    if (m_failed) return false;
    m_failed = true;  // a hash object finishes once
    return BCRYPT_SUCCESS(
        BCryptFinishHash(m_hash, digest->data(), static_cast<ULONG>(digest->size()), 0));
}

bool BcryptSha256::OfFile(const wchar_t* path, Digest* digest) {
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    BcryptSha256 sha;
    std::vector<char> block(kFileBlock);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), block.data(), kFileBlock, &read, nullptr)) return false;
        if (read == 0) break;
        if (!sha.Update(block.data(), read)) return false;
    }
    return sha.Finish(digest);
}

bool BcryptSha256::OfText(const std::string& text, Digest* digest) {
    BcryptSha256 sha;
    return sha.Update(text.data(), text.size()) && sha.Finish(digest);
}
