/*
 * Holds a download's latest progress and target path behind one mutex. The backend side replaces
 * the progress through Update or MarkCanceled and sets the path once known. Each client getter
 * reads its own locked copy of the record through State.
 */
#include "cef/backend/DownloadItemImpl.h"

namespace cefimpl {

void CefDownloadItemImpl::Update(const DownloadProgress& progress) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = progress;
}

void CefDownloadItemImpl::SetFullPath(const CefString& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fullPath = path;
}

void CefDownloadItemImpl::MarkCanceled() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Percent, received and total keep their last values. A later Update replaces the whole
    // record, including this flag.
    m_progress.canceled = true;
    m_progress.inProgress = false;
    m_progress.speed = 0;
}

DownloadProgress CefDownloadItemImpl::State() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}

// Each getter takes its own copy, so two getters called in turn may see different updates.
bool CefDownloadItemImpl::IsInProgress() { return State().inProgress; }
bool CefDownloadItemImpl::IsComplete() { return State().complete; }
bool CefDownloadItemImpl::IsCanceled() { return State().canceled; }
int64_t CefDownloadItemImpl::GetCurrentSpeed() { return State().speed; }
int CefDownloadItemImpl::GetPercentComplete() { return State().percent; }
int64_t CefDownloadItemImpl::GetTotalBytes() { return State().total; }
int64_t CefDownloadItemImpl::GetReceivedBytes() { return State().received; }

CefString CefDownloadItemImpl::GetFullPath() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fullPath;
}

}  // namespace cefimpl
