/*
 * Starts the embedded browser engine with fixed settings, and turns its start-up failure code into
 * a resource string id.
 */
#include "app/EngineStart.h"

#include "browser/ClientApp.h"
#include "cef/CefProcess.h"
#include "res/resource.h"

bool EngineStart::Start(HINSTANCE instance, ClientApp* app, const std::wstring& cachePath) {
    CefSettings settings;
    settings.no_sandbox = true;
    // The engine runs its own message loop on a separate thread, so the client's framework loop
    // keeps pumping messages.
    settings.multi_threaded_message_loop = true;
    settings.cache_path = cachePath;
    return cef_initialize(CefMainArgs(instance), settings, app, nullptr) != 0;
}

UINT EngineStart::FailureText(int failure) {
    switch (failure) {
        case CEF_INITIALIZE_NO_BROWSER:
            return IDS_ENGINE_FAILED;  // what to install
        case CEF_INITIALIZE_PROFILE_FAILED:
            return IDS_ENGINE_PROFILE_FAILED;
        case CEF_INITIALIZE_BROWSER_REFUSED:
            return IDS_ENGINE_BROWSER_REFUSED;
        case CEF_INITIALIZE_BROWSER_ENDED:
            return IDS_ENGINE_BROWSER_ENDED;
        case CEF_INITIALIZE_BROWSER_SILENT:
            return IDS_ENGINE_BROWSER_SILENT;
        // Any other failure code gets the general message.
        default:
            return IDS_ENGINE_START_FAILED;
    }
}
