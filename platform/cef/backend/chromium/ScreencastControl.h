// What a panel shows of its page: a screencast at the panel's size while
// the panel is on screen, none while it is hidden (the page runs on; only
// its pictures stop), and a lossless capture in place of the lossy frames
// once the page has been still for a moment.
//
// Frames come on the connection's reader thread and are decoded on a
// FrameDecoder's thread, which also looks at the panel now and then:
// whether its window is shown, whether its size changed, whether the page
// has gone still.
#pragma once

#include "cef/backend/chromium/FrameSurface.h"
#include "cef/backend/chromium/DevToolsConnection.h"
#include "cef/backend/chromium/FrameDecoder.h"
#include "cef/backend/chromium/ScreencastFlow.h"
#include "cef/backend/chromium/StillnessWatch.h"

#include <memory>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class ScreencastControl : public std::enable_shared_from_this<ScreencastControl> {
public:
    ScreencastControl(DevToolsConnection& connection, FrameSurface& surface, HWND window);
    ~ScreencastControl();
    ScreencastControl(const ScreencastControl&) = delete;
    ScreencastControl& operator=(const ScreencastControl&) = delete;

    // Any thread, once the page's session is set up: the panel's pictures
    // begin (if it is shown).
    void Start(const std::string& sessionId);
    // Any thread: the panel's new size, for the frames to come.
    void Resize(int width, int height);
    // Reader thread: a Page.screencastFrame event.
    void Frame(const nlohmann::json& params);
    // Any thread but the decoder's: no more pictures.
    void Stop();

    // Frames the decoder has taken and lossless captures shown, for tests
    // and benchmarks. Any thread.
    uint64_t Captures() const;

private:
    // Decoder thread: shown or hidden, resized, gone still.
    void Tick();
    void Restart(bool shown, int width, int height);
    void CaptureIfStill();
    void Captured(uint64_t capture, const CdpResponse& response);
    void Decoded();
    void Send(const std::string& method, const nlohmann::json& params,
              CdpSession::ResponseHandler onResponse = {});
    bool Shown() const;

    DevToolsConnection& m_connection;
    const HWND m_window;
    std::unique_ptr<FrameDecoder> m_decoder;

    mutable std::mutex m_lock;
    std::string m_sessionId;
    bool m_stopped = false;
    bool m_casting = false;
    int m_width = 0, m_height = 0;          // the panel's
    int m_castWidth = 0, m_castHeight = 0;  // the running screencast's
    std::string m_lastFrame;                // base64, as it came
    ScreencastFlow m_flow;
    StillnessWatch m_still;
    uint64_t m_captures = 0;
};

}  // namespace cefimpl::chromium
