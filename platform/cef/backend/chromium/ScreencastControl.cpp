#include "cef/backend/chromium/ScreencastControl.h"

#include "cef/backend/chromium/JsonField.h"

namespace cefimpl::chromium {
namespace {

using Json = nlohmann::json;

// Good enough for moving pictures, small enough to encode and decode at
// screen rates; a page that stops moving is shown losslessly.
constexpr int kScreencastQuality = 80;
// How often the decoder's thread looks at the panel when no frame comes.
constexpr DWORD kLookMs = 100;

}  // namespace

ScreencastControl::ScreencastControl(DevToolsConnection& connection, FrameSurface& surface,
                                     HWND window)
    : m_connection(connection), m_window(window) {
    m_decoder = std::make_unique<FrameDecoder>(
        surface, window, [this] { Tick(); }, kLookMs);
}

ScreencastControl::~ScreencastControl() { Stop(); }

void ScreencastControl::Start(const std::string& sessionId) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopped || !m_sessionId.empty()) return;
        m_sessionId = sessionId;
    }
    m_decoder->Start();
}

void ScreencastControl::Resize(int width, int height) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_width = width;
    m_height = height;
}

void ScreencastControl::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopped) return;
        m_stopped = true;
    }
    m_decoder->Stop();
}

uint64_t ScreencastControl::Captures() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_captures;
}

bool ScreencastControl::Shown() const {
    if (!m_window || !IsWindowVisible(m_window)) return false;
    // A minimised window keeps its visible style but shows nothing.
    return !IsIconic(GetAncestor(m_window, GA_ROOT));
}

// ---- Frames (reader thread) -----------------------------------------------------------

void ScreencastControl::Frame(const Json& params) {
    const int64_t ackId = IntField(params, "sessionId");
    std::string data = StringField(params, "data");
    std::optional<int64_t> ack;
    bool same;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // What was on its way when the panel was hidden is not shown.
        if (m_stopped || !m_casting) return;
        // The same picture again (a capture makes the page draw once more):
        // nothing moved, nothing needs decoding, and the lossless picture
        // of a still page stays.
        same = data == m_lastFrame;
        if (same) {
            ack = ackId;
        } else {
            m_lastFrame = data;
            m_still.Moved(GetTickCount64());
            ack = m_flow.Received(ackId);
        }
    }
    if (ack) Send("Page.screencastFrameAck", {{"sessionId", *ack}});
    if (!same) m_decoder->Push(std::move(data), [this] { Decoded(); });
}

void ScreencastControl::Decoded() {
    std::optional<int64_t> ack;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ack = m_flow.Done();
    }
    if (ack) Send("Page.screencastFrameAck", {{"sessionId", *ack}});
}

// ---- Looking at the panel (decoder thread) --------------------------------------------

void ScreencastControl::Tick() {
    const bool shown = Shown();
    int width, height;
    bool change;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        width = m_width;
        height = m_height;
        change = shown != m_casting || (shown && (width != m_castWidth || height != m_castHeight));
    }
    if (change) Restart(shown, width, height);
    CaptureIfStill();
}

void ScreencastControl::Restart(bool shown, int width, int height) {
    bool wasCasting;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        wasCasting = m_casting;
        m_casting = shown;
        m_castWidth = width;
        m_castHeight = height;
        m_flow.Reset();
        m_still.Reset();
        m_lastFrame.clear();
        // A still page may send no frame at all when its screencast starts:
        // it is captured in a moment all the same.
        if (shown) m_still.Moved(GetTickCount64());
    }
    if (wasCasting) Send("Page.stopScreencast", Json::object());
    if (!shown) return;
    Json params = {{"format", "jpeg"}, {"quality", kScreencastQuality}, {"everyNthFrame", 1}};
    // Frames never bigger than the panel, whatever the page's own size.
    if (width > 0 && height > 0) {
        params["maxWidth"] = width;
        params["maxHeight"] = height;
    }
    // A page just made may not take it yet ("not attached to an active
    // page"): the next look tries again.
    std::weak_ptr<ScreencastControl> weak = weak_from_this();
    Send("Page.startScreencast", params, [weak](const CdpResponse& started) {
        auto self = weak.lock();
        if (!self || started.ok) return;
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_casting = false;
    });
}

void ScreencastControl::CaptureIfStill() {
    std::optional<uint64_t> capture;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_casting) capture = m_still.CaptureDue(GetTickCount64());
    }
    if (!capture) return;
    std::weak_ptr<ScreencastControl> weak = weak_from_this();
    const uint64_t number = *capture;
    Send("Page.captureScreenshot", {{"format", "png"}, {"optimizeForSpeed", true}},
         [weak, number](const CdpResponse& response) {
             if (auto self = weak.lock()) self->Captured(number, response);
         });
}

// Reader thread: the lossless picture of a still page.
void ScreencastControl::Captured(uint64_t capture, const CdpResponse& response) {
    if (!response.ok) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopped || !m_casting || !m_still.Fresh(capture)) return;
        ++m_captures;
    }
    m_decoder->Push(StringField(response.result, "data"), {});
}

void ScreencastControl::Send(const std::string& method, const Json& params,
                             CdpSession::ResponseHandler onResponse) {
    std::string sessionId;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopped) return;
        sessionId = m_sessionId;
    }
    m_connection.Command(method, params, sessionId, std::move(onResponse));
}

}  // namespace cefimpl::chromium
