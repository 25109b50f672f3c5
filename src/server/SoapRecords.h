/*
 * Plain value types that hold the data of the service's requests and answers, with the functions
 * that turn them into SOAP elements and back. Some go one way here: Project and Task have a Read
 * alone, PageEx and LogRecord a Write alone, while Batch, DocumentEx and File have both. Numbers
 * start at 0 and flags at false, so a field missing from an answer leaves a fresh record with a
 * defined value.
 */
#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>
#include <vector>

// The records of the capture server's web service, fields in wire order.
// Strings are empty for nil; arrays hold their items (the count fields of
// the wire are their sizes); Bytes holds the packed bytes of a file.
namespace HollinderWebService {

// Forward declarations are enough, as the functions below take both by reference.
class CSoapReader;
class CSoapWriter;

struct Project {
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Guid;
};

// An item of BatchType; Batch and DocumentEx carry the values as RegistrationProperty, which has a
// name but no id.
struct RegistrationPropertyDef {
    int32_t Id = 0;
    VObj::CUnicodeString Name;
    bool IsRequired = false;
};

struct BatchType {
    int32_t Id = 0;
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Description;
    std::vector<RegistrationPropertyDef> PropertyDefs;
};

struct RegistrationProperty {
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Value;
};

struct Batch {
    int32_t Id = 0;
    VObj::CUnicodeString Name;
    int32_t BatchTypeId = 0;
    int32_t Priority = 0;
    VObj::CUnicodeString Description;
    std::vector<RegistrationProperty> Properties;
};

// Handled as an item of Document::Pages; it has no Write or Read of its own below.
struct Page {
    int32_t Id = 0;
    VObj::CUnicodeString SourceFileName;
    int32_t SourcePageNumber = 0;
    VObj::CUnicodeString ErrorText;
};

struct Document {
    int32_t Id = 0;
    std::vector<Page> Pages;
    bool IsProcessed = false;
    bool HasProcessingErrors = false;
    bool HasDocumentErrors = false;
    VObj::CUnicodeString ErrorText;
};

// Derives from Document so that one helper can read the fields they share.
struct DocumentEx : Document {
    VObj::CUnicodeString ExternalId;
    std::vector<RegistrationProperty> Properties;
    int32_t Priority = 0;
};

struct PageEx {
    int32_t Id = 0;
    VObj::CUnicodeString SourceFileName;
    int32_t SourcePageNumber = 0;
    VObj::CUnicodeString ErrorText;
    VObj::CUnicodeString ExternalId;
    VObj::CUnicodeString SourceDetails;
};

// Bytes is a std::string used as a byte container, so it may hold zero bytes.
struct File {
    VObj::CUnicodeString Name;
    std::string Bytes;
};

struct Task {
    int32_t Id = 0;
    int32_t ProjectId = 0;
    int32_t Priority = 0;
    uint32_t Status = 0;
    int64_t CreationTime = 0; // FILETIME, UTC
    VObj::CUnicodeString Comment;
};

struct TaskList {
    std::vector<Task> Tasks;
};

struct TaskDocument {
    int32_t BatchId = 0;
    int32_t DocumentId = 0;
};

struct TaskDocumentList {
    std::vector<TaskDocument> Documents;
};

struct LogRecord {
    int32_t Type = 0;
    int32_t SessionId = 0;
    VObj::CUnicodeString MachineId;
    int32_t RoleId = 0;
    int32_t TaskId = 0;
    int32_t ProjectId = 0;
    int32_t BatchId = 0;
    int32_t DocumentId = 0;
    int32_t PageId = 0;
    VObj::CUnicodeString Comment;
    VObj::CUnicodeString Details;
    int64_t Time = 0; // FILETIME, UTC
};

// Each record written as an element of the given name, or read from the
// current element.
void Write(CSoapWriter& w, const char* name, const Batch& value);
void Write(CSoapWriter& w, const char* name, const DocumentEx& value);
void Write(CSoapWriter& w, const char* name, const PageEx& value);
void Write(CSoapWriter& w, const char* name, const File& value);
void Write(CSoapWriter& w, const char* name, const LogRecord& value);

// Best given a newly made value: fields that the element lacks are left as they were.
void Read(CSoapReader& r, Project& value);
void Read(CSoapReader& r, BatchType& value);
void Read(CSoapReader& r, Batch& value);
void Read(CSoapReader& r, Document& value);
void Read(CSoapReader& r, DocumentEx& value);
void Read(CSoapReader& r, File& value);
void Read(CSoapReader& r, Task& value);
void Read(CSoapReader& r, TaskList& value);
void Read(CSoapReader& r, TaskDocumentList& value);

} // namespace HollinderWebService
