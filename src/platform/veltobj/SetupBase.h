#pragma once

#include "platform/veltobj/UnicodeString.h"

// The settings store: what the station keeps in the registry under its root
// ("Software\Tovin\PaperlaneHL\1.0") lives in one INI file per scope:
//   setup type 1 (the user's):           $XDG_CONFIG_HOME/Tovin/PaperlaneHL/1.0.ini
//   setup types 0 and 2 (installation):  <first of $XDG_CONFIG_DIRS>/Tovin/PaperlaneHL/1.0.ini
// A section is a registry path below the root ("Shell\Frames"). The folders
// are looked up at every access, so a changed environment takes effect at
// once. Every write reaches the disk before it returns (written atomically,
// under the store's own lock against other processes). The user's file is
// created 0600 in a 0700 folder, since some settings hold credentials.
namespace VObj {

enum TSetupType {
    SetupInstallation = 0,      // written by the installation
    SetupUser = 1,              // every setting of the station
    SetupInstallationShared = 2 // kept with the installation's values as well
};

// The registry root that every section lies under; backslashes separate its
// parts and a leading "Software" part is dropped in the file's path.
void SetSetupRoot(const CUnicodeString& root);
CUnicodeString GetSetupRoot();
// The file holding the settings of a setup type.
CUnicodeString GetSetupFilePath(int setupType);

// One value of the store: section, value name and setup type. Reads and
// writes go to the store at every call; safe to use from several threads
// (each call opens the store on its own). Failures of the store raise
// CFileException with the file's name; nothing is written at destruction.
class CSetupBase {
public:
    CSetupBase(CUnicodeString section, CUnicodeString valueName, int setupType = SetupUser);

    // The text that GetString gives when nothing is stored.
    virtual CUnicodeString GetDefaultString() const;
    virtual ~CSetupBase();

    CSetupBase(const CSetupBase&) = delete;
    CSetupBase& operator=(const CSetupBase&) = delete;

    // The stored text, or GetDefaultString when nothing is stored.
    CUnicodeString GetString() const;
    // Stores the text and syncs the file.
    void SetString(const CUnicodeString& text);

    const CUnicodeString& GetSection() const { return m_section; }
    const CUnicodeString& GetValueName() const { return m_valueName; }
    int GetSetupType() const { return m_setupType; }

private:
    CUnicodeString m_section;
    CUnicodeString m_valueName;
    int m_setupType;
};

} // namespace VObj
