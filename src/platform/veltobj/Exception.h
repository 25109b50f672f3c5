#pragma once

#include "platform/veltobj/Message.h"
#include "platform/veltobj/UnicodeString.h"

#include <exception>
#include <string>

namespace VObj {

// Root of the station's failures. Thrown by value, caught by const
// reference. GetErrorText gives the operator's text from the catalogue.
class CException : public std::exception {
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    ~CException() override;

    virtual CUnicodeString GetErrorText() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A user-visible refusal: an identifier of the catalogue and up to three
// text parameters.
class CCheckException : public CException {
public:
    CCheckException(CMessageId id, CUnicodeString p1 = {}, CUnicodeString p2 = {},
                    CUnicodeString p3 = {});

    CMessageId GetErrorId() const { return m_id; }
    // Parameter 1 to 3; empty when not given.
    const CUnicodeString& GetParam(int index) const;
    CUnicodeString GetErrorText() const override;

private:
    CMessageId m_id;
    CUnicodeString m_params[3];
};

// A broken invariant. Kind 0 is a plain invariant, kind 1 a failed system
// call with its error code. The source is the file's path under src/
// without extension ("workspace/Batch").
class CInternalError : public CException {
public:
    CInternalError(int kind, CUnicodeString source, int line, int systemCode);

    int GetKind() const { return m_kind; }
    const CUnicodeString& GetSource() const { return m_source; }
    int GetLine() const { return m_line; }
    int GetSystemCode() const { return m_systemCode; }
    CUnicodeString GetErrorText() const override;

private:
    int m_kind;
    CUnicodeString m_source;
    int m_line;
    int m_systemCode;
};

// A failed file operation: the errno code and the file's name.
class CFileException : public CException {
public:
    CFileException(int code, CUnicodeString fileName);

    int GetCode() const { return m_code; }
    const CUnicodeString& GetFileName() const { return m_fileName; }
    CUnicodeString GetErrorText() const override;

private:
    int m_code;
    CUnicodeString m_fileName;
};

// A failed system call with its errno code.
class CLastErrorException : public CException {
public:
    explicit CLastErrorException(int code);

    int GetCode() const { return m_code; }
    CUnicodeString GetErrorText() const override;
    // The system's text for an errno code.
    static CUnicodeString GetErrorText(int code);

private:
    int m_code;
};

// Out of memory. std::bad_alloc counts as this exception at every boundary.
class CMemoryException : public CException {
public:
    CUnicodeString GetErrorText() const override;
};

// The operator cancelled.
class CUserException : public CException {
public:
    CUnicodeString GetErrorText() const override;
};

[[noreturn]] void GenerateCheck(CMessageId id, const CUnicodeString& p1 = {},
                                const CUnicodeString& p2 = {}, const CUnicodeString& p3 = {});
inline void Check(bool condition, CMessageId id) {
    if (!condition)
        GenerateCheck(id);
}
void CheckWithNumbers(bool condition, CMessageId id, long long first = 0, long long second = 0,
                      long long third = 0);
// Raises the errno of the last failed call as CLastErrorException (ENOMEM
// as the memory exception).
[[noreturn]] void GenerateCheckLastError();
[[noreturn]] void GenerateCheckLastError(int code);
[[noreturn]] void GenerateInternalError(int kind, const char* file, int line, int systemCode);
[[noreturn]] void ThrowMemoryException();
[[noreturn]] void ThrowFileException(int code, const CUnicodeString& fileName);
[[noreturn]] void ThrowUserException();

// The part of a source path that names it within the project: the path
// below "src/" (or "tests/", "bench/"), without extension. The build names
// its sources from the project's root (-fmacro-prefix-map), so the name
// does not depend on where the checkout lies.
CUnicodeString SourcePathOf(const char* file);

// The operator's text of any exception, mapping std::bad_alloc to the
// memory text and foreign exceptions to an internal error text.
CUnicodeString GetExceptionText(const std::exception_ptr& error);

} // namespace VObj

// Raises CInternalError for the current source file and line.
#define VOBJ_INTERNAL_ERROR() ::VObj::GenerateInternalError(0, __FILE__, __LINE__, 0)
// Raises CInternalError of kind 1 for a failed system call.
#define VOBJ_INTERNAL_ERROR_SYSTEM(code)                                                           \
    ::VObj::GenerateInternalError(1, __FILE__, __LINE__, (code))
// Raises CInternalError when an invariant does not hold.
#define VOBJ_VERIFY(condition)                                                                     \
    do {                                                                                           \
        if (!(condition))                                                                          \
            VOBJ_INTERNAL_ERROR();                                                                 \
    } while (false)
