/*
 * Searches a remote folder from a snapshot: FindFirst fetches the listing once and keeps the
 * matching names, and FindNext walks them without using the connection, until Close permits
 * another search.
 */
#include "platform/inet/FtpFileFind.h"

#include "platform/veltobj/Exception.h"

namespace Internet {

namespace {

bool MatchFrom(const std::u16string_view pattern, const std::u16string_view name) {
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == u'*') {
        // Skip runs up to the full length, so a final star can take everything; "*b" on "ab" fails
        // at skip 0 and matches at skip 1.
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (MatchFrom(pattern.substr(1), name.substr(skip)))
                return true;
        return false;
    }
    if (name.empty() || (pattern[0] != u'?' && pattern[0] != name[0]))
        return false;
    return MatchFrom(pattern.substr(1), name.substr(1));
}

} // namespace

bool CFtpFileFind::Matches(const VObj::CUnicodeString& pattern, const VObj::CUnicodeString& name) {
    // Matched literally, this pattern would refuse names without a dot, such as "README".
    if (pattern == u"*.*")
        return true;
    return MatchFrom(pattern.View(), name.View());
}

bool CFtpFileFind::FindFirst(CFtpConnection& connection, const VObj::CUnicodeString& pattern) {
    VOBJ_VERIFY(!m_open);
    std::vector<VObj::CUnicodeString> names = connection.ListNames();
    m_names.clear();
    for (VObj::CUnicodeString& name : names)
        if (Matches(pattern, name))
            m_names.push_back(std::move(name));
    // Set only after ListNames has returned, so a failed listing leaves no search open; a search
    // without matches still needs Close.
    m_open = true;
    m_next = 0;
    return FindNext();
}

bool CFtpFileFind::FindNext() {
    VOBJ_VERIFY(m_open);
    if (m_next >= m_names.size()) {
        m_current.Empty();
        return false;
    }
    m_current = m_names[m_next++];
    return true;
}

const VObj::CUnicodeString& CFtpFileFind::GetFileName() const {
    return m_current;
}

void CFtpFileFind::Close() {
    m_open = false;
    m_names.clear();
    m_current.Empty();
}

} // namespace Internet
