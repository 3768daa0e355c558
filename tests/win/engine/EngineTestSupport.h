// Waiting in the tests' main thread, which owns the browsers' parent
// windows: engine threads reach it by SendMessageW, so every wait pumps.
#pragma once

#include "Pumping.h"
#include "TestClient.h"

#include "cef/CefBrowser.h"

#include <filesystem>
#include <functional>
#include <string>

// A child browser of `parent` with `client`, once the engine reported it
// and (for a non-empty url) its render process made the main frame's
// script context. Null when that does not happen in time.
CefRefPtr<CefBrowser> OpenBrowser(CefRefPtr<TestClient> client, HWND parent,
                                  const CefString& url = "http://page.test/");

std::u16string U16(const std::string& utf8);

// A file's whole content; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

// Deletes a folder and what it holds, in one pass: what cannot go stays.
// (The C++ library's remove_all was once seen to spin without end on a
// browser profile just left by Chromium.)
void RemoveTree(const std::wstring& folder);
