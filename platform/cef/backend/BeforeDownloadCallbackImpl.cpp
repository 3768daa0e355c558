/*
 * Records whether the client let a download go on. The first Continue records the path and starts
 * it; destruction without Continue records a refusal and calls the refusal function.
 */
#include "cef/backend/BeforeDownloadCallbackImpl.h"

#include "cef/backend/RecordLog.h"

namespace cefimpl {

CefBeforeDownloadCallbackImpl::~CefBeforeDownloadCallbackImpl() {
    if (m_continued) return;
    RecordLog::Add(m_browserId, "download", {u"", u"refused"});
    if (m_refused) m_refused();
}

void CefBeforeDownloadCallbackImpl::Continue(const CefString& downloadPath, bool showDialog) {
    if (m_continued.exchange(true)) return;
    RecordLog::Add(m_browserId, "download",
                   {downloadPath.ToString16(), showDialog ? u"dialog" : u"no-dialog"});
    m_start(downloadPath, showDialog);
}

}  // namespace cefimpl
