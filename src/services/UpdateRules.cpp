/*
 * Pure helpers for the update flow. They compare versions, turn a rand() draw into a source index,
 * and build the object paths and the updater's path and command line from manifest items. They
 * also produce the hex and signed-text forms that the signature check hands to the platform. None
 * of them keeps state, so they can be called in any order.
 */
#include "services/UpdateRules.h"

#include "services/UrlCodec.h"
#include "text/PercentCodec.h"
#include "text/TextCodec.h"

namespace UpdateRules {

bool IsOutOfDate(uint32_t clientHigh, uint32_t clientLow, int32_t major, int32_t minor) {
    const auto newHigh = static_cast<uint32_t>(major);
    const auto newLow = static_cast<uint32_t>(minor);
    // The high words decide, and the low words are compared only when the high words are equal.
    return clientHigh < newHigh || (clientHigh == newHigh && clientLow < newLow);
}

size_t PickSource(int r, size_t count) {
    // A draw of 32767 gives exactly count, which the next line clamps: with count 3, r 16383 gives
    // index 1, and r 32767 gives 3, which becomes 2.
    const size_t index = static_cast<size_t>(r) * count / 32767;
    return index < count ? index : count - 1;
}

std::u16string ManifestObjectPath(const UpdateServer& server) { return server.path + server.file; }

std::u16string PackageObjectPath(const UpdateServer& item) {
    return item.path + Utf8ToUtf16(UrlEncode(Utf16ToUtf8(item.file)));
}

std::u16string UpdaterPath(const std::u16string& tempDir, const std::u16string& packagePath) {
    const size_t separator = packagePath.find_last_of(u"\\/");
    const std::u16string fileName =
        separator == std::u16string::npos ? packagePath : packagePath.substr(separator + 1);
    const size_t dot = fileName.rfind(u'.');
    const std::u16string stem = dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
    const std::u16string extension = dot == std::u16string::npos ? u"" : fileName.substr(dot);
    return tempDir + u"\\update" + stem + extension;
}

std::u16string UpdaterCommandLine(uint32_t processId, const std::u16string& packagePath,
                                  const std::u16string& clientExe, size_t limit) {
    const std::string pid = std::to_string(processId);
    std::u16string line = u" -u -p" + std::u16string(pid.begin(), pid.end()) + u" \"" +
                          packagePath + u"\" \"" + clientExe + u"\"";
    // A limit of 0 leaves the line whole; pid 1234 with paths a.zip and b.exe gives -u -p1234
    // "a.zip" "b.exe" with a leading space, 27 characters, which a limit of 20 cuts to its first
    // 19.
    if (limit > 0 && line.size() > limit - 1) line.resize(limit - 1);
    return line;
}

bool IsHexDigest(const std::string& text) { return HexBytes(text, 32).has_value(); }

std::string LowerHex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    return hex;
}

std::optional<std::vector<uint8_t>> HexBytes(const std::string& hex, size_t count) {
    if (hex.size() != count * 2) return std::nullopt;
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        // Any character that HexDigitValue rejects makes the whole text fail, so no partial byte
        // vector is ever returned.
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::string SignedText(int32_t major, int32_t minor, const std::string& sha256Hex) {
    std::string digest = sha256Hex;
    for (char& c : digest) {
        // Only A to F are lowered, so a digest that passed IsHexDigest comes out all lower-case,
        // while any other character is left as it is.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return "ashgrove-update\nmajor=" + std::to_string(major) + "\nminor=" + std::to_string(minor) +
           "\nsha256=" + digest + "\n";
}

}  // namespace UpdateRules
