/*
 * Splits a byte stream into NUL-terminated messages kept in one buffer. Feed appends the bytes,
 * and Next hands out messages starting at m_offset. m_scanned records how far past m_offset the
 * search for a NUL has already gone, so each byte is searched only once. An error sticks: Feed
 * then ignores input and Next keeps returning kError.
 */
#include "cef/backend/chromium/PipeMessageDecoder.h"

namespace cefimpl::chromium {

void PipeMessageDecoder::Feed(std::string_view bytes) {
    if (!m_error.empty()) return;
    Compact();
    m_buffer.append(bytes.data(), bytes.size());
}

PipeMessageDecoder::Status PipeMessageDecoder::Next(std::string& message) {
    if (!m_error.empty()) return kError;
    const size_t from = m_offset + m_scanned;
    const size_t end = m_buffer.find('\0', from);
    if (end == std::string::npos) {
        m_scanned = m_buffer.size() - m_offset;
        // For example, with a limit of 10, once 11 bytes have gathered without a NUL the stream
        // fails here instead of waiting for more.
        if (m_scanned > m_maxMessage) {
            m_error =
                "a message of more than " + std::to_string(m_maxMessage) + " bytes without its end";
            return kError;
        }
        return kNeedMore;
    }
    // A terminator found in a later piece can still lie past the limit, so the length is checked
    // again here.
    if (end - m_offset > m_maxMessage) {
        m_error = "a message of " + std::to_string(end - m_offset) + " bytes, more than " +
                  std::to_string(m_maxMessage);
        return kError;
    }
    message.assign(m_buffer, m_offset, end - m_offset);
    // Steps past the terminator; Compact drops the handed-out bytes on the next Feed.
    m_offset = end + 1;
    m_scanned = 0;
    return kMessage;
}

void PipeMessageDecoder::Compact() {
    // Handed-out messages are dropped before the buffer grows again, so it
    // holds at most one unfinished message and the latest piece.
    if (m_offset == 0) return;
    m_buffer.erase(0, m_offset);
    m_offset = 0;
}

std::optional<std::string> EncodePipeMessage(std::string_view message) {
    if (message.find('\0') != std::string_view::npos) return std::nullopt;
    std::string framed(message);
    framed.push_back('\0');
    return framed;
}

}  // namespace cefimpl::chromium
