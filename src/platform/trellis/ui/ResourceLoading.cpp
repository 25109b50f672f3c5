/*
 * Turns command numbers and resource names into texts, icons, pixmaps and cursors. The Resources
 * tables give a message id, a path or a shape name, from which the text or the Qt object is then
 * made. An unknown command or an empty icon name gives an empty result, while an unreadable
 * picture or an unknown cursor shape is reported through GenerateCheck.
 */
#include "platform/trellis/ui/ResourceLoading.h"

#include "platform/trellis/ui/QtText.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/windows.h"
#include "resources/windows/WindowResources.h"

#include <map>

namespace Trellis {

namespace {

QString ToQPath(const std::string& path) {
    return QString::fromStdString(path);
}

// Renders a picture of ours (SVG) at its own size or the size given.
QPixmap RenderPicture(const std::string& path, QSize size) {
    QString qpath = ToQPath(path);
    QPixmap natural(qpath);
    if (natural.isNull())
        VObj::GenerateCheck(ERR_PL_RESOURCE_MISSING, VObj::CUnicodeString::FromUtf8(path));
    // A default QSize is invalid, so callers that give no size get the picture as loaded.
    if (!size.isValid() || size == natural.size())
        return natural;
    // Through the icon engine, which draws the picture at the size anew.
    return QIcon(qpath).pixmap(size);
}

Qt::CursorShape ShapeOf(const std::string& name) {
    static const std::map<std::string, Qt::CursorShape> shapes = {
        {"Arrow", Qt::ArrowCursor},         {"Cross", Qt::CrossCursor},
        {"SizeAll", Qt::SizeAllCursor},     {"SizeVer", Qt::SizeVerCursor},
        {"SizeHor", Qt::SizeHorCursor},     {"SizeFDiag", Qt::SizeFDiagCursor},
        {"SizeBDiag", Qt::SizeBDiagCursor}, {"Forbidden", Qt::ForbiddenCursor},
        {"Hand", Qt::PointingHandCursor},   {"IBeam", Qt::IBeamCursor},
    };
    auto it = shapes.find(name);
    if (it == shapes.end())
        VObj::GenerateCheck(ERR_PL_RESOURCE_MISSING, VObj::CUnicodeString::FromUtf8(name));
    return it->second;
}

} // namespace

VObj::CUnicodeString LoadResourceString(int command, int type) {
    const Resources::CCommandInfo* info = Resources::FindCommand(command);
    if (!info)
        return {};
    if (type == csPrompt) {
        std::string id = Resources::GetCommandPromptId(*info);
        return VObj::GetMessageText(VObj::CMessageId{id.c_str()});
    }
    std::string id = Resources::GetCommandTextId(*info);
    VObj::CUnicodeString text = VObj::GetMessageText(VObj::CMessageId{id.c_str()});
    if (type == csShortText) {
        // Doubled ampersands are parked as \x1 while the mnemonic marks are removed, or they would
        // vanish too. "Cut && &paste..." becomes "Cut & &paste..." only in its marks: parked,
        // stripped and restored it reads "Cut & paste...", then loses the dots.
        text.Replace(u"&&", u"\x1");
        text.Replace(u"&", u"");
        text.Replace(u"\x1", u"&");
        if (text.EndsWith(u"..."))
            text = text.Left(text.Length() - 3);
    }
    return text;
}

QIcon LoadIcon(std::string_view iconName) {
    if (iconName.empty())
        return {};
    std::string picture = Resources::GetIconPicturePath(iconName);
    // Checking first makes a missing picture a null fallback instead of an error; fromTheme uses
    // the fallback only when the theme lacks the name.
    QIcon own = Resources::HasResource(picture) ? QIcon(ToQPath(picture)) : QIcon();
    return QIcon::fromTheme(
        QString::fromUtf8(iconName.data(), static_cast<qsizetype>(iconName.size())), own);
}

QIcon LoadCommandIcon(int command) {
    const Resources::CCommandInfo* info = Resources::FindCommand(command);
    return info ? LoadIcon(info->IconName) : QIcon();
}

QPixmap LoadBitmap(std::string_view name, QSize size) {
    return RenderPicture(Resources::GetBitmapPath(name), size);
}

QCursor LoadCursor(std::string_view name) {
    Resources::CCursorResource cursor = Resources::LoadCursorResource(name);
    if (!cursor.Shape.empty())
        return QCursor(ShapeOf(cursor.Shape));
    // The picture keeps its own size, so the hot spot still counts in its pixels.
    return QCursor(RenderPicture(cursor.PicturePath, {}), cursor.HotSpotX, cursor.HotSpotY);
}

} // namespace Trellis
