#include "server/ServerErrorText.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/server.h"

#include <cerrno>
#include <string>

namespace {

const Resources::CMessageId* FindStatusText(int status) {
    static const std::pair<int, Resources::CMessageId> texts[] = {
        {400, MSG_PL_HTTP_400}, {401, MSG_PL_HTTP_401}, {403, MSG_PL_HTTP_403},
        {404, MSG_PL_HTTP_404}, {407, MSG_PL_HTTP_407}, {408, MSG_PL_HTTP_408},
        {500, MSG_PL_HTTP_500}, {503, MSG_PL_HTTP_503},
    };
    for (const auto& [code, id] : texts)
        if (code == status)
            return &id;
    return nullptr;
}

// The next parameter of a server text, or false for an unclosed quote.
bool TakeParameter(VObj::CUnicodeString& rest, VObj::CUnicodeString& parameter) {
    char16_t first = rest[0];
    int end;
    if (first == u'\'' || first == u'"') {
        int close = rest.Find(first, 1);
        if (close < 0)
            return false;
        end = close + 1;
    } else {
        end = rest.Find(u' ');
        if (end < 0)
            end = rest.Length();
    }
    parameter = rest.Left(end).Trimmed();
    rest = rest.Mid(end).Trimmed();
    return true;
}

} // namespace

VObj::CUnicodeString GetServerPartOfUrl(const VObj::CUnicodeString& url) {
    int slashes = url.Find(u"//");
    if (slashes < 0)
        return url;
    int end = url.Find(u'/', slashes + 2);
    return end < 0 ? url : url.Left(end);
}

VObj::CUnicodeString FormatServerErrorText(int clientError, int httpStatus,
                                           const VObj::CUnicodeString& server, int systemError,
                                           const VObj::CUnicodeString& systemErrorText) {
    VObj::CUnicodeString text =
        VObj::GetMessageText(MSG_PL_ERROR_COMMUNICATING_WITH_SERVER_X, server);
    bool explained = false;
    if (httpStatus != -1 && httpStatus >= 300) {
        VObj::CUnicodeString status = VObj::UnicodeStr(httpStatus);
        const Resources::CMessageId* statusText = FindStatusText(httpStatus);
        text += u"\n ";
        text += statusText ? VObj::GetMessageText(MSG_PL_HTTP_ERROR_TEXT, status,
                                                  VObj::GetMessageText(*statusText))
                           : VObj::GetMessageText(MSG_PL_HTTP_ERROR, status);
        explained = true;
    }
    if (systemError != 0) {
        text += u"\n ";
        if (systemError == ETIMEDOUT)
            text += VObj::GetMessageText(MSG_PL_SERVER_TIMEOUT);
        else
            text += systemErrorText.IsEmpty() ? VObj::CLastErrorException::GetErrorText(systemError)
                                              : systemErrorText;
        explained = true;
    }
    if (!explained && (clientError == 8 || clientError == 9 || clientError == 10)) {
        text += u"\n ";
        text += VObj::GetMessageText(MSG_PL_SERVER_ANSWER_UNREADABLE);
    }
    return text;
}

VObj::CUnicodeString TranslateServerText(const VObj::CUnicodeString& text) {
    if (!text.StartsWith(u"ERR_") && !text.StartsWith(u"MSG_"))
        return text;
    try {
        VObj::CUnicodeString rest = text.Trimmed();
        int blank = rest.Find(u' ');
        std::string id = (blank < 0 ? rest : rest.Left(blank)).ToUtf8();
        rest = blank < 0 ? VObj::CUnicodeString() : rest.Mid(blank).Trimmed();
        VObj::CUnicodeString parameters[3];
        for (VObj::CUnicodeString& parameter : parameters) {
            if (rest.IsEmpty())
                break;
            if (!TakeParameter(rest, parameter))
                return text;
        }
        // Only messages the catalogue knows are translated.
        if (!Resources::FindMessageText(id))
            return text;
        return VObj::GetMessageText(Resources::CMessageId{id.c_str()}, parameters[0], parameters[1],
                                    parameters[2]);
    } catch (...) {
        return text;
    }
}
