#include "cef/backend/chromium/NoticeBand.h"

#include "handles/ScopedGdi.h"

#include <windowsx.h>

#include <algorithm>

namespace cefimpl::chromium {
namespace {

constexpr int kNoticeHeight = 40;

}  // namespace

bool NoticeBand::Show(const std::wstring& notice, bool retryable) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_retryable = retryable;
    if (m_notice == notice) return false;
    m_notice = notice;
    return true;
}

void NoticeBand::Paint(HDC dc, const RECT& client) const {
    std::wstring notice;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        notice = m_notice;
    }
    if (notice.empty()) return;
    RECT band = {client.left, client.top, client.right, client.top + kNoticeHeight};
    SetDCBrushColor(dc, RGB(255, 244, 206));
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // The dialog font has no Chinese at a readable size: the client's own
    // face (SimSun, which the Wine prefix maps to a CJK font) is asked for.
    struct BandFont {
        HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH, L"SimSun");
        ~BandFont() {
            if (font) DeleteObject(font);
        }
    } bandFont;
    ScopedSelectObject selected(
        dc, bandFont.font ? static_cast<HGDIOBJ>(bandFont.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(90, 60, 0));
    // A notice of two lines (what failed, what to do) is centred as a block.
    UINT format = DT_CENTER | DT_NOPREFIX;
    if (notice.find(L'\n') == std::wstring::npos) {
        format |= DT_VCENTER | DT_SINGLELINE;
    } else {
        RECT measured = band;
        DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &measured,
                  format | DT_CALCRECT);
        band.top += std::max(0L, (kNoticeHeight - (measured.bottom - measured.top)) / 2);
    }
    DrawTextW(dc, notice.c_str(), static_cast<int>(notice.size()), &band, format);
}

bool NoticeBand::Takes(UINT message, LPARAM lParam, bool& retry) const {
    retry = false;
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP) return false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_retryable || GET_Y_LPARAM(lParam) >= kNoticeHeight) return false;
    }
    retry = message == WM_LBUTTONUP;
    return true;
}

}  // namespace cefimpl::chromium
