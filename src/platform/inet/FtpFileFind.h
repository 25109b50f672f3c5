#pragma once

#include "platform/inet/FtpConnection.h"

#include <vector>

namespace Internet {

// A search of the current remote folder for names that match a pattern
// ('*' any run of characters, '?' one; "*.*" matches every name, as it
// does on the servers the station grew up with). Names compare with letter
// case. Failures of the listing raise CInternetException. One thread.
class CFtpFileFind {
public:
    // True when a name matches; it is then GetFileName. A second search
    // before Close is an internal error.
    bool FindFirst(CFtpConnection& connection, const VObj::CUnicodeString& pattern);
    // The next matching name; false when there is none. Without a search
    // an internal error.
    bool FindNext();
    const VObj::CUnicodeString& GetFileName() const;
    void Close();

    static bool Matches(const VObj::CUnicodeString& pattern, const VObj::CUnicodeString& name);

private:
    bool m_open = false;
    std::vector<VObj::CUnicodeString> m_names;
    size_t m_next = 0;
    VObj::CUnicodeString m_current;
};

} // namespace Internet
