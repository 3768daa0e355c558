/*
 * Checks each cookie against the URL it is set for and hands accepted ones to the running engine
 * backend. SetCookie accepts only on the IO thread. There it parses the URL with CefParseURL and
 * requires an http, https, ws or wss host. It refuses a secure cookie for a plain scheme, then
 * matches the cookie's domain against the host. Every attempt goes to the record log, and the
 * outcome goes to the optional callback, which is posted to the IO thread. The global manager is
 * created on first use and then held by a static for the life of the process.
 */
#include "cef/backend/CookieManagerImpl.h"

#include "cef/backend/AsciiCase.h"

#include "cef/CefUrl.h"
#include "cef/backend/Engine.h"
#include "cef/backend/EngineBackend.h"
#include "cef/backend/RecordLog.h"
#include "cef/backend/ThreadRegistry.h"

namespace cefimpl {
namespace {

// A cookie's domain must be the URL's host or a domain above it.
bool DomainMatches(const std::u16string& host, std::u16string domain) {
    domain = AsciiLower(domain);
    if (!domain.empty() && domain[0] == u'.') domain.erase(0, 1);
    if (domain.empty() || host == domain) return true;
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == u'.';
}

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

}  // namespace

CefRefPtr<CefCookieManagerImpl> CefCookieManagerImpl::Global() {
    // A function-local static: the language makes the first call construct it once, even with
    // several threads calling.
    static CefRefPtr<CefCookieManagerImpl> global = new CefCookieManagerImpl();
    return global;
}

bool CefCookieManagerImpl::Acceptable(const CefString& url, const CefCookie& cookie) {
    CefURLParts parts;
    if (!CefParseURL(url, parts) || parts.host.empty()) return false;
    std::u16string scheme = parts.scheme.ToString16();
    if (scheme != u"http" && scheme != u"https" && scheme != u"ws" && scheme != u"wss") {
        return false;
    }
    // A secure cookie is accepted only over https or wss.
    if (cookie.secure && scheme != u"https" && scheme != u"wss") return false;
    return DomainMatches(parts.host.ToString16(), cookie.domain.ToString16());
}

bool CefCookieManagerImpl::SetCookie(const CefString& url, const CefCookie& cookie,
                                     CefRefPtr<CefSetCookieCallback> callback) {
    // Off the IO thread the cookie is refused without any check and logged as "wrong-thread".
    bool onIo = ThreadRegistry::IsCurrent(TID_IO);
    bool accepted = onIo && Acceptable(url, cookie);
    if (accepted) {
        if (EngineBackend* backend = Engine::Get().Backend()) backend->SetCookie(url, cookie);
    }
    // Every call is logged, accepted or not, with the boolean fields written as "1" or "0".
    RecordLog::Add(0, "cookie",
                   {url.ToString16(), cookie.name.ToString16(), cookie.value.ToString16(),
                    cookie.domain.ToString16(), cookie.path.ToString16(), Flag(cookie.secure),
                    Flag(cookie.httponly), Flag(cookie.has_expires), onIo ? u"io" : u"wrong-thread",
                    accepted ? u"set" : u"refused"});
    if (callback)
        ThreadRegistry::Post(TID_IO, [callback, accepted] { callback->OnComplete(accepted); });
    return accepted;
}

}  // namespace cefimpl

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
    // The manager is ready at once; only the completion notice is posted to the IO thread.
    if (callback) cefimpl::ThreadRegistry::Post(TID_IO, [callback] { callback->OnComplete(); });
    return cefimpl::CefCookieManagerImpl::Global().get();
}
