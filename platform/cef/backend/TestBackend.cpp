/*
 * Stands in for a real engine. A navigation is completed at once with a fixed series of
 * notifications. Painting draws only the main URL and the title on a flat background.
 */
#include "cef/backend/TestBackend.h"

#include "cef/backend/BrowserHostImpl.h"
#include "handles/ScopedGdi.h"

namespace cefimpl {

std::unique_ptr<EngineBackend> CreateTestBackend() {
    return std::unique_ptr<EngineBackend>(new TestBackend());
}

void TestBackend::Navigate(BrowserHostImpl& browser, int frameIndex, const CefString& url) {
    CefRefPtr<FrameImpl> frame = browser.FrameAt(frameIndex);
    // An index with no frame is ignored.
    if (!frame) return;
    bool main = frame->IsMain();
    if (main) {
        // A new main document has none of the old one's sub-frames.
        browser.SetFrameCount(1);
        // -1 leaves no frame focused, since the old focused sub-frame is gone.
        browser.SetFocusedFrame(-1);
    }
    frame->SetUrl(url);
    browser.NotifyAddressChange(frame, url);
    // Only a main-frame load toggles the loading state, around the start, context and end
    // notifications, in that order.
    if (main) browser.NotifyLoadingState(true, browser.CanGoBack(), browser.CanGoForward());
    browser.NotifyLoadStart(frame);
    browser.SendContextCreated(frame);
    // Every navigation ends with status 200.
    browser.NotifyLoadEnd(frame, 200);
    if (main) browser.NotifyLoadingState(false, browser.CanGoBack(), browser.CanGoForward());
}

void TestBackend::Paint(BrowserHostImpl& browser, HDC dc, const RECT& client) {
    SetDCBrushColor(dc, RGB(246, 246, 240));
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    ScopedSelectObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(64, 64, 64));
    std::wstring lines[] = {browser.MainUrl().ToWString(), browser.Title().ToWString()};
    // Each line is 20 pixels high, inset 8 pixels; text too long for the width ends in an ellipsis
    // instead of wrapping.
    RECT line = {client.left + 8, client.top + 8, client.right - 8, client.top + 28};
    for (const std::wstring& text : lines) {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line,
                  DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        OffsetRect(&line, 0, 20);
    }
}

}  // namespace cefimpl
