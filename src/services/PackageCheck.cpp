/*
 * Checks an update package, either directly through Run or on a worker thread. Start stores the
 * job, window and message, then launches ThreadMain, which runs Run, stores the result and posts
 * the message; Finish joins the thread and returns that result. Run hashes the file and compares
 * the hash with the announced digest when one is given. Only when a public key is present does it
 * then verify the signature over the version and the computed digest. Every refusal carries a
 * reason.
 */
#include "services/PackageCheck.h"

#include "services/BcryptSha256.h"
#include "services/UpdateRules.h"
#include "services/UpdateSignatureKey.h"

#include <algorithm>
#include <cctype>

namespace {
PackageCheckResult Refused(std::string reason) { return {false, std::move(reason)}; }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

PackageCheck::~PackageCheck() { Finish(); }

bool PackageCheck::Start(PackageCheckJob job, HWND window, UINT message) {
    // While the thread still counts as started, a second Start is refused, so the running job and
    // result are not overwritten.
    if (m_thread.Started()) return false;
    m_job = std::move(job);
    // Reset, so Finish after a failed thread start returns a refusal with an empty reason.
    m_result = PackageCheckResult();
    m_window = window;
    m_message = message;
    return m_thread.Start(&PackageCheck::ThreadMain, this);
}

PackageCheckResult PackageCheck::Finish() {
    m_thread.Join();
    return m_result;
}

DWORD WINAPI PackageCheck::ThreadMain(void* self) {
    auto* check = static_cast<PackageCheck*>(self);
    // Only this thread writes the result until it ends; Finish reads it
    // after waiting for the end.
    check->m_result = Run(check->m_job);
    // Posted only after the result is stored, so a handler that calls Finish gets it.
    PostMessageW(check->m_window, check->m_message, 0, 0);
    return 0;
}

PackageCheckResult PackageCheck::Run(const PackageCheckJob& job) {
    BcryptSha256::Digest digest;
    if (!BcryptSha256::OfFile(job.path.c_str(), &digest)) {
        return Refused("cannot be read to its end");
    }
    const std::string actual = UpdateRules::LowerHex(digest.data(), digest.size());
    if (!job.announcedDigest.empty()) {
        if (!UpdateRules::IsHexDigest(job.announcedDigest)) {
            return Refused("has a manifest digest that is not 64 hex digits");
        }
        // The computed digest is lowercase hex, so an announced "AB…" still matches "ab…".
        if (Lower(job.announcedDigest) != actual) {
            return Refused("has SHA-256 " + actual + ", not " + job.announcedDigest +
                           " as announced");
        }
    }
    // With no key and no announced digest, any readable file is accepted.
    if (job.publicKey.empty()) return {true, std::string()};
    const auto signature = UpdateRules::HexBytes(job.signature, UpdateRules::kSignatureBytes);
    if (!signature) return Refused("carries no signature of 128 hex digits");
    const UpdateSignatureKey key(job.publicKey);
    if (!key.Usable()) return Refused("cannot be checked: the client's update key is unusable");
    if (!key.Verifies(UpdateRules::SignedText(job.major, job.minor, actual), *signature)) {
        return Refused("is not signed by the update key for version " + std::to_string(job.major) +
                       "." + std::to_string(job.minor) + " and SHA-256 " + actual);
    }
    return {true, std::string()};
}
