/*
 * Turns failures into text for the operator and holds the functions that throw them. The exception
 * types store bare values such as codes, names and lines; the text is put together from the
 * catalogue when GetErrorText is called, not at the throw. what() goes through the same virtual
 * call, so a new type needs only its own GetErrorText. The throwing functions that take an errno
 * code turn ENOMEM into CMemoryException, and GetExceptionText works the other way, from a
 * captured exception to its text.
 */
#include "platform/veltobj/Exception.h"

#include "resources/messages/veltobj.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace VObj {

CException::~CException() = default;

const char* CException::what() const noexcept {
    // Building the text allocates and may throw, which a noexcept function must not let out, so a
    // fixed literal stands in.
    try {
        // Kept in the object because the returned pointer has to outlive the call. A second what()
        // assigns the string anew and can invalidate the earlier pointer.
        m_what = GetErrorText().ToUtf8();
    } catch (...) {
        return "VObj::CException";
    }
    return m_what.c_str();
}

CCheckException::CCheckException(CMessageId id, CUnicodeString p1, CUnicodeString p2,
                                 CUnicodeString p3)
    : m_id(id), m_params{std::move(p1), std::move(p2), std::move(p3)} {}

const CUnicodeString& CCheckException::GetParam(int index) const {
    static const CUnicodeString empty;
    // Counted from 1: GetParam(1) answers m_params[0], while 0 or 4 answers the static empty
    // string, which stays valid as a reference.
    return index >= 1 && index <= 3 ? m_params[index - 1] : empty;
}

CUnicodeString CCheckException::GetErrorText() const {
    return GetMessageText(m_id, m_params[0], m_params[1], m_params[2]);
}

CInternalError::CInternalError(int kind, CUnicodeString source, int line, int systemCode)
    : m_kind(kind), m_source(std::move(source)), m_line(line), m_systemCode(systemCode) {}

CUnicodeString CInternalError::GetErrorText() const {
    // A nonzero code selects the system text even for kind 0.
    if (m_kind == 1 || m_systemCode != 0)
        return GetMessageText(MSG_INTERNAL_ERROR_SYSTEM, m_source, UnicodeStr(m_line),
                              CLastErrorException::GetErrorText(m_systemCode));
    return GetMessageText(MSG_INTERNAL_ERROR, m_source, UnicodeStr(m_line));
}

CFileException::CFileException(int code, CUnicodeString fileName)
    : m_code(code), m_fileName(std::move(fileName)) {}

CUnicodeString CFileException::GetErrorText() const {
    return GetMessageText(ERR_FILE_ERROR, m_fileName, CLastErrorException::GetErrorText(m_code));
}

CLastErrorException::CLastErrorException(int code) : m_code(code) {}

CUnicodeString CLastErrorException::GetErrorText() const {
    return GetMessageText(ERR_SYSTEM_ERROR, UnicodeStr(m_code), GetErrorText(m_code));
}

CUnicodeString CLastErrorException::GetErrorText(int code) {
    char buffer[256];
    // GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return CUnicodeString::FromUtf8(text ? text : "");
}

CUnicodeString CMemoryException::GetErrorText() const {
    return GetMessageText(MSG_OUT_OF_MEMORY);
}

CUnicodeString CUserException::GetErrorText() const {
    return GetMessageText(MSG_OPERATION_CANCELLED);
}

void GenerateCheck(CMessageId id, const CUnicodeString& p1, const CUnicodeString& p2,
                   const CUnicodeString& p3) {
    throw CCheckException(id, p1, p2, p3);
}

void CheckWithNumbers(bool condition, CMessageId id, long long first, long long second,
                      long long third) {
    // The numbers become strings only after the check has failed, so a passing check costs
    // nothing.
    if (!condition)
        throw CCheckException(id, UnicodeStr(static_cast<int64_t>(first)),
                              UnicodeStr(static_cast<int64_t>(second)),
                              UnicodeStr(static_cast<int64_t>(third)));
}

void GenerateCheckLastError() {
    // errno is read at once; a caller must not make another library call between the failure and
    // this one.
    GenerateCheckLastError(errno);
}

void GenerateCheckLastError(int code) {
    if (code == ENOMEM)
        throw CMemoryException();
    throw CLastErrorException(code);
}

void GenerateInternalError(int kind, const char* file, int line, int systemCode) {
    throw CInternalError(kind, SourcePathOf(file), line, systemCode);
}

void ThrowMemoryException() {
    throw CMemoryException();
}

void ThrowFileException(int code, const CUnicodeString& fileName) {
    // The file name is dropped here, since CMemoryException carries no parameters.
    if (code == ENOMEM)
        throw CMemoryException();
    throw CFileException(code, fileName);
}

void ThrowUserException() {
    throw CUserException();
}

CUnicodeString SourcePathOf(const char* file) {
    std::string path = file ? file : "";
    if (!path.empty() && path[0] != '/') {
        // The build names its sources from the project's root (so that
        // where the checkout lies does not matter): the first folder goes.
        for (const char* root : {"src/", "tests/", "bench/", "fuzz/"}) {
            // rfind from position 0 is a prefix test: "src/workspace/Batch.cpp" becomes
            // "workspace/Batch.cpp", and a later "src/" in the path stays.
            if (path.rfind(root, 0) == 0) {
                path = path.substr(std::strlen(root));
                break;
            }
        }
    } else {
        // A file the build generates, by its absolute path: below the last
        // of the roots.
        size_t best = std::string::npos, length = 0;
        for (const char* root : {"/src/", "/tests/", "/bench/"}) {
            const size_t pos = path.rfind(root);
            // The rightmost root wins: "/home/src/x/tests/A.cpp" has "/src/" at 5 and "/tests/" at
            // 11, so "A.cpp" remains.
            if (pos != std::string::npos && (best == std::string::npos || pos > best)) {
                best = pos;
                length = std::strlen(root);
            }
        }
        if (best != std::string::npos)
            path = path.substr(best + length);
    }
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/Make" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path = path.substr(0, dot);
    return CUnicodeString::FromUtf8(path);
}

CUnicodeString GetExceptionText(const std::exception_ptr& error) {
    // Rethrowing gives access to the exception's type, so the pointer must not be null. CException
    // and std::bad_alloc derive from std::exception and have to be caught before it.
    try {
        std::rethrow_exception(error);
    } catch (const CException& e) {
        return e.GetErrorText();
    } catch (const std::bad_alloc&) {
        return GetMessageText(MSG_OUT_OF_MEMORY);
    } catch (const std::exception& e) {
        return GetMessageText(MSG_UNKNOWN_ERROR, CUnicodeString::FromUtf8(e.what()));
    } catch (...) {
        return GetMessageText(MSG_UNKNOWN_ERROR);
    }
}

} // namespace VObj
