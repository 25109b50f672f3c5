#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <QString>

#include <vector>

class QWidget;

namespace Trellis {

// A filter of a file chooser: its name and its patterns in the form
// BuildExtensionFilter gives (" *.bmp; *.tif").
struct CFileFilter {
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Patterns;
};

// Every file and folder chooser of the station goes through this
// interface, so that tests answer them without a display. Called on the
// main thread; each answer is empty when the operator cancelled.
class IFileChoosers {
public:
    virtual ~IFileChoosers() = default;
    // Existing files to open, in the order the chooser gives them.
    virtual std::vector<VObj::CUnicodeString>
    ChooseFilesToOpen(QWidget* owner, const VObj::CUnicodeString& title,
                      const VObj::CUnicodeString& folder, const std::vector<CFileFilter>& filters,
                      bool multiple) = 0;
    // A file to write; the caller asks before replacing one.
    virtual VObj::CUnicodeString ChooseFileToSave(QWidget* owner, const VObj::CUnicodeString& title,
                                                  const VObj::CUnicodeString& path,
                                                  const std::vector<CFileFilter>& filters) = 0;
    virtual VObj::CUnicodeString ChooseFolder(QWidget* owner, const VObj::CUnicodeString& title,
                                              const VObj::CUnicodeString& folder) = 0;
};

// Installs the choosers (null restores the real ones) and answers the
// previous ones (null for the real ones). The caller keeps them alive while
// set.
IFileChoosers* SetFileChoosers(IFileChoosers* choosers);
IFileChoosers& GetFileChoosers();

// The filters in Qt's form: "Image files (*.bmp *.tif);;All files (*)".
QString ToQtFilters(const std::vector<CFileFilter>& filters);

} // namespace Trellis
