#pragma once

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace Trellis {

// The three passes of a window's data exchange.
enum TDataExchangeStatus : int {
    desLoad = 0,     // the controls are filled from the values
    desValidate = 1, // the controls' contents are checked
    desSave = 2,     // the values are taken from the controls
};

enum TTrimMode : int { tmNone = 0, tmLeft = 1, tmRight = 2, tmBoth = 3 };

// The controls of one window as its data exchange sees them, by the
// control numbers of that window's enumeration. A dialog implements it over
// its widgets; tests over a table.
class IDataExchangeControls {
public:
    virtual ~IDataExchangeControls() = default;
    virtual VObj::CUnicodeString GetControlText(int control) const = 0;
    virtual void SetControlText(int control, const VObj::CUnicodeString& text) = 0;
    // The longest text the control takes; -1 for no limit.
    virtual void SetTextLimit(int control, int maxLength) = 0;
    virtual bool GetCheck(int control) const = 0;
    virtual void SetCheck(int control, bool checked) = 0;
    // The item data of the selected item of a list or combo, -1 when none
    // is selected.
    virtual intptr_t GetListData(int control) const = 0;
    // Selects the first item with that data, or none when no item has it.
    virtual void SelectListData(int control, intptr_t data) = 0;
    // The text of the selected item, empty when none is selected.
    virtual VObj::CUnicodeString GetListText(int control) const = 0;
    // Selects the first item with that text, or none when no item has it.
    virtual void SelectListText(int control, const VObj::CUnicodeString& text) = 0;
    virtual int GetSliderPosition(int control) const = 0;
    virtual void SetSliderPosition(int control, int position) = 0;
};

// A failed validation as one value: the message shown (empty: none), its
// parameters, and the control of the window that gets the focus.
struct CValidationFailure {
    VObj::CMessageId Message;
    VObj::CUnicodeString Params[3];
    int Control = 0;

    VObj::CUnicodeString GetText() const;
    friend bool operator==(const CValidationFailure& a, const CValidationFailure& b) {
        return a.Message == b.Message && a.Params[0] == b.Params[0] && a.Params[1] == b.Params[1] &&
               a.Params[2] == b.Params[2] && a.Control == b.Control;
    }
};

// Ends a validating pass. A check exception, so that one escaping the data
// exchange still shows its text through the error guard.
class CValidationException : public VObj::CCheckException {
public:
    explicit CValidationException(const CValidationFailure& failure);
    const CValidationFailure& GetFailure() const { return m_failure; }

private:
    CValidationFailure m_failure;
};

// One pass of a window's data exchange over its controls. The exchanges
// below load in desLoad, check in desValidate (raising
// CValidationException through Fail) and take the values in desSave, which
// checks nothing: the window validates before it saves.
class CDataExchange {
public:
    CDataExchange(IDataExchangeControls& controls, TDataExchangeStatus status)
        : m_controls(controls), m_status(status) {}

    TDataExchangeStatus GetStatus() const { return m_status; }
    bool IsLoading() const { return m_status == desLoad; }
    bool IsValidating() const { return m_status == desValidate; }
    bool IsSaving() const { return m_status == desSave; }
    IDataExchangeControls& GetControls() { return m_controls; }

    // Ends the exchange on the control, the message shown over the window.
    [[noreturn]] void Fail(VObj::CMessageId message, int control,
                           const VObj::CUnicodeString& p1 = {}, const VObj::CUnicodeString& p2 = {},
                           const VObj::CUnicodeString& p3 = {});

    // A text trimmed as told, at least minLength and (maxLength >= 0) at
    // most maxLength characters after trimming; loading limits the control
    // to maxLength.
    void Text(int control, VObj::CUnicodeString& value, int minLength = 0, int maxLength = -1,
              TTrimMode trim = tmNone);
    void Check(int control, bool& value);
    // A group of radio buttons: the value of the checked one; loading checks
    // the button of the value and clears the others. Saving with none
    // checked keeps the value.
    void Radio(std::initializer_list<std::pair<int, int>> buttons, int& value);
    void ListData(int control, intptr_t& data);
    void ListText(int control, VObj::CUnicodeString& value);
    void Slider(int control, int& position);

private:
    IDataExchangeControls& m_controls;
    TDataExchangeStatus m_status;
};

// An integer edit: loading writes the decimal value; validating requires a
// decimal number in [minimum, maximum] and fails on the control with
// MSG_TRELLIS_NEED_NOT_EMPTY_TEXT (empty text), MSG_TRELLIS_INVALID_VALUE
// (no number), MSG_TRELLIS_VALUE_OUT_OF_RANGE_MAX (maximum) when the minimum
// is the smallest 32-bit integer, MSG_TRELLIS_VALUE_OUT_OF_RANGE_MIN
// (minimum) when the maximum is the largest, else
// MSG_TRELLIS_VALUE_OUT_OF_RANGE (minimum, maximum); saving parses the text
// without checking the range.
void DdxIntRange(CDataExchange& dx, int control, int32_t& value, int32_t minimum, int32_t maximum);
// An int exchanged as the item data of the control's selected item,
// written back only when saving.
void DdxListDataInt(CDataExchange& dx, int control, int& value);

// A window whose controls are exchanged with its values: a dialog or a
// property page.
class CDataExchangeWindow {
public:
    virtual ~CDataExchangeWindow() = default;

    // Fills the controls (load pass).
    void LoadData();
    // Checks the controls (validate pass) and answers the first failure.
    std::optional<CValidationFailure> ValidateData();
    // Takes the values (save pass); the window was validated before. An
    // override may refuse with false, which stops saving.
    virtual bool SaveData();

protected:
    virtual IDataExchangeControls& GetExchangeControls() = 0;
    virtual void DoDataExchange(CDataExchange& dx) = 0;
};

// What saving a set of windows came to.
struct CSaveOutcome {
    bool Saved = false;
    // The window that failed or refused, -1 when all were saved.
    int Window = -1;
    // The validation failure; none when a window refused its save.
    std::optional<CValidationFailure> Failure;
};

// Validates every window before saving any, so that a failed check never
// leaves the set half saved; then saves them in order, stopping at a
// refusal.
CSaveOutcome ValidateAndSave(const std::initializer_list<CDataExchangeWindow*>& windows);
CSaveOutcome ValidateAndSave(const std::vector<CDataExchangeWindow*>& windows);

} // namespace Trellis
