// The platform's SHA-256 as the package check uses it: the FIPS 180-4
// examples fed whole and in pieces, and whole files read in blocks.
#include "services/BcryptSha256.h"
#include "services/UpdateRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {
std::string Hex(const BcryptSha256::Digest& digest) {
    return UpdateRules::LowerHex(digest.data(), digest.size());
}

// Feeds text in slices of piece bytes, the last one shorter when the size is no multiple of piece.
// Empty text never calls Update, so only Finish runs.
std::string Digest(const std::string& text, size_t piece) {
    BcryptSha256 sha;
    for (size_t at = 0; at < text.size(); at += piece) {
        EXPECT_TRUE(sha.Update(text.data() + at, std::min(piece, text.size() - at)));
    }
    BcryptSha256::Digest digest;
    EXPECT_TRUE(sha.Finish(&digest));
    return Hex(digest);
}

// 55 bytes is the longest message whose padding and 8-byte length fit in one 64-byte block. 56
// needs a second block and 64 fills one exactly, so these cases hit the padding boundary.
TEST(BcryptSha256, KnownDigestsWhateverThePieces) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{4096}}) {
            // The million-byte text is fed only in slices of 64 or more, which keeps the run
            // short.
            if (c.text.size() > 100000 && piece < 64) continue;
            EXPECT_EQ(Digest(c.text, piece), c.digest) << c.text.size() << " by " << piece;
        }
    }
    // A finished digest is not finished again.
    BcryptSha256 once;
    BcryptSha256::Digest digest;
    EXPECT_TRUE(once.Finish(&digest));
    EXPECT_FALSE(once.Finish(&digest));
}

TEST(BcryptSha256, AFileIsHashedWholeAcrossItsReadBlocks) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"plover-sha-test.bin";
    // Three MiB plus five bytes, filled by a fixed formula so the expected digest stays fixed,
    // leaves a five-byte tail past the last MiB boundary.
    std::string bytes(3 * 1048576 + 5, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 31 + i / 977) & 0xFF);
    }
    {
        // The stream closes at the end of this block, so every byte is written before OfFile opens
        // the file.
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    BcryptSha256::Digest digest;
    ASSERT_TRUE(BcryptSha256::OfFile(path.c_str(), &digest));
    EXPECT_EQ(Hex(digest), "53768bf7e1121dc0f8229b5a1d7765b03cd5ff4998f36e9f094e35227d4b00b0");
    DeleteFileW(path.c_str());
    // Once the file is deleted, OfFile reports failure rather than a digest.
    EXPECT_FALSE(BcryptSha256::OfFile(path.c_str(), &digest));
}
}  // namespace
