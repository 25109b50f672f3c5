#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// A fresh folder under the temporary folder, removed with everything in it
// when the object goes.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const VObj::CUnicodeString& Path() const { return m_path; }
    std::string PathUtf8() const { return m_path.ToUtf8(); }
    // Path of a name inside the folder.
    VObj::CUnicodeString File(const VObj::CUnicodeString& name) const;
    // Writes a file inside the folder (parents created) and answers its path.
    VObj::CUnicodeString Write(const VObj::CUnicodeString& name, std::string_view bytes) const;

private:
    VObj::CUnicodeString m_path;
};

// Points every XDG folder of the process (data, config, state, cache,
// runtime, config dirs) and HOME into folders under the root, created.
void IsolateEnvironment(const std::string& root);

// Points every XDG folder of the process and HOME into a fresh temporary
// folder for the lifetime of the fixture, so no test touches the real home
// folder.
class CIsolatedEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CTempFolder m_root;
};

} // namespace TestSupport
