#pragma once

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"

#include <cstdlib>
#include <string>

// The station's folders (data with its page folders, settings, log) in a
// fresh temporary folder for the run, so that a benchmark never touches the
// real home folder; removed with everything in it at the end.
class CBenchScratchStation {
public:
    explicit CBenchScratchStation(const std::string& name) {
        std::string pattern = "/tmp/" + name + "_XXXXXX";
        Root = mkdtemp(pattern.data());
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                     "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"})
            setenv(variable, Root.c_str(), 1);
        SetStationRoots();
        MakeStationFolder(GetDataFolder());
        for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
            MakeStationFolder(VObj::FileSystem::Merge(GetDataFolder(), GetPageFileFolder(kind)));
    }
    ~CBenchScratchStation() {
        VObj::FileSystem::DelTreeIgnoreErrors(VObj::CUnicodeString(Root.c_str()));
    }
    CBenchScratchStation(const CBenchScratchStation&) = delete;
    CBenchScratchStation& operator=(const CBenchScratchStation&) = delete;

    std::string Root;
};
