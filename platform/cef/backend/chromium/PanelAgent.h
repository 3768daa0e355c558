// The X agent of a client whose panels show Chromium's own windows (see
// PanelAgentScript): started under Wine through /bin/sh, spoken to through
// two FIFOs whose other ends only the agent holds. The agent ends when our
// writing end closes, however this process ends.
#pragma once

#include "cef/backend/chromium/DevToolsPipe.h"
#include "handles/OwnedThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cefimpl::chromium {

class PanelAgent {
public:
    // Starts the agent with its FIFOs in `folder` (a Windows path of a
    // folder this client alone uses); null with `error` saying why the
    // display cannot have panels of Chromium's windows.
    static std::unique_ptr<PanelAgent> Start(const std::wstring& folder, std::string& error);
    ~PanelAgent();
    PanelAgent(const PanelAgent&) = delete;
    PanelAgent& operator=(const PanelAgent&) = delete;

    // Before any hot key is grabbed: runs on the agent's reader thread with
    // the id of a grabbed hot key that was pressed.
    void OnHotKey(std::function<void(int id)> pressed) { m_hotKey = std::move(pressed); }

    // Any thread: one command line (PanelAgentScript's). A command the agent
    // can no longer take is said once on standard error.
    void Send(const std::string& line);

private:
    explicit PanelAgent(std::unique_ptr<DevToolsPipe> pipe) : m_pipe(std::move(pipe)) {}
    // The agent's reader thread: its lines, until the agent or we end.
    static DWORD WINAPI ReadMain(void* self);
    void Heard(const std::string& line);

    std::function<void(int id)> m_hotKey;
    OwnedThread m_reader;
    std::mutex m_lock;
    std::unique_ptr<DevToolsPipe> m_pipe;
    bool m_failed = false;
};

}  // namespace cefimpl::chromium
