// The test backend's page: loads, and every automation operation reaching
// the client's callback (or the render side) as a real page's event would.
#include "BrowserTest.h"

#include "cef/CefTesting.h"

#include <algorithm>
#include <memory>

namespace {

using namespace cef_testing;

using PageTest = BrowserTest;

// Event names in arrival order, leaving out render-side process messages, so the load's sequence
// can be compared exactly.
std::vector<std::string> Names(const std::vector<ClientEvent>& events) {
    std::vector<std::string> names;
    for (const ClientEvent& e : events) {
        if (e.name != "OnProcessMessageReceived") names.push_back(e.name);
    }
    return names;
}

// ---- Loads -------------------------------------------------------------------------

TEST_F(PageTest, LoadUrlCompletesALoadOnItsOwn) {
    // Created before the load, so that the load's records are among those it waits for.
    RecordCursor records;
    ASSERT_TRUE(Load("http://page.test/login"));
    // A single LoadURL must produce the whole sequence on its own, with the loading state reported
    // once on entry and once on leaving.
    EXPECT_EQ(Names(s_client->Events()),
              (std::vector<std::string>{"OnBeforeBrowse", "OnAddressChange", "OnLoadingStateChange",
                                        "OnLoadStart", "OnLoadEnd", "OnLoadingStateChange"}));
    ClientEvent browse, end;
    ASSERT_TRUE(s_client->WaitFor("OnBeforeBrowse", &browse));
    // The browse event carries the address and the request method.
    EXPECT_EQ(browse.texts, (std::vector<std::u16string>{u"http://page.test/login", u"GET"}));
    ASSERT_TRUE(s_client->WaitFor("OnLoadEnd", &end));
    EXPECT_EQ(end.numbers, (std::vector<long long>{200, 1}));
    // The first loading-state change reports that loading started.
    EXPECT_EQ(s_client->EventsNamed("OnLoadingStateChange")[0].numbers[0], 1);
    EXPECT_EQ(s_browser->GetMainFrame()->GetURL(), CefString("http://page.test/login"));
    EXPECT_FALSE(s_browser->IsLoading());
    // The load-url record holds the address and nothing else.
    EXPECT_TRUE(records.WaitFor("load-url", Id(), nullptr, [](const Record& r) {
        return r.fields == std::vector<std::u16string>{u"http://page.test/login"};
    }));
    // In a navigation record, fields[1] is the verdict, here "allowed".
    EXPECT_TRUE(records.WaitFor("navigation", Id(), nullptr,
                                [](const Record& r) { return r.fields[1] == u"allowed"; }));
}

TEST_F(PageTest, ACanceledNavigationLoadsNothing) {
    ASSERT_TRUE(Load("http://page.test/stay"));
    s_client->Clear();
    // From here on the client refuses every navigation, so the load below must stop before the
    // address changes.
    s_client->cancelNavigations = true;
    RecordCursor records;
    s_browser->GetMainFrame()->LoadURL("http://page.test/refused");
    ASSERT_TRUE(records.WaitFor("navigation", Id(), nullptr, [](const Record& r) {
        return r.fields == std::vector<std::u16string>{u"http://page.test/refused", u"canceled"};
    }));
    // Waits 100 ms so that a late address change would have arrived. Then both the events and the
    // frame's URL must show nothing moved.
    PumpFor(100);
    EXPECT_TRUE(s_client->EventsNamed("OnAddressChange").empty());
    EXPECT_EQ(s_browser->GetMainFrame()->GetURL(), CefString("http://page.test/stay"));
}

TEST_F(PageTest, ReloadIgnoringTheCacheLoadsTheCurrentAddressAgain) {
    ASSERT_TRUE(Load("http://page.test/again"));
    s_client->Clear();
    RecordCursor records;
    s_browser->ReloadIgnoreCache();
    // The reload record carries the address in effect at the time of the reload, which is the last
    // one loaded.
    EXPECT_TRUE(records.WaitFor("reload-ignore-cache", Id(), nullptr, [](const Record& r) {
        return r.fields == std::vector<std::u16string>{u"http://page.test/again"};
    }));
    // texts[1] of a load end is the frame's address, and texts[0] is the frame's name.
    EXPECT_TRUE(s_client->WaitFor("OnLoadEnd", nullptr, [](const ClientEvent& e) {
        return e.texts[1] == u"http://page.test/again";
    }));
}

TEST_F(PageTest, HistoryAllowsGoingBackAfterASecondLoad) {
    ASSERT_TRUE(Load("http://page.test/one"));
    ASSERT_TRUE(Load("http://page.test/two"));
    EXPECT_TRUE(s_browser->CanGoBack());
    EXPECT_FALSE(s_browser->CanGoForward());
    ClientEvent last = s_client->EventsNamed("OnLoadingStateChange").back();
    // In the callback's order: not loading, can go back, cannot go forward. This matches CanGoBack
    // and CanGoForward above.
    EXPECT_EQ(last.numbers, (std::vector<long long>{0, 1, 0}));
}

TEST_F(PageTest, FinishLoadEndsInEveryFrameThenGoesIdle) {
    // Three frames finish with status 404. Each gets its own load end and script context before
    // the browser goes idle.
    ASSERT_TRUE(FinishLoad(Id(), 3, 404, u"http://page.test/frames"));
    // The main frame's name is empty; the sub-frames are named frame1 and frame2.
    for (const char16_t* name : {u"", u"frame1", u"frame2"}) {
        EXPECT_TRUE(s_client->WaitForContext(name)) << CefString(name).ToString();
    }
    ASSERT_TRUE(s_client->WaitFor("OnLoadingStateChange"));
    std::vector<ClientEvent> ends = s_client->EventsNamed("OnLoadEnd");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].texts[0], u"");
    EXPECT_EQ(ends[1].texts[0], u"frame1");
    EXPECT_EQ(ends[2].texts[0], u"frame2");
    for (const ClientEvent& end : ends) EXPECT_EQ(end.numbers[0], 404);
    // The last loading-state change reports idle, after every frame's load end.
    EXPECT_EQ(s_client->EventsNamed("OnLoadingStateChange").back().numbers[0], 0);
    EXPECT_EQ(s_browser->GetFrameCount(), 3u);
    EXPECT_EQ(s_browser->GetMainFrame()->GetURL(), CefString("http://page.test/frames"));
}

// ---- Display and load events -------------------------------------------------------------

TEST_F(PageTest, DisplayAndLoadEventsReachTheirCallbacks) {
    ASSERT_TRUE(FinishLoad(Id(), 2, 200, u"http://page.test/events"));
    ASSERT_TRUE(s_client->WaitForContext(u"frame1"));
    // Each case drives one automation call, then expects the named callback with exactly these
    // texts and numbers.
    struct Case {
        std::function<bool()> drive;
        const char* callback;
        std::vector<std::u16string> texts;
        std::vector<long long> numbers;
    } cases[] = {
        {[&] { return ChangeTitle(Id(), u"\u6e38\u620f"); },
         "OnTitleChange",
         {u"\u6e38\u620f"},
         {}},
        {[&] { return ChangeTitle(Id(), u""); }, "OnTitleChange", {u""}, {}},
        {[&] { return ChangeStatus(Id(), u"loading..."); }, "OnStatusMessage", {u"loading..."}, {}},
        {[&] { return ChangeAddress(Id(), 1, u"http://page.test/sub"); },
         "OnAddressChange",
         {u"http://page.test/sub", u"frame1"},
         {0}},
        {[&] { return ChangeLoadingState(Id(), true, false, true); },
         "OnLoadingStateChange",
         {},
         {1, 0, 1}},
        {[&] { return ReportLoadError(Id(), 0, ERR_NAME_NOT_RESOLVED, u"http://gone.test/"); },
         "OnLoadError",
         {u"net::ERR_NAME_NOT_RESOLVED", u"http://gone.test/", u""},
         {-105}},
        {[&] { return ReportLoadError(Id(), 1, ERR_CONNECTION_REFUSED, u"http://x.test/"); },
         "OnLoadError",
         {u"net::ERR_CONNECTION_REFUSED", u"http://x.test/", u"frame1"},
         {-102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        // Cleared before each case, so WaitFor finds this case's event and not an earlier one of
        // the same name.
        s_client->Clear();
        ASSERT_TRUE(c.drive());
        ClientEvent event;
        ASSERT_TRUE(s_client->WaitFor(c.callback, &event));
        EXPECT_EQ(event.texts, c.texts);
        EXPECT_EQ(event.numbers, c.numbers);
        EXPECT_EQ(event.browserId, Id());
    }
}

TEST_F(PageTest, ConsoleMessagesAreSwallowedOnlyWhenTheClientSaysSo) {
    // The same message is recorded as "swallowed" or "logged", depending only on the client's flag
    // at the time.
    for (bool swallow : {true, false}) {
        s_client->swallowConsole = swallow;
        RecordCursor records;
        ASSERT_TRUE(ConsoleMessage(Id(), u"hello"));
        Record record;
        ASSERT_TRUE(records.WaitFor("console", Id(), &record));
        EXPECT_EQ(record.fields[0], swallow ? u"swallowed" : u"logged");
    }
}

// ---- Script and document -------------------------------------------------------------------

TEST_F(PageTest, CallFunctionRunsTheFunctionsHandler) {
    ASSERT_TRUE(Load("http://page.test/script"));
    // One function for each outcome the render side records: handled, a thrown exception with its
    // message, declined by the handler, and no such function.
    struct Case {
        const char16_t* function;
        const char16_t* outcome;
    } cases[] = {
        {u"Report", u"handled"},
        {u"Throw", u"exception: thrown"},
        {u"Decline", u"not-handled"},
        {u"Missing", u"no-function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CefString(c.function).ToString());
        RecordCursor records;
        ASSERT_TRUE(CallFunction(Id(), 0, c.function, {ScriptArg::String(u"caption")}));
        Record record;
        ASSERT_TRUE(records.WaitFor("script-call", Id(), &record));
        // The record's fields are the frame index, the function and the outcome.
        EXPECT_EQ(record.fields, (std::vector<std::u16string>{u"0", c.function, c.outcome}));
    }
}

TEST_F(PageTest, ScriptArgumentsArriveWithTheirTypes) {
    ASSERT_TRUE(Load("http://page.test/arguments"));
    // Six arguments, one of each type plus a default ScriptArg, which the render side reports back
    // in a "Reported" message.
    ASSERT_TRUE(CallFunction(
        Id(), 0, u"Report",
        {ScriptArg::String(u"http://game.test/"), ScriptArg::Int(3), ScriptArg::Double(1.5),
         ScriptArg::Bool(true), ScriptArg::Null(), ScriptArg()}));
    ClientEvent reported;
    ASSERT_TRUE(s_client->WaitFor("OnProcessMessageReceived", &reported, [](const ClientEvent& e) {
        return e.message->GetName() == CefString("Reported");
    }));
    CefRefPtr<CefListValue> args = reported.message->GetArgumentList();
    // Seven entries: the six arguments, then a flag for the thread the handler ran on.
    ASSERT_EQ(args->GetSize(), 7u);
    EXPECT_EQ(args->GetString(0), CefString("http://game.test/"));
    // Only the first argument is a string. Reading the others as strings gives empty text, which
    // shows they weren't turned into strings on the way.
    for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(args->GetString(i).empty()) << i;
    EXPECT_TRUE(args->GetBool(6)) << "ran on the render thread";
}

TEST_F(PageTest, TheFocusedElementIsWhatTheDocumentVisitorSees) {
    ASSERT_TRUE(FinishLoad(Id(), 2, 200, u"http://page.test/focus"));
    ASSERT_TRUE(s_client->WaitForContext(u"frame1"));
    // Each case sets the focus to an element in a frame, with or without a title, then asks the
    // render side what its document visitor sees.
    struct Case {
        int frame;
        bool element, hasTitle;
        std::u16string title;
        bool seesNode, seesTitle;
        const char16_t* focusedFrame;
    } cases[] = {
        {0, true, true, u"\u670d\u52a1\u5668\u4e00", true, true, u""},
        {0, true, true, u"", true, true, u""},
        {0, true, false, u"ignored", true, false, u""},
        {0, false, false, u"", false, false, u""},
        {1, true, true, u"in a sub-frame", true, true, u"frame1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CefString(c.title).ToString());
        ASSERT_TRUE(FocusElement(Id(), c.frame, c.element, c.hasTitle, c.title));
        ClientEvent reply;
        ASSERT_TRUE(Ask(CefProcessMessage::Create("Focused"), "Focused-reply", &reply));
        CefRefPtr<CefListValue> args = reply.message->GetArgumentList();
        EXPECT_EQ(args->GetBool(0), c.seesNode);
        EXPECT_EQ(args->GetBool(1), c.seesTitle);
        // A title is compared only where one is seen; otherwise the reply must hold empty text.
        EXPECT_EQ(args->GetString(2).ToString16(), c.seesTitle ? c.title : u"");
        EXPECT_EQ(args->GetString(4).ToString16(), c.focusedFrame);
        // Focusing an element in frame1 also makes frame1 the browser's focused frame.
        EXPECT_EQ(s_browser->GetFocusedFrame()->GetName().ToString16(), c.focusedFrame);
    }
}

TEST_F(PageTest, TheBodyIsThereUnlessThePageHasNone) {
    ASSERT_TRUE(Load("http://page.test/body"));
    RecordCursor records;
    ClientEvent reply;
    // Sends a SetBodyAttribute message and waits for the "Body-set" reply. The reply's first bool
    // says whether the body took the value.
    auto setScroll = [&](const char* value) {
        CefRefPtr<CefProcessMessage> set = CefProcessMessage::Create("SetBodyAttribute");
        set->GetArgumentList()->SetString(0, "scroll");
        set->GetArgumentList()->SetString(1, value);
        return Ask(set, "Body-set", &reply);
    };
    // Queries the attribute and compares the record: frame index, attribute name, value, and
    // whether a body exists.
    auto query = [&](std::vector<std::u16string> expected) {
        RecordCursor cursor;
        Record record;
        return QueryBodyAttribute(Id(), 0, u"scroll") &&
               cursor.WaitFor("body-attribute", Id(), &record) && record.fields == expected;
    };
    // Before any set, the attribute has no value.
    EXPECT_TRUE(query({u"0", u"scroll", u"", u"body"}));
    ASSERT_TRUE(setScroll("yes"));
    // Setting twice keeps the last value, "no".
    ASSERT_TRUE(setScroll("no"));
    EXPECT_TRUE(reply.message->GetArgumentList()->GetBool(0));
    EXPECT_TRUE(query({u"0", u"scroll", u"no", u"body"}));
    // With no body the set is refused, and the query reports an empty value and "no-body".
    ASSERT_TRUE(SetHasBody(Id(), 0, false));
    ASSERT_TRUE(setScroll("no"));
    EXPECT_FALSE(reply.message->GetArgumentList()->GetBool(0));
    EXPECT_TRUE(query({u"0", u"scroll", u"", u"no-body"}));
}

// ---- Popups, credentials, downloads, menus, dialogs ------------------------------------------

TEST_F(PageTest, APopupTheClientCancelsStaysClosed) {
    // The client refuses popups here, so the request is recorded as canceled and no browser is
    // created.
    s_client->cancelPopups = true;
    RecordCursor records;
    ASSERT_TRUE(RequestPopup(Id(), 0, u"http://page.test/pop", u"_game"));
    Record record;
    ASSERT_TRUE(records.WaitFor("popup", Id(), &record));
    EXPECT_EQ(record.fields,
              (std::vector<std::u16string>{u"http://page.test/pop", u"_game", u"canceled"}));
    ClientEvent asked;
    ASSERT_TRUE(s_client->WaitFor("OnBeforePopup", &asked));
    // The client is asked with the address, the target name and an empty third text.
    EXPECT_EQ(asked.texts, (std::vector<std::u16string>{u"http://page.test/pop", u"_game", u""}));
    // Gives a late OnAfterCreated 100 ms to show up before checking that none came.
    PumpFor(100);
    EXPECT_TRUE(s_client->EventsNamed("OnAfterCreated").empty());
}

TEST_F(PageTest, AnAllowedPopupOpensAsATopLevelBrowser) {
    RecordCursor records;
    ASSERT_TRUE(RequestPopup(Id(), 0, u"http://page.test/window", u"_blank"));
    ClientEvent created;
    ASSERT_TRUE(s_client->WaitFor("OnAfterCreated", &created,
                                  [](const ClientEvent& e) { return e.isPopup; }));
    // The popup has no parent window and is created on the UI thread, as its own browser with a
    // new ID.
    EXPECT_TRUE(created.parentless);
    EXPECT_EQ(created.thread, "UI");
    EXPECT_NE(created.browserId, Id());
    EXPECT_TRUE(records.WaitFor("popup", Id(), nullptr,
                                [](const Record& r) { return r.fields[2] == u"opened"; }));
    EXPECT_TRUE(s_client->WaitFor("OnLoadEnd", nullptr, [&](const ClientEvent& e) {
        return e.browserId == created.browserId && e.texts[1] == u"http://page.test/window";
    }));
    std::vector<int> ids = BrowserIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), created.browserId), ids.end());
    // A forced close must remove the popup's window and take its ID out of the browser list, while
    // the test's own browser stays.
    created.browser->GetHost()->CloseBrowser(true);
    ClientEvent closed;
    EXPECT_TRUE(s_client->WaitFor("OnBeforeClose", &closed, [&](const ClientEvent& e) {
        return e.browserId == created.browserId;
    }));
    EXPECT_EQ(closed.thread, "UI");
    EXPECT_FALSE(IsWindow(created.browser->GetHost()->GetWindowHandle()));
    ids = BrowserIds();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), created.browserId), ids.end());
}

TEST_F(PageTest, CredentialsAreContinuedOrCanceled) {
    // Runs once answering and once refusing. A continued request carries the client's user name
    // and password, and a canceled one carries empty texts.
    for (bool answer : {true, false}) {
        s_client->answerAuth = answer;
        RecordCursor records;
        ASSERT_TRUE(RequestCredentials(Id(), true, u"proxy.test", 3128, u"Game", u"basic"));
        Record record;
        ASSERT_TRUE(records.WaitFor("auth", Id(), &record));
        std::vector<std::u16string> expected =
            answer ? std::vector<std::u16string>{u"continued", u"player", u"pa\u00DFword"}
                   : std::vector<std::u16string>{u"canceled", u"", u""};
        EXPECT_EQ(record.fields, expected);
    }
    ClientEvent asked;
    ASSERT_TRUE(s_client->WaitFor("GetAuthCredentials", &asked));
    EXPECT_EQ(asked.texts, (std::vector<std::u16string>{u"proxy.test", u"Game", u"basic"}));
    // Asked for the main frame, whose request it was.
    EXPECT_EQ(asked.numbers, (std::vector<long long>{1, 3128, 1}));
}

// The first step has an unknown percentage (-1) and an unknown total (0). The last is complete at
// 4096 of 4096 bytes.
TEST_F(PageTest, AContinuedDownloadReportsEveryStep) {
    DownloadProgress first, last;
    first.percent = -1;
    first.speed = 100;
    first.received = 10;
    first.total = 0;
    last.inProgress = false;
    last.complete = true;
    last.percent = 100;
    last.received = last.total = 4096;
    RecordCursor records;
    ASSERT_TRUE(StartDownload(Id(), u"http://page.test/setup.exe", u"setup.exe", {first, last}));
    Record record;
    ASSERT_TRUE(records.WaitFor("download", Id(), &record));
    // The record holds the full path the download goes to and "dialog".
    EXPECT_EQ(record.fields, (std::vector<std::u16string>{u"C:\\downloads\\setup.exe", u"dialog"}));
    // One OnDownloadUpdated call for each progress step, two in all.
    ASSERT_TRUE(PumpUntil([] { return s_client->EventsNamed("OnDownloadUpdated").size() == 2; }));
    std::vector<ClientEvent> updates = s_client->EventsNamed("OnDownloadUpdated");
    CefRefPtr<CefDownloadItem> a = updates[0].item, b = updates[1].item;
    EXPECT_TRUE(a->IsValid() && a->IsInProgress() && !a->IsComplete());
    EXPECT_EQ(a->GetPercentComplete(), -1);
    EXPECT_EQ(a->GetCurrentSpeed(), 100);
    EXPECT_EQ(a->GetReceivedBytes(), 10);
    EXPECT_TRUE(!b->IsInProgress() && b->IsComplete() && !b->IsCanceled());
    EXPECT_EQ(b->GetPercentComplete(), 100);
    EXPECT_EQ(b->GetTotalBytes(), 4096);
    EXPECT_EQ(b->GetFullPath(), CefString("C:\\downloads\\setup.exe"));
    EXPECT_EQ(b->GetURL(), CefString("http://page.test/setup.exe"));
}

TEST_F(PageTest, ADownloadWithoutContinueIsRefused) {
    // Without continue the download gets no path, is recorded as "refused", and never reports
    // progress.
    s_client->continueDownloads = false;
    RecordCursor records;
    ASSERT_TRUE(StartDownload(Id(), u"http://page.test/x.zip", u"x.zip", {DownloadProgress()}));
    Record record;
    ASSERT_TRUE(records.WaitFor("download", Id(), &record));
    EXPECT_EQ(record.fields, (std::vector<std::u16string>{u"", u"refused"}));
    PumpFor(100);
    EXPECT_TRUE(s_client->EventsNamed("OnDownloadUpdated").empty());
}

TEST_F(PageTest, ACanceledDownloadStops) {
    // Three steps are offered, but the client cancels at the first update. That leaves two
    // updates: the first one, and the one showing the cancel.
    s_client->cancelDownloadAtFirstUpdate = true;
    RecordCursor records;
    ASSERT_TRUE(StartDownload(Id(), u"http://page.test/big.zip", u"big.zip",
                              {DownloadProgress(), DownloadProgress(), DownloadProgress()}));
    ASSERT_TRUE(records.WaitFor("download-canceled", Id()));
    std::vector<ClientEvent> updates = s_client->EventsNamed("OnDownloadUpdated");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[1].item->IsCanceled());
    EXPECT_FALSE(updates[1].item->IsInProgress());
}

TEST_F(PageTest, ContextMenusKeepWhatTheClientLeaves) {
    struct Case {
        // flags are the menu's type, entries the items offered, and left the items the client
        // keeps.
        int flags, entries, left;
    } cases[] = {
        {CM_TYPEFLAG_PAGE, 3, 0},
        {CM_TYPEFLAG_FRAME | CM_TYPEFLAG_LINK, 1, 0},
        {CM_TYPEFLAG_LINK, 2, 2},
        {CM_TYPEFLAG_EDITABLE | CM_TYPEFLAG_SELECTION, 4, 4},
    };
    for (const Case& c : cases) {
        RecordCursor records;
        ASSERT_TRUE(OpenContextMenu(Id(), c.flags, c.entries));
        Record record;
        ASSERT_TRUE(records.WaitFor("context-menu", Id(), &record));
        EXPECT_EQ(record.fields, (std::vector<std::u16string>{U16(std::to_string(c.flags)),
                                                              U16(std::to_string(c.left))}));
    }
    ClientEvent asked;
    ASSERT_TRUE(s_client->WaitFor("OnBeforeContextMenu", &asked));
    // The first context-menu callback is the page menu with its three entries.
    EXPECT_EQ(asked.numbers, (std::vector<long long>{CM_TYPEFLAG_PAGE, 3}));
}

TEST_F(PageTest, BeforeUnloadDialogsAreSuppressedOnlyByTheClient) {
    // The before-unload record says "suppressed" only while the client asks for it, and "dialog"
    // otherwise.
    for (bool suppress : {true, false}) {
        s_client->suppressBeforeUnload = suppress;
        RecordCursor records;
        ASSERT_TRUE(BeforeUnload(Id()));
        Record record;
        ASSERT_TRUE(records.WaitFor("before-unload", Id(), &record));
        EXPECT_EQ(record.fields[0], suppress ? u"suppressed" : u"dialog");
    }
}

TEST_F(PageTest, TheHostsFocusIsRecorded) {
    RecordCursor records;
    s_browser->GetHost()->SetFocus(true);
    s_browser->GetHost()->SetFocus(false);
    // Focus and blur are recorded in call order, as "1" then "0".
    ASSERT_TRUE(PumpUntil([&] { return records.Matching("host-focus", Id()).size() == 2; }));
    EXPECT_EQ(records.Matching("host-focus", Id())[0].fields[0], u"1");
    EXPECT_EQ(records.Matching("host-focus", Id())[1].fields[0], u"0");
}

// ---- The window --------------------------------------------------------------------------

// The browser window's picture, as PrintWindow gets it.
class WindowPicture {
public:
    // Prints the window's client area into a memory bitmap the size of that area.
    explicit WindowPicture(HWND window) {
        GetClientRect(window, &m_rect);
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // The bitmap is made compatible with the screen, not with the memory DC, whose default
        // bitmap is monochrome.
        m_bitmap = CreateCompatibleBitmap(screen, m_rect.right, m_rect.bottom);
        ReleaseDC(nullptr, screen);
        // The DC's original bitmap is kept, so the destructor can put it back before deleting
        // ours; a bitmap can't be deleted while it is selected.
        m_old = SelectObject(m_dc, m_bitmap);
        m_printed = PrintWindow(window, m_dc, PW_CLIENTONLY) != FALSE;
    }
    ~WindowPicture() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    bool Printed() const { return m_printed; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // Pixels clearly darker than the background in rows [top, bottom).
    int DarkPixels(int top, int bottom) const {
        int dark = 0;
        for (int y = top; y < bottom; ++y) {
            // A pixel counts as dark when its green channel is below 160. The background's green
            // is 246, so it never counts.
            for (int x = 0; x < m_rect.right; ++x) dark += GetGValue(At(x, y)) < 160 ? 1 : 0;
        }
        return dark;
    }

private:
    RECT m_rect = {};
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    bool m_printed = false;
};

TEST_F(PageTest, TheWindowShowsTheAddressAndTheTitleOnALightBackground) {
    HWND window = s_browser->GetHost()->GetWindowHandle();
    ASSERT_TRUE(IsWindow(window));
    // The browser's window is a child of the test's host window.
    EXPECT_EQ(GetParent(window), s_host->Handle());
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CHILD, WS_CHILD);
    ASSERT_TRUE(Load("http://page.test/picture"));
    ASSERT_TRUE(ChangeTitle(Id(), u""));
    ASSERT_TRUE(s_client->WaitFor("OnTitleChange"));
    WindowPicture untitled(window);
    ASSERT_TRUE(untitled.Printed());
    // The background colour, sampled at a pixel near the corner.
    EXPECT_EQ(untitled.At(1, 1), RGB(246, 246, 240));
    // Rows 8 to 27 hold the address and must have more than 20 dark pixels. Rows 28 to 47 hold the
    // title and must be empty while the title is empty.
    EXPECT_GT(untitled.DarkPixels(8, 28), 20) << "the address";
    EXPECT_EQ(untitled.DarkPixels(28, 48), 0) << "no title yet";
    s_client->Clear();
    ASSERT_TRUE(ChangeTitle(Id(), u"Ashgrove"));
    ASSERT_TRUE(s_client->WaitFor("OnTitleChange"));
    WindowPicture titled(window);
    // Once the title is set, the title rows have more than 20 dark pixels.
    EXPECT_GT(titled.DarkPixels(28, 48), 20) << "the title";
}

// A browser asked for before the client has its handler: it loads all the
// same, and goes when its parent window goes.
TEST(BrowserWithoutClientTest, LoadsAndClosesWithItsParent) {
    RecordCursor records;
    auto host = std::make_unique<HostWindow>();
    CefWindowInfo info;
    // Created as a child with an empty rectangle and no client.
    info.SetAsChild(host->Handle(), RECT{0, 0, 0, 0});
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, nullptr, "http://no-client.test/",
                                              CefBrowserSettings(), nullptr));
    Record created;
    ASSERT_TRUE(records.WaitFor("browser-created", 0, &created));
    int id = created.browserId;
    // fields[1] is the parent window's handle, written as a decimal number.
    EXPECT_EQ(created.fields[1], U16(std::to_string(reinterpret_cast<intptr_t>(host->Handle()))));
    EXPECT_TRUE(records.WaitFor("navigation", id, nullptr, [](const Record& r) {
        return r.fields == std::vector<std::u16string>{u"http://no-client.test/", u"allowed"};
    }));
    EXPECT_TRUE(records.WaitFor("render-started", id));
    // Destroying the parent must close the browser, end its render process with the reason
    // "closed", and drop its ID from the list.
    host.reset();
    EXPECT_TRUE(records.WaitFor("browser-closed", id));
    EXPECT_TRUE(records.WaitFor("render-ended", id, nullptr,
                                [](const Record& r) { return r.fields[1] == u"closed"; }));
    std::vector<int> ids = BrowserIds();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
}

TEST(BrowserWithoutClientTest, IsRefusedForAParentThatIsNoWindow) {
    CefWindowInfo info;
    info.SetAsChild(reinterpret_cast<HWND>(0x7654), RECT{0, 0, 10, 10});
    EXPECT_FALSE(
        CefBrowserHost::CreateBrowser(info, nullptr, "about:blank", CefBrowserSettings(), nullptr));
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(PageTest, AnUnknownBrowserIsRefusedAndABadFrameReported) {
    // No browser has this ID, so each automation call below must be refused and return false.
    const int nobody = 9999;
    const std::function<bool()> calls[] = {
        [] { return FinishLoad(nobody, 1, 200, u""); },
        [] { return ChangeTitle(nobody, u"t"); },
        [] { return ChangeAddress(nobody, 0, u"u"); },
        [] { return ChangeLoadingState(nobody, false, false, false); },
        [] { return ChangeStatus(nobody, u"s"); },
        [] { return ReportLoadError(nobody, 0, -105, u"u"); },
        [] { return ConsoleMessage(nobody, u"c"); },
        [] { return CallFunction(nobody, 0, u"f", {}); },
        [] { return FocusElement(nobody, 0, true, false, u""); },
        [] { return SetHasBody(nobody, 0, true); },
        [] { return QueryBodyAttribute(nobody, 0, u"a"); },
        [] { return RequestPopup(nobody, 0, u"u", u"n"); },
        [] { return RequestCredentials(nobody, false, u"h", 80, u"r", u"s"); },
        [] { return StartDownload(nobody, u"u", u"n", {}); },
        [] { return OpenContextMenu(nobody, 1, 1); },
        [] { return BeforeUnload(nobody); },
        [] { return KillRenderProcess(nobody); },
        [] { return RenderSendsGarbage(nobody, kGarbageOversized); },
    };
    for (const auto& call : calls) EXPECT_FALSE(call());
    EXPECT_EQ(RenderProcessId(nobody), 0u);
    // Garbage of kind 0 is refused even for a real browser.
    EXPECT_FALSE(RenderSendsGarbage(Id(), 0));

    RecordCursor records;
    // For a real browser with a frame index that doesn't exist, the call is accepted. The bad
    // frame is reported afterwards, as an automation-error record.
    ASSERT_TRUE(ChangeAddress(Id(), 7, u"http://page.test/"));
    Record record;
    ASSERT_TRUE(records.WaitFor("automation-error", Id(), &record));
    EXPECT_EQ(record.fields[0], u"no frame 7");
}

}  // namespace
