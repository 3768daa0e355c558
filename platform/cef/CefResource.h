// Ids of the texts the engine shows a player inside a browser window, usable
// from both C++ and the resource compiler. The ids are the engine's, the
// words the application's: its string table holds them in its own
// language, as it does the framework's strings. A program without them
// (the engine's own tests) gets the engine's English.
#pragma once

// A panel coming back by itself after its page crashed or its browser ended.
#define IDS_CEF_PAGE_RECOVERING 0xF200
#define IDS_CEF_BROWSER_RESTARTING 0xF201
// A panel that did not come back by itself: the band says so and that a
// click on it tries again.
#define IDS_CEF_PAGE_CRASHED 0xF202
#define IDS_CEF_BROWSER_ENDED 0xF203
#define IDS_CEF_PAGE_NOT_OPENED 0xF204
// A browser that never came at the client's start: ended at once, or
// silent. The application words them as it words a start that fails.
#define IDS_CEF_BROWSER_START_ENDED 0xF205
#define IDS_CEF_BROWSER_START_SILENT 0xF206
