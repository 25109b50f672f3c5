/*
 * Checks the names of batches and documents and builds them from naming schemas, whose tokens
 * stand for values such as the date, a counter or a registration parameter. MakeDocumentName and
 * MakeBatchName run alike: fill in the tokens, add a number until the name is free, put the result
 * to CheckItemName, and fall back to a built-in pattern if it is refused. Dates and times come
 * from GetNamingTime, so a clock set with SetNamingClock steers them all. Type names and parameter
 * values pass ReplaceBadNameCharacters before they enter a batch name.
 */
#include "workspace/ItemNames.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/RegistrationParam.h"
#include "workspace/Workspace.h"

#include <string_view>

using VObj::CUnicodeString;

namespace {

constexpr const char16_t* ForbiddenNameCharacters = u"\\|/?\"[]:;*<>";

TNamingClock namingClock = nullptr;

// The setting is built on first use, which keeps it out of static initialisation.
const VObj::CSetup<CUnicodeString>& StationIdSetting() {
    static const VObj::CSetup<CUnicodeString> setting(SettingSectionShell, SettingStationId, {});
    return setting;
}

bool IsForbiddenCharacter(char16_t c) {
    return std::u16string_view(ForbiddenNameCharacters).find(c) != std::u16string_view::npos;
}

// Control characters: C0, DEL and C1; tab, line feed, vertical tab, form
// feed and carriage return count as white space.
bool IsControlCharacter(char16_t c) {
    bool control = c < u' ' || (c >= u'\x7f' && c <= u'\x9f');
    // The tab and the line breaks exempted here are turned down by IsUnusableAsFileName instead,
    // with a different message.
    bool whiteSpace = (c >= u'\t' && c <= u'\r') || c == u'\x85';
    return control && !whiteSpace;
}

bool IsLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\x85' || c == u'\x2028' ||
           c == u'\x2029';
}

// ".", "..", names of dots and blanks only, and names with a line break or
// a tab cannot be one folder or file name on export.
bool IsUnusableAsFileName(const CUnicodeString& name) {
    // An empty name would count as unusable too, but CheckItemName has answered it earlier with
    // its own message.
    bool onlyDotsAndBlanks = true;
    for (char16_t c : name.View()) {
        if (IsLineBreak(c) || c == u'\t')
            return true;
        if (c != u'.' && !VObj::IsWhiteSpace(c))
            onlyDotsAndBlanks = false;
    }
    return onlyDotsAndBlanks;
}

} // namespace

// The first rule that fails decides the message; a good name leaves `message` untouched.
bool CheckItemName(const CUnicodeString& name, CUnicodeString& message) {
    if (name.IsEmpty()) {
        message = VObj::GetMessageText(MSG_PL_EMPTY_NAME);
        return false;
    }
    int bad = FindBadNameCharacter(name);
    if (bad >= 0) {
        message = VObj::GetMessageText(MSG_PL_BAD_CHARACTER_IN_NAME, name.Mid(bad, 1));
        return false;
    }
    if (IsUnusableAsFileName(name)) {
        message = VObj::GetMessageText(MSG_PL_UNUSABLE_NAME);
        return false;
    }
    // UTF-8 needs at least one byte for each UTF-16 unit, so such a name would fail the byte check
    // as well; this test only decides which message is given.
    if (name.Length() > MaxItemNameLength) {
        message = VObj::GetMessageText(MSG_PL_NAME_LENGTH_OUT_OF_RANGE,
                                       VObj::UnicodeStr(MaxItemNameLength));
        return false;
    }
    // A file name is counted in bytes; what the export adds (extension,
    // description, numbering) fits in what is left of its 255.
    if (name.ToUtf8().size() > static_cast<size_t>(MaxItemNameLength)) {
        message = VObj::GetMessageText(MSG_PL_NAME_TOO_LONG_IN_BYTES,
                                       VObj::UnicodeStr(MaxItemNameLength));
        return false;
    }
    return true;
}

// Forbidden characters are looked for first, so one of them is reported even when a control
// character stands before it. The answer is an index, or -1 for none.
int FindBadNameCharacter(const CUnicodeString& name) {
    int index = name.FindOneOf(ForbiddenNameCharacters);
    if (index >= 0)
        return index;
    for (int i = 0; i < name.Length(); ++i)
        if (IsControlCharacter(name[i]))
            return i;
    return -1;
}

// Replaces one character by one, so the length stays the same. Control characters are left in, and
// the result may still fail CheckItemName.
CUnicodeString ReplaceBadNameCharacters(const CUnicodeString& text) {
    CUnicodeString result = text;
    for (int i = 0; i < result.Length(); ++i)
        if (IsForbiddenCharacter(result[i]))
            result[i] = u'_';
    return result;
}

// Null brings back the system time.
void SetNamingClock(TNamingClock clock) {
    namingClock = clock;
}

VObj::CTime GetNamingTime() {
    return namingClock ? namingClock() : VObj::CTime::GetCurrentTime();
}

// Dots, because a slash is forbidden in names.
CUnicodeString FormatNamingDate(const VObj::CTime& time) {
    return time.UnicodeFormat(u"%d.%m.%Y");
}

// A hyphen, because a colon is forbidden in names: five past two in the afternoon gives "14-05".
CUnicodeString FormatNamingTime(const VObj::CTime& time) {
    return time.UnicodeFormat(u"%H-%M");
}

// Works on its own copy of the text, so a schema passed in stays unchanged.
CUnicodeString ReplaceToken(CUnicodeString text, const CUnicodeString& token,
                            const CUnicodeString& value) {
    text.Replace(token, value);
    return text;
}

CUnicodeString ExpandRegParamMacros(const CUnicodeString& date, const CUnicodeString& time,
                                    const CUnicodeString& userName,
                                    const CUnicodeString& computerName,
                                    const CUnicodeString& stationId, const CUnicodeString& text) {
    CUnicodeString result = ReplaceToken(text, NamingTokenD, date);
    result = ReplaceToken(result, NamingTokenT, time);
    result = ReplaceToken(result, NamingTokenS, computerName);
    result = ReplaceToken(result, NamingTokenI, stationId);
    return ReplaceToken(result, NamingTokenO, userName);
}

void ApplyRegParamMacros(CRegistrationParams& params) {
    if (params.IsEmpty())
        return;
    // Read once for the whole list, so that all parameters get the same date and time even if the
    // minute changes meanwhile.
    VObj::CTime now = GetNamingTime();
    CUnicodeString date = FormatNamingDate(now);
    CUnicodeString time = FormatNamingTime(now);
    CUnicodeString userName = VObj::FileSystem::GetUserName();
    CUnicodeString computerName = VObj::FileSystem::GetComputerName();
    CUnicodeString stationId = StationIdSetting().Get();
    auto expand = [&](const CUnicodeString& text) {
        return ExpandRegParamMacros(date, time, userName, computerName, stationId, text);
    };
    for (CRegistrationParam& param : params) {
        param.Value = expand(param.Value);
        // The choices are expanded like the value, so a value equal to one of them before stays
        // equal to it.
        for (CUnicodeString& value : param.PossibleValues)
            value = expand(value);
    }
}

// Numbers count from 1, as ParseRegParamToken rejects 0 and below; 3 gives "<R:3>".
CUnicodeString MakeRegParamToken(int32_t number) {
    VOBJ_VERIFY(number > 0);
    return u"<R:" + VObj::UnicodeStr(number) + u">";
}

// Looks at the first "<R:" only and leaves the outputs alone when it answers false. In "a<R:12>"
// the token opens at 1 and closes at 6, so the two characters from 4 give the number 12, with
// start 1 and length 6.
bool ParseRegParamToken(const CUnicodeString& text, int32_t& number, int* start, int* length) {
    int open = text.Find(u"<R:");
    if (open < 0)
        return false;
    int close = text.Find(u'>', open + 3);
    if (close < 0)
        return false;
    int32_t value = 0;
    if (!text.Mid(open + 3, close - open - 3).Value(value) || value <= 0)
        return false;
    number = value;
    if (start)
        *start = open;
    if (length)
        *length = close - open + 1;
    return true;
}

// Takes the schema from the batch's type. A requested or schema name that CheckItemName refuses is
// dropped for one built from the counter token alone.
CUnicodeString CBatch::MakeDocumentName(const CWorkspaceItem* previous,
                                        const CUnicodeString& barcode,
                                        const CUnicodeString& requested,
                                        VObj::CArray<CUnicodeString>* reservedNames) {
    CBatchTypeCollection& types = GetWorkspaceRef().GetBatchTypes();
    CBatchType* type = types.FindByUID(GetTypeUID(false));
    if (!type)
        type = types.FindByUID({});
    const CUnicodeString& schema = type->SeparationOptions.DocumentNamingSchema;
    CUnicodeString name = BuildDocumentName(previous, barcode, requested, reservedNames, schema);
    CUnicodeString message;
    if (!CheckItemName(name, message)) {
        // "<N>" always gives a usable name.
        VOBJ_VERIFY(!requested.IsEmpty() || schema.Trimmed() != NamingTokenN);
        name = BuildDocumentName(previous, barcode, {}, reservedNames, NamingTokenN);
    }
    // A reserved name is used up here, so the next document named with the same list cannot get it
    // by reservation again.
    if (reservedNames) {
        int index = reservedNames->Find(name);
        if (index >= 0)
            reservedNames->DeleteAt(index);
    }
    return name;
}

// A requested name is taken as it is, without expanding tokens; only a schema is expanded, with
// the barcode as the default. Either way the name is then numbered until it is free.
CUnicodeString CBatch::BuildDocumentName(const CWorkspaceItem* previous,
                                         const CUnicodeString& barcode,
                                         const CUnicodeString& requested,
                                         const VObj::CArray<CUnicodeString>* reservedNames,
                                         const CUnicodeString& schema) {
    CUnicodeString base = requested;
    if (base.IsEmpty()) {
        base = schema.Trimmed();
        if (base.IsEmpty())
            base = NamingTokenV;
        VObj::CTime now = GetNamingTime();
        base = ReplaceToken(base, NamingTokenD, FormatNamingDate(now));
        base = ReplaceToken(base, NamingTokenT, FormatNamingTime(now));
        base = ReplaceToken(base, NamingTokenB, m_name);
        base = ReplaceToken(base, NamingTokenV, barcode);
        if (base.Contains(NamingTokenN)) {
            int32_t count = 0;
            const CWorkspaceItem* document = nullptr;
            // Counts the documents up to the place of insertion: after the third document, or a
            // page in it, the count is 3 and the token becomes 4. With no previous item, or the
            // batch itself, it becomes 1.
            if (previous && previous->GetKind() != ikBatch)
                document =
                    previous->GetKind() == ikDocument ? previous : GetPreviousDocument(*previous);
            for (; document; document = GetPreviousDocument(*document))
                ++count;
            base = ReplaceToken(base, NamingTokenN, VObj::UnicodeStr(count + 1));
        }
    }
    base.Trim();
    CUnicodeString candidate = base;
    for (int32_t i = 1;; ++i) {
        // A reserved name is accepted even if a document of the batch has it; any other must be
        // unused.
        if (!candidate.IsEmpty() &&
            ((reservedNames && reservedNames->Contains(candidate)) || !HasDocumentNamed(candidate)))
            return candidate;
        // "Scan" is followed by "Scan 1" and "Scan 2"; an empty base, such as a missing barcode,
        // gives "1", "2" and so on.
        candidate = base.IsEmpty() ? VObj::UnicodeStr(i) : base + u" " + VObj::UnicodeStr(i);
    }
}

namespace {

// The name a batch naming schema gives (the default name for an empty
// schema), before it is made unique.
CUnicodeString ExpandBatchSchema(const CWorkspace& workspace, const CBatchType& type,
                                 const CRegistrationParams& params, const CUnicodeString& schema) {
    if (schema.IsEmpty())
        return VObj::GetMessageText(MSG_PL_BATCH_NAME);
    VObj::CTime now = GetNamingTime();
    CUnicodeString text = ReplaceToken(schema, NamingTokenD, FormatNamingDate(now));
    text = ReplaceToken(text, NamingTokenT, FormatNamingTime(now));
    text = ReplaceToken(text, NamingTokenN, VObj::UnicodeStr(workspace.GetChildCount() + 1));
    text = ReplaceToken(text, NamingTokenBT, ReplaceBadNameCharacters(type.Name));
    int32_t number = 0;
    int start = 0;
    int length = 0;
    // A replaced value holds no "<" any more, so every pass removes a token.
    while (ParseRegParamToken(text, number, &start, &length)) {
        // Token numbers count from 1 and the array from 0; a number beyond the list gives an empty
        // value.
        CUnicodeString value =
            number <= params.Size() ? params[number - 1].Value : CUnicodeString();
        text = ReplaceToken(text, text.Mid(start, length), ReplaceBadNameCharacters(value));
    }
    return text;
}

// With `numbered` set, the first pass adds 1 even if the plain name is free; after that only names
// already in use move the number on.
CUnicodeString MakeUniqueBatchName(const CWorkspace& workspace, const CUnicodeString& base,
                                   bool numbered) {
    CUnicodeString candidate = base.Trimmed();
    for (int32_t i = 1; numbered || workspace.HasBatchNamed(candidate); ++i) {
        candidate = base + u" " + VObj::UnicodeStr(i);
        numbered = false;
    }
    return candidate;
}

} // namespace

// An empty schema gives the default name, numbered from the start. A name from a schema gets a
// number only when a batch already has it.
CUnicodeString CWorkspace::MakeBatchName(const CUnicodeString& typeUID,
                                         const CRegistrationParams& params) {
    CBatchType* type = m_batchTypes.FindByUID(typeUID);
    VOBJ_VERIFY(type);
    CUnicodeString& schema = type->SeparationOptions.BatchNamingSchema;
    CUnicodeString name = MakeUniqueBatchName(
        *this, ExpandBatchSchema(*this, *type, params, schema), schema.IsEmpty());
    CUnicodeString message;
    if (!schema.IsEmpty() && !CheckItemName(name, message)) {
        name = MakeUniqueBatchName(*this, ExpandBatchSchema(*this, *type, params, {}), true);
        // The reference makes this change the batch type itself: a schema of blanks becomes empty,
        // and later calls go straight to the default name.
        schema.Trim();
    }
    return name;
}
