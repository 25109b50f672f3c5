#pragma once

#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// Names, folders and numbers that every part of the station shares. All of
// it is a constant or a function of its arguments, of the XDG folders (read
// at each call) and of the data folder; safe from any thread.

// The edition the station is built as: the capture-server edition "HL".
VObj::CUnicodeString GetEditionTag();
bool IsHollinderEdition();
// The text with every "<ToReplace>" replaced by the edition tag.
VObj::CUnicodeString ReplaceEditionTag(const VObj::CUnicodeString& text);
// "Software\Tovin\PaperlaneHL\1.0": every settings section lies under it.
VObj::CUnicodeString GetRegistryRoot();
// "Tovin\PaperlaneHL\1.0": the data folder's and the log folder's path below
// their base folders.
VObj::CUnicodeString GetRelativeDataPath();
// Where the recognition server keeps its settings.
inline constexpr const char16_t* RecognitionServerRegistryKey = u"Software\\Tovin\\Glyphwork\\3.0";

// Start-up: makes the relative data path the foundation library's relative
// application-data path and the registry root the settings store's root.
void SetStationRoots();
// $XDG_DATA_HOME joined with the relative application-data path
// (VObj::FileSystem::GetApplicationDataPath); not created here.
VObj::CUnicodeString GetDataFolder();
// $XDG_STATE_HOME joined with the relative data path: log.txt and
// unstored.bin. A different base from the data folder's.
VObj::CUnicodeString GetLogFolder();
// Creates a folder of the station's own data (the data folder, its
// sub-folders, the log folder) with its missing parents, private to the
// user; an existing folder is left as it is. Raises CFileException.
void MakeStationFolder(const VObj::CUnicodeString& path);
inline constexpr unsigned StationFolderMode = 0700;

// The station's own files.
inline constexpr const char16_t* WorkspaceFileName = u"workspace.xml";
inline constexpr const char16_t* BatchTypesFileName = u"BatchTypes.xml";
inline constexpr const char16_t* LogFileName = u"log.txt";
inline constexpr const char16_t* UnstoredLogFileName = u"unstored.bin";

// The files a page image lives in, each in its folder under the data folder
// with its extension, named by the page's image id (the raw id for pfkRaw).
enum TPageFileKind {
    pfkOriginal = 0, // the data folder itself, "tif": the image as it came in
    pfkRaw = 1,      // "Raw", "plr": a multi-page source file kept whole
    pfkImage = 2,    // "Image", "pli": the processed image
    pfkTiny = 3,     // "Tiny", "plt": the tiny thumbnail
    pfkSmall = 4,    // "Small", "pls": the small thumbnail
};
inline constexpr int PageFileKindCount = 5;
// Another kind is an internal error.
VObj::CUnicodeString GetPageFileExtension(int kind);
// The empty text for pfkOriginal; another kind is an internal error.
VObj::CUnicodeString GetPageFileFolder(int kind);
// "<data folder>/<kind's folder>/<id>.<kind's extension>".
VObj::CUnicodeString GetPageFilePath(int32_t id, int kind);
// Page-image ids (and raw ids) lie in 0..MaxPageImageId.
inline constexpr int32_t MaxPageImageId = 65535;
// Whether the file name is one the station gives a page file of the kind:
// the id in range, in decimal without leading zeros, and the kind's
// extension; id receives it. Any other name is no page file of the station.
bool ReadPageFileName(const VObj::CUnicodeString& name, int kind, int32_t& id);
// The folder of the kind's page files (the data folder for pfkOriginal).
VObj::CUnicodeString GetPageFileFolderPath(int kind);
// Width and height of the tiny thumbnail, in pixels.
inline constexpr VObj::CSize TinyThumbnailSize{106, 150};

// The export task file of a task ("<data folder>/<id>i.xml") when the flag
// is set, its result file ("<id>r.xml") otherwise. The task file of id 0 is
// the workspace's save marker.
VObj::CUnicodeString GetBatchXmlFilePath(int32_t taskId, bool task);
// The task file while the background process runs the task ("<data
// folder>/<id>p.xml"): it is renamed so when the task starts and removed
// once the result file is written, so that a task whose process was killed
// is still found.
VObj::CUnicodeString GetRunningTaskFilePath(int32_t taskId);
// "<log folder>/<file name>".
VObj::CUnicodeString GetLogFolderFilePath(const VObj::CUnicodeString& fileName);

// Setting names that several parts use.
inline constexpr const char16_t* SettingSectionShell = u"Shell";
inline constexpr const char16_t* SettingLogServer = u"LogServer";     // capture server of the log
inline constexpr const char16_t* SettingServersAuth = u"ServersAuth"; // stored server credentials
inline constexpr const char16_t* SettingStationId = u"StationID";     // the station's identity
inline constexpr const char16_t* SettingRemoveCompletedTasks = u"RemoveCompletedTasks";
inline constexpr const char16_t* SettingSectionBalloonShowing = u"Shell\\BalloonShowing";
inline constexpr const char16_t* SettingOnStart = u"OnStart";
inline constexpr const char16_t* SettingOnError = u"OnError";
inline constexpr const char16_t* SettingOnFinish = u"OnFinish";

// Registration parameter that carries a batch-type UID to the capture
// server and back.
inline constexpr const char16_t* BatchTypeUidParamName = u"Paperlane_BatchTypeUID";

// The station's registered messages, as event type numbers of the process:
// the main window receives them as custom events (see MessagePoster.h).
// They lie in the range the GUI toolkit leaves to applications.
//   WINDOW_SEARCH: wParam character index, lParam character.
//   EXPORT_BATCH_PROCESSED: wParam export-task id, 0 for a lost connection.
//   EXPORT_BATCH_RESUME: wParam export-task id.
//   IMPORT_PAGE_PROCESSED: sent by nobody.
//   SOURCE_CHANGED: both 0.
inline constexpr int WM_TOVIN_PAPERLANE_WINDOW_SEARCH = 0xC000;
inline constexpr int WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED = 0xC001;
inline constexpr int WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME = 0xC002;
inline constexpr int WM_TOVIN_PAPERLANE_IMPORT_PAGE_PROCESSED = 0xC003;
inline constexpr int WM_TOVIN_PAPERLANE_SOURCE_CHANGED = 0xC004;
