#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"

// The files of a drop or a paste from another program. Only readable local
// regular files are kept (a symbolic link counts by what it points to):
// folders, FIFOs, devices, sockets and names that do not exist are left
// out, since opening a FIFO or a device would hang the window.
class CDroppedFileList {
public:
    // Empties the list and keeps each of the given absolute paths that
    // names such a file, in the given order.
    void SetFromPaths(const VObj::CArray<VObj::CUnicodeString>& paths);
    bool HasFiles() const { return !m_files.IsEmpty(); }
    // Replaces the given list by a copy of the files.
    void GetFiles(VObj::CArray<VObj::CUnicodeString>& files) const { m_files.CopyTo(files); }
    const VObj::CArray<VObj::CUnicodeString>& Files() const { return m_files; }

private:
    VObj::CArray<VObj::CUnicodeString> m_files;
};
