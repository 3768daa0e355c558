// The update flow's rules that need no Win32: which version is newer, which
// package source is taken, which object paths are fetched, and the updater's
// file name and command line.
#pragma once

#include "layout/LayoutConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace UpdateRules {

// The two downloads of the update flow, the tag of their events, the port
// of every update host and the package download's buffer.
constexpr int kManifestDownload = 1;
constexpr int kPackageDownload = 2;
constexpr int kDownloadTag = 1000;
constexpr int kUpdatePort = 80;
constexpr int kPackageBufferSize = 2097152;

// The client's version words (high = major * 65536 + minor, low = build *
// 65536 + revision) against the manifest's, compared as unsigned numbers:
// true when the manifest's version is newer.
bool IsOutOfDate(uint32_t clientHigh, uint32_t clientLow, int32_t major, int32_t minor);

// The item index for a draw `r` of rand() (0 ... 32767) among `count`
// items: r * count / 32767, at most count - 1. count must be above 0.
size_t PickSource(int r, size_t count);

// Where the manifest of `server` is fetched: its path followed by its file,
// nothing added, nothing encoded.
std::u16string ManifestObjectPath(const UpdateServer& server);
// Where the package of a manifest item is fetched: its path followed by its
// file URL-encoded as UTF-8.
std::u16string PackageObjectPath(const UpdateServer& item);

// "<tempDir>\update<name><ext>" for the package "<...>\<name><ext>". The
// temporary directory ends in a backslash already, so the result holds two
// in a row, which the file system accepts.
std::u16string UpdaterPath(const std::u16string& tempDir, const std::u16string& packagePath);
// " -u -p<pid> \"<package>\" \"<client exe>\"", cut to `limit` - 1
// characters like text placed in a buffer of `limit` characters.
std::u16string UpdaterCommandLine(uint32_t processId, const std::u16string& packagePath,
                                  const std::u16string& clientExe, size_t limit = 16384);

// Whether `text` is a digest as a manifest writes it: 64 hex digits, either
// case.
bool IsHexDigest(const std::string& text);
// `bytes` as lower-case hex digits.
std::string LowerHex(const uint8_t* bytes, size_t count);
// The `count` bytes that 2 * `count` hex digits (either case) stand for;
// nullopt for any other text.
std::optional<std::vector<uint8_t>> HexBytes(const std::string& hex, size_t count);

// What the operator's key signs for one package: the version the manifest
// announces and the package's SHA-256 together, so a signed older package
// cannot be announced as a newer version. The tools' signing script writes
// exactly these bytes:
// "ashgrove-update\nmajor=<major>\nminor=<minor>\nsha256=<64 lower-case hex>\n",
// the two numbers in signed decimal as the manifest's attributes are read.
std::string SignedText(int32_t major, int32_t minor, const std::string& sha256Hex);

// An ECDSA P-256 signature as a manifest item's `signature` attribute
// carries it: r then s, 32 bytes each, as 128 hex digits.
constexpr size_t kSignatureBytes = 64;
// The operator's public key as the client embeds it: the curve point's X
// then Y, 32 bytes each.
constexpr size_t kPublicKeyBytes = 64;

}  // namespace UpdateRules
