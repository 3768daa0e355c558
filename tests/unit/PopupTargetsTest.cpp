// The windows pages hold (window.open) matched with the targets Chromium
// made for them, whichever comes first, and what becomes of each target.
#include "cef/backend/chromium/PopupTargets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using cefimpl::chromium::PopupTargets;
using Action = PopupTargets::Action;
using Actions = PopupTargets::Actions;

Action Show(const char* target, int browser) { return {Action::kShow, target, browser}; }
// Closing a target involves no browser, so its browser id is 0.
Action CloseTarget(const char* target) { return {Action::kCloseTarget, target, 0}; }
Action CloseBrowser(const char* target, int browser) {
    return {Action::kCloseBrowser, target, browser};
}

// Turns the actions into text, so a mismatch prints both lists in full. The table is indexed by
// a.kind, so its order must follow the kind values.
std::string Describe(const Actions& actions) {
    std::string text;
    for (const Action& a : actions) {
        static const char* const kinds[] = {"show", "close-target", "close-browser"};
        text += std::string(kinds[a.kind]) + " " + a.targetId + " " + std::to_string(a.browserId) +
                "; ";
    }
    return text;
}

TEST(PopupTargetsTest, EachRequestEndsShownOrClosedWhateverTheOrder) {
    // One request from frame F; `steps` play the events in their order and
    // everything they asked for is gathered.
    using Step = std::function<Actions(PopupTargets&, const std::string& ticket)>;
    // Every step uses target "T" from frame "F" and browser 7. Only Refused and Shown need the
    // request's ticket.
    const Step created = [](PopupTargets& p, const std::string&) { return p.Created("F", "T"); };
    const Step refused = [](PopupTargets& p, const std::string& t) { return p.Refused(t); };
    const Step shown = [](PopupTargets& p, const std::string& t) { return p.Shown(t, 7); };
    const Step gone = [](PopupTargets& p, const std::string&) { return p.BrowserGone(7); };
    const Step destroyed = [](PopupTargets& p, const std::string&) { return p.Destroyed("T"); };
    const struct {
        const char* what;
        bool targetFirst;  // Chromium names the target before the page's request arrives
        std::vector<Step> steps;
        Actions expected;
    } cases[] = {
        {"let open: its browser shows it", false, {created, shown}, {Show("T", 7)}},
        {"the browser before the target", false, {shown, created}, {Show("T", 7)}},
        {"the target before the request", true, {shown}, {Show("T", 7)}},
        {"refused: closed", false, {created, refused}, {CloseTarget("T")}},
        {"refused before the target came: closed when it comes",
         false,
         {refused, created},
         {CloseTarget("T")}},
        {"refused, the target there first", true, {refused}, {CloseTarget("T")}},
        {"its window closed before the target came",
         false,
         {shown, gone, created},
         {CloseTarget("T")}},
        {"shown, then its page closes itself: the window goes",
         false,
         {created, shown, destroyed},
         {Show("T", 7), CloseBrowser("T", 7)}},
        {"shown, then the player closes the window: the page closes its own target",
         false,
         {created, shown, gone, destroyed},
         {Show("T", 7)}},
        {"opened and closed at once by its page, then let open",
         false,
         {created, destroyed, shown},
         {CloseBrowser("T", 7)}},
        {"opened and closed at once, then refused: nothing left to do",
         false,
         {created, destroyed, refused},
         {}},
        {"no answer yet: the target waits", false, {created}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PopupTargets popups;
        Actions actions;
        // Created before Asked returns nothing, because no request waits; the target is kept until
        // a request from F meets it.
        if (c.targetFirst) {
            EXPECT_TRUE(popups.Created("F", "T").empty());
        }
        // The ticket from Asked is how Refused and Shown name this request.
        const std::string ticket = popups.Asked("F");
        for (const Step& step : c.steps) {
            Actions more = step(popups, ticket);
            actions.insert(actions.end(), more.begin(), more.end());
        }
        EXPECT_EQ(Describe(actions), Describe(c.expected));
    }
}

// Targets go to requests from the same frame first come, first served. G's target pairs with G's
// request whatever the order.
TEST(PopupTargetsTest, RequestsMeetTheirTargetsInOrderPerOpeningFrame) {
    PopupTargets popups;
    const std::string first = popups.Asked("F");
    const std::string other = popups.Asked("G");
    const std::string second = popups.Asked("F");
    EXPECT_NE(first, second);
    EXPECT_TRUE(popups.Created("G", "TG").empty());
    EXPECT_TRUE(popups.Created("F", "T1").empty());
    EXPECT_TRUE(popups.Created("F", "T2").empty());
    // Refusing the second request from F closes T2, not T1, which shows the pairing follows order.
    EXPECT_EQ(Describe(popups.Refused(second)), Describe({CloseTarget("T2")}));
    EXPECT_EQ(Describe(popups.Shown(first, 3)), Describe({Show("T1", 3)}));
    EXPECT_EQ(Describe(popups.Shown(other, 4)), Describe({Show("TG", 4)}));
    // An unknown target's end, or one shown no more, changes nothing.
    EXPECT_TRUE(popups.Destroyed("elsewhere").empty());
    // Browser 3 is already gone, so T1's later end closes nothing, while TG still shown in 4 takes
    // browser 4 with it.
    EXPECT_EQ(Describe(popups.BrowserGone(3)), "");
    EXPECT_TRUE(popups.Destroyed("T1").empty());
    EXPECT_EQ(Describe(popups.Destroyed("TG")), Describe({CloseBrowser("TG", 4)}));
}

TEST(PopupTargetsTest, AfterTheBrowserEndedNothingOfTheOldTargetsIsShown) {
    PopupTargets popups;
    const std::string ticket = popups.Asked("F");
    EXPECT_TRUE(popups.Created("F", "T").empty());
    popups.Clear();
    // The popup browser made meanwhile has no window to show.
    EXPECT_EQ(Describe(popups.Shown(ticket, 9)), Describe({CloseBrowser("", 9)}));
    // A target met early, before the end, is not given to a later request.
    EXPECT_TRUE(popups.Created("F", "old").empty());
    // This second Clear also drops "old", which came with no request waiting, so the later request
    // waits for "new".
    popups.Clear();
    const std::string later = popups.Asked("F");
    // Shown before its target: nothing happens until Created, which then shows "new" in browser
    // 10.
    EXPECT_TRUE(popups.Shown(later, 10).empty());
    EXPECT_EQ(Describe(popups.Created("F", "new")), Describe({Show("new", 10)}));
}

}  // namespace
