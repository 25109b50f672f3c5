#pragma once

#include "platform/veltobj/UnicodeString.h"

// Fetches a batch-types file and its side files from the capture server
// for the start-up refresh of the batch types. The capture-server client
// installs the implementation at start-up; it is called on the main
// thread.
class IBatchTypesDownloader {
public:
    virtual ~IBatchTypesDownloader() = default;
    // The server part of the remote address names the capture server, the
    // rest a file of its custom-file store; the file goes to the local path
    // and its side files into that path's profiles folder. Failures raise.
    virtual void DownloadBatchTypesFromServer(const VObj::CUnicodeString& remoteAddress,
                                              const VObj::CUnicodeString& localPath) = 0;
};

// Installs the implementation (null removes it) and answers the previous
// one; the caller keeps it alive while it is installed. Without one, a
// refresh from the capture server fails with an internal error.
IBatchTypesDownloader* SetBatchTypesDownloader(IBatchTypesDownloader* downloader);
IBatchTypesDownloader* GetBatchTypesDownloader();
