/*
 * Moves values between a dialog's controls and its variables, with one DoDataExchange per window
 * serving three passes: load, validate and save. The status in CDataExchange decides what each
 * exchange call does in a pass. A failed check is thrown as a CValidationException, which ends the
 * pass at the first bad control; ValidateData turns it into a plain result. ValidateAndSave
 * validates all its windows before it saves the first, so bad input in a later window leaves the
 * variables of the earlier ones unchanged.
 */
#include "platform/trellis/DataExchange.h"

#include "resources/messages/trellis.h"

#include <climits>

namespace Trellis {

namespace {

VObj::CUnicodeString Trim(const VObj::CUnicodeString& text, TTrimMode mode) {
    VObj::CUnicodeString out = text;
    if (mode == tmLeft || mode == tmBoth)
        out.TrimLeft();
    if (mode == tmRight || mode == tmBoth)
        out.TrimRight();
    return out;
}

} // namespace

// A failure without a message gives an empty text.
VObj::CUnicodeString CValidationFailure::GetText() const {
    if (Message.IsEmpty())
        return {};
    return VObj::GetMessageText(Message, Params[0], Params[1], Params[2]);
}

CValidationException::CValidationException(const CValidationFailure& failure)
    : VObj::CCheckException(failure.Message, failure.Params[0], failure.Params[1],
                            failure.Params[2]),
      m_failure(failure) {}

// Never returns. The checks below rely on this: they have no break or return after a call to Fail.
void CDataExchange::Fail(VObj::CMessageId message, int control, const VObj::CUnicodeString& p1,
                         const VObj::CUnicodeString& p2, const VObj::CUnicodeString& p3) {
    throw CValidationException(CValidationFailure{message, {p1, p2, p3}, control});
}

void CDataExchange::Text(int control, VObj::CUnicodeString& value, int minLength, int maxLength,
                         TTrimMode trim) {
    switch (m_status) {
    case desLoad:
        m_controls.SetTextLimit(control, maxLength);
        m_controls.SetControlText(control, value);
        break;
    case desValidate: {
        // Lengths are measured after trimming: with tmBoth, two letters between spaces count as 2.
        VObj::CUnicodeString text = Trim(m_controls.GetControlText(control), trim);
        if (text.Length() < minLength) {
            // Empty text gets a message of its own: with a minimum of 3, "" asks for text, while
            // "ab" is too short and the message gets the 3.
            if (text.IsEmpty())
                Fail(MSG_TRELLIS_NEED_NOT_EMPTY_TEXT, control);
            Fail(MSG_TRELLIS_TEXT_TOO_SHORT, control, VObj::UnicodeStr(minLength));
        }
        // A negative maxLength means no upper limit.
        if (maxLength >= 0 && text.Length() > maxLength)
            Fail(MSG_TRELLIS_TEXT_TOO_LONG, control, VObj::UnicodeStr(maxLength));
        break;
    }
    case desSave:
        // Trimmed as in validation, so the text saved is the text that was measured.
        value = Trim(m_controls.GetControlText(control), trim);
        break;
    }
}

// Does nothing while validating, since either state is valid.
void CDataExchange::Check(int control, bool& value) {
    if (m_status == desLoad)
        m_controls.SetCheck(control, value);
    else if (m_status == desSave)
        value = m_controls.GetCheck(control);
}

// Loading sets each button, which also clears those that do not match value. Saving takes the
// first checked one; with none checked, value keeps what it had.
void CDataExchange::Radio(std::initializer_list<std::pair<int, int>> buttons, int& value) {
    for (const auto& [control, buttonValue] : buttons) {
        if (m_status == desLoad) {
            m_controls.SetCheck(control, buttonValue == value);
        } else if (m_status == desSave && m_controls.GetCheck(control)) {
            value = buttonValue;
            return;
        }
    }
}

void CDataExchange::ListData(int control, intptr_t& data) {
    if (m_status == desLoad)
        m_controls.SelectListData(control, data);
    else if (m_status == desSave)
        data = m_controls.GetListData(control);
}

void CDataExchange::ListText(int control, VObj::CUnicodeString& value) {
    if (m_status == desLoad)
        m_controls.SelectListText(control, value);
    else if (m_status == desSave)
        value = m_controls.GetListText(control);
}

void CDataExchange::Slider(int control, int& position) {
    if (m_status == desLoad)
        m_controls.SetSliderPosition(control, position);
    else if (m_status == desSave)
        position = m_controls.GetSliderPosition(control);
}

void DdxIntRange(CDataExchange& dx, int control, int32_t& value, int32_t minimum, int32_t maximum) {
    IDataExchangeControls& controls = dx.GetControls();
    switch (dx.GetStatus()) {
    case desLoad:
        controls.SetControlText(control, VObj::UnicodeStr(value));
        break;
    case desValidate: {
        VObj::CUnicodeString text = controls.GetControlText(control);
        int32_t number = 0;
        if (!text.Value(number, 10)) {
            if (text.IsEmpty())
                dx.Fail(MSG_TRELLIS_NEED_NOT_EMPTY_TEXT, control);
            dx.Fail(MSG_TRELLIS_INVALID_VALUE, control);
        }
        // Both ends belong to the range: 1 and 10 pass for 1..10.
        if (number >= minimum && number <= maximum)
            break;
        // A bound at the limit of int32_t counts as no bound, so the message names only the other:
        // 150 in a range up to 100 without a minimum reports just the 100.
        if (minimum == INT32_MIN)
            dx.Fail(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MAX, control, VObj::UnicodeStr(maximum));
        if (maximum == INT32_MAX)
            dx.Fail(MSG_TRELLIS_VALUE_OUT_OF_RANGE_MIN, control, VObj::UnicodeStr(minimum));
        dx.Fail(MSG_TRELLIS_VALUE_OUT_OF_RANGE, control, VObj::UnicodeStr(minimum),
                VObj::UnicodeStr(maximum));
    }
    case desSave: {
        int32_t number = 0;
        // Text that is not a number leaves value as it was. The range is not tested again, so
        // ValidateData has to come first.
        if (controls.GetControlText(control).Value(number, 10))
            value = number;
        break;
    }
    }
}

void DdxListDataInt(CDataExchange& dx, int control, int& value) {
    // ListData needs an intptr_t to refer to, so the value passes through a copy, which is written
    // back only when saving.
    intptr_t data = value;
    dx.ListData(control, data);
    if (dx.IsSaving())
        value = static_cast<int>(data);
}

void CDataExchangeWindow::LoadData() {
    CDataExchange dx(GetExchangeControls(), desLoad);
    DoDataExchange(dx);
}

std::optional<CValidationFailure> CDataExchangeWindow::ValidateData() {
    CDataExchange dx(GetExchangeControls(), desValidate);
    try {
        DoDataExchange(dx);
    } catch (const CValidationException& e) {
        // Only validation failures become a result; other exceptions pass through to the caller.
        return e.GetFailure();
    }
    return std::nullopt;
}

bool CDataExchangeWindow::SaveData() {
    CDataExchange dx(GetExchangeControls(), desSave);
    DoDataExchange(dx);
    return true;
}

CSaveOutcome ValidateAndSave(const std::initializer_list<CDataExchangeWindow*>& windows) {
    return ValidateAndSave(std::vector<CDataExchangeWindow*>(windows));
}

CSaveOutcome ValidateAndSave(const std::vector<CDataExchangeWindow*>& windows) {
    for (size_t i = 0; i < windows.size(); ++i)
        if (std::optional<CValidationFailure> failure = windows[i]->ValidateData())
            return {false, static_cast<int>(i), std::move(failure)};
    // A window that answers false stops the pass, with its index and no failure details. The
    // windows before it have been saved by then and stay so.
    for (size_t i = 0; i < windows.size(); ++i)
        if (!windows[i]->SaveData())
            return {false, static_cast<int>(i), std::nullopt};
    // Also the answer for an empty list; -1 means that no window failed.
    return {true, -1, std::nullopt};
}

} // namespace Trellis
