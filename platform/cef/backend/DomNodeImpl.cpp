/*
 * Keeps an element's attributes in a map guarded by the node's mutex, so reads, writes and
 * snapshots from any thread see the map whole.
 */
#include "cef/backend/DomNodeImpl.h"

namespace cefimpl {

bool CefDOMNodeImpl::HasElementAttribute(const CefString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_attributes.count(name.ToString16()) != 0;
}

CefString CefDOMNodeImpl::GetElementAttribute(const CefString& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_attributes.find(name.ToString16());
    return it == m_attributes.end() ? CefString() : it->second;
}

bool CefDOMNodeImpl::SetElementAttribute(const CefString& name, const CefString& value) {
    // These checks use const fields, so they need no lock. The document node and an empty name are
    // refused; an existing value is overwritten.
    if (!m_isElement || name.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributes[name.ToString16()] = value;
    return true;
}

std::map<std::u16string, CefString> CefDOMNodeImpl::Attributes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can walk it without holding the lock.
    return m_attributes;
}

}  // namespace cefimpl
