/*
 * Keeps the X agent told where one panel's Chromium window belongs. The constructor starts a
 * thread that looks at the panel's Win32 geometry every kLookMs milliseconds through Look, and
 * sends a place command only when the result differs from the last one sent. Stop sets the stop
 * event and joins that thread before it sends forget, so no place command can follow the forget.
 */
#include "cef/backend/chromium/PanelWindowControl.h"

namespace cefimpl::chromium {
namespace {

constexpr DWORD kLookMs = 100;

}  // namespace

PanelWindowControl::PanelWindowControl(PanelAgent& agent, int key, HWND panel)
    : m_agent(agent), m_key(key), m_panel(panel) {
    m_thread.Start(&PanelWindowControl::Main, this);
}

void PanelWindowControl::Focus() { m_agent.Send(FocusCommand(m_key)); }

void PanelWindowControl::Stop() {
    // A second call does nothing, so the destructor's call after an explicit Stop is harmless.
    if (m_stopped) return;
    m_stopped = true;
    SetEvent(m_stop.get());
    m_thread.Join();
    m_agent.Send(ForgetCommand(m_key));
}

PanelPlacement PanelWindowControl::Look() const {
    const HWND top = GetAncestor(m_panel, GA_ROOT);
    RECT client = {}, frame = {};
    POINT origin = {0, 0};
    // If any query fails, a default placement is returned: hidden, with parent 0.
    if (!top || !GetClientRect(m_panel, &client) || !GetWindowRect(top, &frame) ||
        !ClientToScreen(m_panel, &origin))
        return PanelPlacement();
    // Wine names the X window of a shown top-level window in this property.
    const auto parent = static_cast<unsigned long>(
        reinterpret_cast<ULONG_PTR>(GetPropW(top, L"__wine_x11_whole_window")));
    // A minimised window keeps its visible style but shows nothing.
    const bool visible = IsWindowVisible(m_panel) && !IsIconic(top);
    return PlacementOf({frame.left, frame.top, frame.right, frame.bottom}, origin.x, origin.y,
                       client.right, client.bottom, visible, parent);
}

DWORD WINAPI PanelWindowControl::Main(void* self) {
    auto* control = static_cast<PanelWindowControl*>(self);
    PanelPlacement told;
    bool first = true;
    do {
        const PanelPlacement now = control->Look();
        // The first look is always sent, even a default hidden one, so the agent has a placement
        // for the panel from the start.
        if (first || now != told) control->m_agent.Send(PlaceCommand(control->m_key, now));
        told = now;
        first = false;
    } while (WaitForSingleObject(control->m_stop.get(), kLookMs) == WAIT_TIMEOUT);
    return 0;
}

}  // namespace cefimpl::chromium
