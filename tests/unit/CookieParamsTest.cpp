// Cookies as Network.setCookie parameters, and UTC times as seconds.
#include "cef/backend/chromium/CookieParams.h"

#include <gtest/gtest.h>

namespace {

using namespace cefimpl::chromium;
using nlohmann::json;

// seconds is the exact double SecondsSinceEpoch must give, fractions included.
struct TimeCase {
    UtcTime time;
    double seconds;
};

TEST(CookieParams, CountsSecondsFromTheEpoch) {
    // One day and one second, plus 500 ms, is 86401.5. 2000-03-01 is twelve hours after noon on
    // 2000-02-29: 951825600 + 43200 = 951868800.
    const TimeCase cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 2, 0, 0, 1, 500}, 86401.5},
        {{2000, 2, 29, 12, 0, 0, 0}, 951825600},  // a leap day of a century's leap year
        {{2000, 3, 1, 0, 0, 0, 0}, 951868800},
        {{2038, 1, 19, 3, 14, 8, 0}, 2147483648.0},  // past 32-bit seconds
        {{1969, 12, 31, 23, 59, 59, 0}, -1},
        {{1601, 1, 1, 0, 0, 0, 0}, -11644473600.0},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(SecondsSinceEpoch(c.time), c.seconds)
            << c.time.year << "-" << c.time.month << "-" << c.time.dayOfMonth;
    }
}

TEST(CookieParams, RefusesTimesThatDoNotExist) {
    // Each time has exactly one field out of range. The leap day is refused for 1900 but accepted
    // for 2000 above.
    const UtcTime refused[] = {
        {1900, 2, 29, 0, 0, 0, 0},  // 1900 was no leap year
        {2023, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
        {0, 0, 0, 0, 0, 0, 0},  // what an unset time holds
    };
    for (const UtcTime& t : refused)
        EXPECT_EQ(SecondsSinceEpoch(t), std::nullopt) << t.year << "-" << t.month;
}

// A name and value only: no domain, path, expiry or flags.
CookieFields Marker() {
    CookieFields cookie;
    // Built, not assigned from the literals: GCC 12 warns falsely
    // (-Wrestrict) about assigning a short char16_t literal once inlined.
    cookie.name = std::u16string(u"plover");
    cookie.value = std::u16string(u"1");
    return cookie;
}

TEST(CookieParams, ASessionCookieForThePagesOrigin) {
    // The page URL is cut down to its origin plus "/". Path, secure and httpOnly are always
    // present, while domain and expires appear only when set.
    EXPECT_EQ(SetCookieParams(Marker(), u"http://127.0.0.1:8080/game/index.html?x=1"),
              json::parse(R"({"name":"plover","value":"1","url":"http://127.0.0.1:8080/","path":"/",
                              "secure":false,"httpOnly":false})"));
}

TEST(CookieParams, AllFieldsGoAlong) {
    CookieFields cookie = Marker();
    cookie.value = std::u16string(u"\u4E2D");
    cookie.domain = u".example.com";
    cookie.path = u"forum";
    cookie.httpOnly = true;
    cookie.expires = UtcTime{2030, 1, 1, 0, 0, 0, 0};
    // The scheme is lowercased, and the path "forum" gains a leading slash, both in path and at
    // the end of url. 2030-01-01 gives 1893456000 seconds.
    EXPECT_EQ(SetCookieParams(cookie, u"HTTP://www.example.com"),
              json::parse(R"({"name":"plover","value":"中","url":"http://www.example.com/forum",
                              "path":"/forum","secure":false,"httpOnly":true,"domain":".example.com",
                              "expires":1893456000.0})"));
}

TEST(CookieParams, ASecureCookieIsSetThroughHttps) {
    CookieFields cookie = Marker();
    cookie.secure = true;
    for (const char16_t* url : {u"http://portal.test/a", u"https://portal.test/b"}) {
        // A secure cookie is set through https whatever the page's scheme, keeping host and giving
        // the root path.
        EXPECT_EQ((*SetCookieParams(cookie, url))["url"], "https://portal.test/");
    }
}

TEST(CookieParams, RefusesUrlsWithoutAnHttpOriginAndBadExpiries) {
    // Each URL lacks an http or https scheme with a host, and each is refused.
    for (const char16_t* url : {u"", u"portal.test/", u"ftp://portal.test/", u"http://",
                                u"http:///path", u"about:blank", u"file:///C:/x"}) {
        EXPECT_EQ(SetCookieParams(Marker(), url), std::nullopt);
    }
    CookieFields cookie = Marker();
    cookie.expires = UtcTime{2023, 2, 29, 0, 0, 0, 0};
    // One impossible expiry refuses the whole cookie rather than dropping the expiry.
    EXPECT_EQ(SetCookieParams(cookie, u"http://portal.test/"), std::nullopt);
}

}  // namespace

// A name holding "=" is split at its first "=". The rest, another "=" and the value become the
// wire value, so "a=b=c" with "v" gives "a" and "b=c=v".
TEST(CookieParams, ANameWithAnEqualsSignPutsTheSameTextOnTheWire) {
    const struct {
        std::u16string name, value, wireName, wireValue;
    } cases[] = {
        {u"plover=1", u"", u"plover", u"1="},
        {u"a=b=c", u"v", u"a", u"b=c=v"},
        {u"=x", u"", u"", u"x="},
        {u"plain", u"v", u"plain", u"v"},
    };
    for (const auto& c : cases) {
        CookieFields cookie;
        cookie.name = c.name;
        cookie.value = c.value;
        CookieFields sent = AsSentOnTheWire(cookie);
        EXPECT_EQ(sent.name, c.wireName);
        EXPECT_EQ(sent.value, c.wireValue);
        // What a server reads back is what "name=value" would have said.
        EXPECT_EQ(sent.name + u"=" + sent.value, c.name + u"=" + c.value);
    }
}
