/*
 * Gives each command a compile-time number, usable as a case label or a range bound. Some values
 * matter by position: neighbouring ids form groups, so moving one can change what a range test
 * catches. CommandHelpers.cpp and CommandRules.cpp reach the same commands through the Resources
 * names, so both sets must agree on the numbers.
 */
#pragma once

// The main window's command ids: menus, toolbars, accelerators and context
// menus send these.
namespace Command {

inline constexpr int Exit = 40001;
inline constexpr int NewBatch = 40003;
inline constexpr int RegroupPages = 40004;
inline constexpr int RegroupDocuments = 40005;
inline constexpr int ImportImages = 40006;
inline constexpr int ExportToHollinder = 40010;
inline constexpr int ExportToGlyphwork = 40011;
inline constexpr int ExportToFolder = 40012;
inline constexpr int ExportToFtp = 40013;
inline constexpr int ExportOptions = 40014;
inline constexpr int ZoomIn = 40023;
inline constexpr int ZoomOut = 40024;
inline constexpr int StopScanning = 40029;
inline constexpr int Export = 40031;
inline constexpr int CollapseAll = 40033;
inline constexpr int NextPage = 40034;
inline constexpr int PreviousPage = 40035;
// The scale ids fall as the thumbnails grow, from 40043 for tiny to 40039 for single, and zoom
// lies apart at 40076, so a scale is looked up case by case, not computed.
inline constexpr int ScaleSingle = 40039;
inline constexpr int ScaleLarge = 40040;
inline constexpr int ScaleMedium = 40041;
inline constexpr int ScaleSmall = 40042;
inline constexpr int ScaleTiny = 40043;
// Page operations 40044 to 40048 and 40050 to 40053.
inline constexpr int PageOperationFirst = 40044;
// The range also spans 40049, CropTool, which is no page operation; a test against both bounds has
// to leave it out.
inline constexpr int PageOperationLast = 40053;
inline constexpr int CropTool = 40049;
// The page view reports its active tool by command id, with 0 for none, so a tool's id must not be
// 0.
inline constexpr int EraseTool = 40055;
inline constexpr int ScanForSelectedPages = 40056;
inline constexpr int InsertScan = 40057;
inline constexpr int RemoveEmptyPages = 40058;
inline constexpr int SeparateDocuments = 40060;
inline constexpr int Options = 40061;
inline constexpr int HelpContents = 40062;
inline constexpr int HelpSupport = 40063;
inline constexpr int WebSite = 40065;
inline constexpr int Feedback = 40066;
inline constexpr int About = 40068;
inline constexpr int NextScale = 40069;
inline constexpr int CancelExport = 40070;
inline constexpr int BatchList = 40072;
inline constexpr int ScaleZoom = 40076;
inline constexpr int Properties = 40079;
inline constexpr int SendBatch = 40080;
inline constexpr int Rename = 40081;
inline constexpr int Scan = 40085;
inline constexpr int ScanWithSourceChoice = 40086;
inline constexpr int BatchTypes = 40087;
inline constexpr int BatchTypeProperties = 40089;
inline constexpr int ScanExportToolBar = 40090;
inline constexpr int BatchTreeToolBar = 40092;
inline constexpr int PageViewToolBar = 40093;
inline constexpr int StatusBar = 40095;
inline constexpr int BatchTypeFilter = 40098;
inline constexpr int ChangeResolution = 40100;
inline constexpr int RescanTask = 40101;
inline constexpr int Delete = 57632;
inline constexpr int Copy = 57634;
inline constexpr int Cut = 57635;
inline constexpr int Paste = 57637;
inline constexpr int SelectAll = 57642;
inline constexpr int Undo = 57643;
inline constexpr int Redo = 57644;

} // namespace Command
