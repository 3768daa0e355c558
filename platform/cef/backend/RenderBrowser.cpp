/*
 * Keeps the render side's frames in a vector indexed by frame index, guarded by m_mutex. Entries
 * are added or replaced as documents arrive, and dropped frames are closed only after the lock is
 * released. Body changes and process messages go back through m_sender, which Close clears so that
 * nothing more is sent.
 */
#include "cef/backend/RenderBrowser.h"

#include "cef/backend/WireValues.h"

namespace cefimpl {
namespace {

// More frames than any page has: an index beyond is no frame's.
constexpr int kMaxFrames = 4096;

}  // namespace

CefRefPtr<RenderFrame> RenderBrowser::PrepareFrame(int index, int64_t id, const CefString& name) {
    std::vector<CefRefPtr<RenderFrame>> closed;
    CefRefPtr<RenderFrame> frame;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || index >= kMaxFrames) return nullptr;
        // A new main document (index 0) closes every sub-frame, and the focus index is reset
        // because it may point at one of them.
        if (index == 0 && m_frames.size() > 1) {
            closed.assign(m_frames.begin() + 1, m_frames.end());
            m_frames.resize(1);
            m_focusedFrame = -1;
        }
        // A frame's document may come before that of a frame numbered
        // earlier (one held up by an authentication challenge): the
        // earlier one's place waits empty.
        if (index >= static_cast<int>(m_frames.size())) m_frames.resize(index + 1);
        // The same index with a new id is a different frame, so the old one is closed and
        // replaced, e.g. index 2 with id 7 and then id 9 gets a fresh RenderFrame.
        if (!m_frames[index] || m_frames[index]->GetIdentifier() != id) {
            if (m_frames[index]) closed.push_back(m_frames[index]);
            m_frames[index] = new RenderFrame(
                this, index, id, name,
                [this](int frame, const std::u16string& attribute, const CefString& value) {
                    BodyChanged(frame, attribute, value);
                });
        }
        frame = m_frames[index];
    }
    // Dropped frames are closed outside m_mutex, after the list is already updated.
    for (auto& old : closed)
        if (old) old->Close();
    return frame;
}

CefRefPtr<RenderFrame> RenderBrowser::FrameAt(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_frames.size())) return nullptr;
    return m_frames[index];
}

void RenderBrowser::SetFocusedFrame(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_focusedFrame = index;
}

void RenderBrowser::Close() {
    std::vector<CefRefPtr<RenderFrame>> frames;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frames.swap(m_frames);
        // Once m_sender is cleared, BodyChanged sends nothing and SendProcessMessage returns
        // false.
        m_sender = nullptr;
    }
    for (auto& frame : frames)
        if (frame) frame->Close();
}

bool RenderBrowser::IsSame(CefRefPtr<CefBrowser> that) {
    return that && that->GetIdentifier() == m_id;
}

CefRefPtr<CefFrame> RenderBrowser::GetFocusedFrame() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_focusedFrame >= 0 && m_focusedFrame < static_cast<int>(m_frames.size()) &&
        m_frames[m_focusedFrame]) {
        return m_frames[m_focusedFrame].get();
    }
    // Without a valid focused frame the main slot stands in, which may itself be empty; the result
    // is null when there are no frames.
    return m_frames.empty() ? nullptr : m_frames[0].get();
}

size_t RenderBrowser::GetFrameCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

void RenderBrowser::BodyChanged(int index, const std::u16string& name, const CefString& value) {
    WireWriter writer(WireType::kBodyChanged);
    writer.I32(index).Str(name).Str(value.ToString16());
    Sender sender;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The sender is copied under the lock and called without holding m_mutex.
        sender = m_sender;
    }
    if (sender) sender(writer.Frame());
}

bool RenderBrowser::SendProcessMessage(CefProcessId targetProcess,
                                       CefRefPtr<CefProcessMessage> message) {
    // Only the browser process can be a target; any other target, or a null message, is refused.
    if (targetProcess != PID_BROWSER || !message) return false;
    WireWriter writer(WireType::kToBrowser);
    writer.Str(message->GetName().ToString16());
    WriteList(writer, message->GetArgumentList());
    Sender sender;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sender = m_sender;
    }
    return sender && sender(writer.Frame());
}

}  // namespace cefimpl
