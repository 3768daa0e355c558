// Chromium's DevTools pipe carries each protocol message as its JSON text
// followed by one NUL byte, in whatever pieces the pipe delivers. This
// splits the bytes back into messages, and frames one for sending.
//
// A message that grows past the limit without its terminator ends the
// stream for good: the peer is not speaking the protocol, and nothing after
// it can be trusted to start at a message boundary.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cefimpl::chromium {

class PipeMessageDecoder {
public:
    enum Status { kMessage, kNeedMore, kError };

    // Screencast frames are large messages; the default leaves them room and
    // still stops a stream without terminators from claiming all memory.
    static constexpr size_t kDefaultMaxMessage = 64 * 1024 * 1024;

    explicit PipeMessageDecoder(size_t maxMessage = kDefaultMaxMessage)
        : m_maxMessage(maxMessage) {}

    void Feed(std::string_view bytes);
    // The next whole message, if its terminator is here.
    Status Next(std::string& message);
    const std::string& Error() const { return m_error; }
    // Bytes fed but not yet handed out as a message.
    std::string Rest() const { return m_buffer.substr(m_offset); }

private:
    void Compact();

    const size_t m_maxMessage;
    std::string m_buffer;
    size_t m_offset = 0;   // start of the message being gathered
    size_t m_scanned = 0;  // bytes after m_offset known to hold no NUL
    std::string m_error;
};

// `message` with its terminator; none when the text itself holds a NUL,
// which would end it early on the other side.
std::optional<std::string> EncodePipeMessage(std::string_view message);

}  // namespace cefimpl::chromium
