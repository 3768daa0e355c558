// The browser engine's start in the client process, and the message that
// tells the player why it did not start.
#pragma once

#include <windows.h>

#include <string>

class ClientApp;

class EngineStart {
public:
    // Starts the engine with its cache under `cachePath`; true when it runs.
    static bool Start(HINSTANCE instance, ClientApp* app, const std::wstring& cachePath);
    // The string id that says why the engine did not start.
    static UINT FailureText(int failure);
};
