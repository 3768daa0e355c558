// The DevTools pipe's framing: messages ended by a NUL, arriving in any
// pieces, and a stream that never ends its message.
#include "cef/backend/chromium/PipeMessageDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cefimpl::chromium::EncodePipeMessage;
using cefimpl::chromium::PipeMessageDecoder;

// Holds all that one pass gives: the finished messages in order, the bytes still waiting for a
// NUL, and the error text if the decoder failed.
struct Decoded {
    std::vector<std::string> messages;
    std::string rest;
    std::string error;
};

// Feeds `stream` `piece` bytes at a time, taking every message as soon as
// it is complete.
Decoded DecodeInPieces(const std::string& stream, size_t piece, size_t maxMessage = 64) {
    // The default limit of 64 is the number the limit test's expected error text ("more than 64")
    // is written against.
    PipeMessageDecoder decoder(maxMessage);
    Decoded decoded;
    for (size_t offset = 0; offset < stream.size(); offset += piece) {
        // substr cuts the last piece short to what remains, so the piece size need not divide the
        // stream. A 9-byte stream in pieces of 3 goes in as three Feeds, and in pieces of 64 as
        // one.
        decoder.Feed(std::string_view(stream).substr(offset, piece));
        std::string message;
        PipeMessageDecoder::Status status;
        // Next is drained after every Feed because one piece can finish several messages, as "two
        // at once" does in pieces of 64.
        while ((status = decoder.Next(message)) == PipeMessageDecoder::kMessage) {
            decoded.messages.push_back(message);
        }
        // Feeding stops at the first error, but Rest is still read below.
        if (status == PipeMessageDecoder::kError) {
            decoded.error = decoder.Error();
            break;
        }
    }
    decoded.rest = decoder.Rest();
    return decoded;
}

// Builds strings with embedded NULs, which a plain const char* would end at.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

TEST(PipeMessageDecoderTest, SplitsTheStreamAtEachNulWhateverThePieces) {
    const struct {
        const char* what;
        std::string stream;
        std::vector<std::string> messages;
        std::string rest;
    } cases[] = {
        {"nothing", "", {}, ""},
        {"one message", Bytes("{\"id\":1}\0", 9), {"{\"id\":1}"}, ""},
        {"two at once", Bytes("{\"a\":1}\0{\"b\":2}\0", 16), {"{\"a\":1}", "{\"b\":2}"}, ""},
        {"an empty message", Bytes("\0{}\0", 4), {"", "{}"}, ""},
        {"an unfinished one waits", Bytes("{}\0{\"id\"", 8), {"{}"}, "{\"id\""},
        {"UTF-8 passes untouched",
         Bytes("{\"t\":\"\xe5\xae\x8b\"}\0", 12),
         {"{\"t\":\"\xe5\xae\x8b\"}"},
         ""},
    };
    for (const auto& c : cases) {
        // Byte by byte, with terminators in the middle of a piece, and the whole stream at once;
        // every split must give the same messages.
        for (size_t piece : {size_t(1), size_t(3), size_t(64)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            const Decoded decoded = DecodeInPieces(c.stream, piece);
            EXPECT_EQ(decoded.messages, c.messages);
            EXPECT_EQ(decoded.rest, c.rest);
            EXPECT_EQ(decoded.error, "");
        }
    }
}

TEST(PipeMessageDecoderTest, AMessageLongerThanTheLimitEndsTheStream) {
    const struct {
        const char* what;
        std::string stream;
        size_t piece;
        std::vector<std::string> before;
    } cases[] = {
        // Its terminator never came within the limit.
        {"unterminated", std::string(100, 'x'), 7, {}},
        // Its terminator came, but in the same piece as all of it.
        {"terminated too late", Bytes("ok\0", 3) + std::string(80, 'y') + '\0', 200, {"ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the second case a piece of 200 gives the whole stream in one Feed, yet "ok" still
        // comes out before the oversized message fails. So the limit applies to each message, not
        // to each piece.
        const Decoded decoded = DecodeInPieces(c.stream, c.piece, 64);
        EXPECT_EQ(decoded.messages, c.before);
        EXPECT_NE(decoded.error.find("more than 64"), std::string::npos) << decoded.error;
    }
    // A message exactly at the limit still counts.
    EXPECT_EQ(DecodeInPieces(std::string(64, 'z') + '\0', 5).messages,
              std::vector<std::string>{std::string(64, 'z')});
}

// With a limit of 4, "toolong" fails. The NUL-ended "" and "ok" fed afterwards would be valid
// messages, but the error stays.
TEST(PipeMessageDecoderTest, ErrorsStayAndLaterBytesAreIgnored) {
    PipeMessageDecoder decoder(4);
    decoder.Feed("toolong");
    std::string message;
    EXPECT_EQ(decoder.Next(message), PipeMessageDecoder::kError);
    decoder.Feed(Bytes("\0ok\0", 4));
    EXPECT_EQ(decoder.Next(message), PipeMessageDecoder::kError);
}

TEST(PipeMessageDecoderTest, EncodingAddsTheTerminatorAndRefusesInnerNuls) {
    EXPECT_EQ(EncodePipeMessage("{\"id\":1}"), Bytes("{\"id\":1}\0", 9));
    EXPECT_EQ(EncodePipeMessage(""), Bytes("\0", 1));
    // A NUL inside the text would split it into two messages on decoding, so the encoder refuses
    // it and returns nullopt.
    EXPECT_EQ(EncodePipeMessage(Bytes("{\"a\":\"\0\"}", 9)), std::nullopt);
    // What is encoded decodes to itself.
    EXPECT_EQ(DecodeInPieces(*EncodePipeMessage("{\"method\":\"Page.enable\"}"), 2).messages,
              std::vector<std::string>{"{\"method\":\"Page.enable\"}"});
}

}  // namespace
