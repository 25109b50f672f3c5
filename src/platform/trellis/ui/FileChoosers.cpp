/*
 * Shows Qt's file and folder dialogs behind a replaceable interface and converts texts and filters
 * between the station's form and Qt's. Callers get the current implementation from
 * GetFileChoosers; SetFileChoosers swaps it. Each dialog takes its owner from GetDefaultOwner, and
 * both file dialogs build their filter string with ToQtFilters.
 */
#include "platform/trellis/ui/FileChoosers.h"

#include "platform/trellis/ui/MessageBoxes.h"
#include "platform/trellis/ui/QtText.h"
#include "platform/trellis/ui/Replaceable.h"

#include <QFileDialog>

namespace Trellis {

namespace {

class CQtFileChoosers : public IFileChoosers {
public:
    std::vector<VObj::CUnicodeString> ChooseFilesToOpen(QWidget* owner,
                                                        const VObj::CUnicodeString& title,
                                                        const VObj::CUnicodeString& folder,
                                                        const std::vector<CFileFilter>& filters,
                                                        bool multiple) override {
        QFileDialog dialog(GetDefaultOwner(owner), ToQString(title), ToQString(folder),
                           ToQtFilters(filters));
        dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        std::vector<VObj::CUnicodeString> chosen;
        // Cancelling skips the loop, so the answer stays empty.
        if (dialog.exec() == QDialog::Accepted)
            for (const QString& file : dialog.selectedFiles())
                chosen.push_back(FromQString(file));
        return chosen;
    }
    VObj::CUnicodeString ChooseFileToSave(QWidget* owner, const VObj::CUnicodeString& title,
                                          const VObj::CUnicodeString& path,
                                          const std::vector<CFileFilter>& filters) override {
        QFileDialog dialog(GetDefaultOwner(owner), ToQString(title), ToQString(path),
                           ToQtFilters(filters));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile lets the operator type a name that does not exist yet; ExistingFile would refuse
        // it.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return FromQString(dialog.selectedFiles().front());
    }
    VObj::CUnicodeString ChooseFolder(QWidget* owner, const VObj::CUnicodeString& title,
                                      const VObj::CUnicodeString& folder) override {
        // Qt gives a null string on cancel, which becomes the empty answer.
        return FromQString(QFileDialog::getExistingDirectory(GetDefaultOwner(owner),
                                                             ToQString(title), ToQString(folder)));
    }
};

// Must be defined before g_choosers, which is constructed from it; objects in one file are
// constructed in the order of their definitions.
CQtFileChoosers g_qtChoosers;
CReplaceable<IFileChoosers> g_choosers(g_qtChoosers);

} // namespace

IFileChoosers* SetFileChoosers(IFileChoosers* choosers) {
    return g_choosers.Set(choosers);
}

IFileChoosers& GetFileChoosers() {
    return g_choosers.Get();
}

// The name "Image files" with the patterns " *.bmp; *.tif" is split at the semicolon, trimmed and
// joined with a blank to "Image files (*.bmp *.tif)".
QString ToQtFilters(const std::vector<CFileFilter>& filters) {
    QStringList parts;
    for (const CFileFilter& filter : filters) {
        QStringList patterns;
        // SkipEmptyParts drops only parts of zero length; a part of blanks, as in "*.bmp; ", is
        // caught by the trimmed test.
        for (const QString& pattern : ToQString(filter.Patterns).split(';', Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        parts.append(ToQString(filter.Name) + " (" + patterns.join(' ') + ")");
    }
    return parts.join(";;");
}

} // namespace Trellis
