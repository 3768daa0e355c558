// A text of the engine's (cef/CefResource.h) as the application's string
// table words it, or the engine's English when the table lacks it.
#pragma once

#include <string>

namespace cefimpl {

std::wstring EngineText(unsigned id);

}  // namespace cefimpl
