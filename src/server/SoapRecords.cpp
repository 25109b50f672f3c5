/*
 * Maps the service's records to and from SOAP elements. A Write function opens an element, writes
 * the fields in a fixed order and closes it. A Read function runs ForEachChild over the current
 * element and picks fields by name, so their order does not matter on the way in. Its handler
 * returns true once it has consumed the element and false to have it skipped, which is how count
 * elements such as PageCount are passed over. Fields missing from the answer keep the value the
 * record already had.
 */
#include "server/SoapRecords.h"

#include "server/SoapReader.h"
#include "server/SoapWriter.h"

namespace HollinderWebService {

namespace {

using CName = VObj::CUnicodeString;

// An array field: nil without items (the station sends empty lists as
// absent), else one element per item.
template <typename T, typename F>
void WriteArray(CSoapWriter& w, const char* name, const std::vector<T>& items, F writeItem) {
    // The nil form replaces the whole element. Otherwise writeItem must write a complete element
    // of its own, as nothing is put around an item here.
    if (items.empty()) {
        w.Nil(name);
        return;
    }
    w.Open(name);
    for (const T& item : items)
        writeItem(item);
    w.Close(name);
}

void WriteProperties(CSoapWriter& w, const std::vector<RegistrationProperty>& properties) {
    WriteArray(w, "Properties", properties, [&](const RegistrationProperty& p) {
        w.Open("RegistrationProperty");
        w.String("Name", p.Name);
        w.String("Value", p.Value);
        w.Close("RegistrationProperty");
    });
    // The count is written even when the list went out as nil, so a record without properties
    // gives a nil Properties and a PropertiesCount of 0.
    w.Int("PropertiesCount", static_cast<int32_t>(properties.size()));
}

// Reads the items of an array field whose items are named itemName.
template <typename T, typename F>
void ReadArray(CSoapReader& r, const char16_t* itemName, std::vector<T>& items, F readItem) {
    // Clearing first makes a repeated or nil field replace earlier items instead of adding to
    // them.
    items.clear();
    if (r.IsNil()) {
        r.Skip();
        return;
    }
    r.ForEachChild([&](const CName& name) {
        if (name != itemName)
            return false;
        // The item is added with its defaults and filled in place; the reference holds while
        // readItem runs, since that changes the item and not the vector.
        readItem(items.emplace_back());
        return true;
    });
}

void ReadProperties(CSoapReader& r, std::vector<RegistrationProperty>& properties) {
    ReadArray(r, u"RegistrationProperty", properties, [&](RegistrationProperty& p) {
        r.ForEachChild([&](const CName& name) {
            if (name == u"Name")
                p.Name = r.ReadString();
            else if (name == u"Value")
                p.Value = r.ReadString();
            else
                return false;
            return true;
        });
    });
}

void ReadPage(CSoapReader& r, Page& page) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Id")
            page.Id = r.ReadInt();
        else if (name == u"SourceFileName")
            page.SourceFileName = r.ReadString();
        else if (name == u"SourcePageNumber")
            page.SourcePageNumber = r.ReadInt();
        else if (name == u"ErrorText")
            page.ErrorText = r.ReadString();
        else
            return false;
        return true;
    });
}

// The fields Document and DocumentEx share.
bool ReadDocumentField(CSoapReader& r, const CName& name, Document& d) {
    // The false answer comes without touching the reader, so Read for DocumentEx can go on to test
    // the same element against its own fields.
    if (name == u"Id")
        d.Id = r.ReadInt();
    else if (name == u"Pages")
        ReadArray(r, u"Page", d.Pages, [&](Page& p) { ReadPage(r, p); });
    else if (name == u"IsProcessed")
        d.IsProcessed = r.ReadBool();
    else if (name == u"HasProcessingErrors")
        d.HasProcessingErrors = r.ReadBool();
    else if (name == u"HasDocumentErrors")
        d.HasDocumentErrors = r.ReadBool();
    else if (name == u"ErrorText")
        d.ErrorText = r.ReadString();
    else
        return false;
    return true;
}

} // namespace

// The order of the calls is the order on the wire, so a new field belongs at its place in the
// sequence.
void Write(CSoapWriter& w, const char* name, const Batch& b) {
    w.Open(name);
    w.Int("Id", b.Id);
    w.String("Name", b.Name);
    w.Int("BatchTypeId", b.BatchTypeId);
    w.Int("Priority", b.Priority);
    w.String("Description", b.Description);
    WriteProperties(w, b.Properties);
    w.Close(name);
}

// The fields inherited from Document come first, then those DocumentEx adds.
void Write(CSoapWriter& w, const char* name, const DocumentEx& d) {
    w.Open(name);
    w.Int("Id", d.Id);
    WriteArray(w, "Pages", d.Pages, [&](const Page& p) {
        w.Open("Page");
        w.Int("Id", p.Id);
        w.String("SourceFileName", p.SourceFileName);
        w.Int("SourcePageNumber", p.SourcePageNumber);
        w.String("ErrorText", p.ErrorText);
        w.Close("Page");
    });
    // Taken from the vector, so count and list agree: two pages give 2, none gives 0 beside a nil
    // Pages.
    w.Int("PageCount", static_cast<int32_t>(d.Pages.size()));
    w.Bool("IsProcessed", d.IsProcessed);
    w.Bool("HasProcessingErrors", d.HasProcessingErrors);
    w.Bool("HasDocumentErrors", d.HasDocumentErrors);
    w.String("ErrorText", d.ErrorText);
    w.String("ExternalId", d.ExternalId);
    WriteProperties(w, d.Properties);
    w.Int("Priority", d.Priority);
    w.Close(name);
}

// PageEx is not derived from Page, so its first four fields are written here again; a change to
// the Page item above does not reach them.
void Write(CSoapWriter& w, const char* name, const PageEx& p) {
    w.Open(name);
    w.Int("Id", p.Id);
    w.String("SourceFileName", p.SourceFileName);
    w.Int("SourcePageNumber", p.SourcePageNumber);
    w.String("ErrorText", p.ErrorText);
    w.String("ExternalId", p.ExternalId);
    w.String("SourceDetails", p.SourceDetails);
    w.Close(name);
}

void Write(CSoapWriter& w, const char* name, const File& f) {
    w.Open(name);
    w.String("Name", f.Name);
    // The bytes go out as base64 exactly as held; packing them is the caller's part.
    w.Bytes("Bytes", f.Bytes);
    w.Close(name);
}

void Write(CSoapWriter& w, const char* name, const LogRecord& l) {
    w.Open(name);
    w.Int("Type", l.Type);
    w.Int("SessionId", l.SessionId);
    w.String("MachineId", l.MachineId);
    w.Int("RoleId", l.RoleId);
    w.Int("TaskId", l.TaskId);
    w.Int("ProjectId", l.ProjectId);
    w.Int("BatchId", l.BatchId);
    w.Int("DocumentId", l.DocumentId);
    w.Int("PageId", l.PageId);
    w.String("Comment", l.Comment);
    w.String("Details", l.Details);
    // A FILETIME counts 100-nanosecond steps since 1601 and needs 64 bits, so Int would cut it
    // off.
    w.Long("Time", l.Time);
    w.Close(name);
}

// Needs the reader on the start element of the record, as ForEachChild reports an internal error
// otherwise; the same holds for the other Read functions.
void Read(CSoapReader& r, Project& p) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Name")
            p.Name = r.ReadString();
        else if (name == u"Guid")
            p.Guid = r.ReadString();
        else
            return false;
        return true;
    });
}

void Read(CSoapReader& r, BatchType& t) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Id") {
            t.Id = r.ReadInt();
        } else if (name == u"Name") {
            t.Name = r.ReadString();
        } else if (name == u"Description") {
            t.Description = r.ReadString();
        } else if (name == u"PropertyDefs") {
            // Two levels of handlers run on one reader: the inner one sees the children of a
            // definition as field, and its return value decides over those alone.
            ReadArray(r, u"RegistrationPropertyDef", t.PropertyDefs,
                      [&](RegistrationPropertyDef& d) {
                          r.ForEachChild([&](const CName& field) {
                              if (field == u"Id")
                                  d.Id = r.ReadInt();
                              else if (field == u"Name")
                                  d.Name = r.ReadString();
                              else if (field == u"IsRequired")
                                  d.IsRequired = r.ReadBool();
                              else
                                  return false;
                              return true;
                          });
                      });
        } else {
            return false;
        }
        return true;
    });
}

// Counterpart of Write for Batch; PropertiesCount is not listed, as the size of the vector stands
// for it.
void Read(CSoapReader& r, Batch& b) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Id")
            b.Id = r.ReadInt();
        else if (name == u"Name")
            b.Name = r.ReadString();
        else if (name == u"BatchTypeId")
            b.BatchTypeId = r.ReadInt();
        else if (name == u"Priority")
            b.Priority = r.ReadInt();
        else if (name == u"Description")
            b.Description = r.ReadString();
        else if (name == u"Properties")
            ReadProperties(r, b.Properties);
        else
            return false;
        return true;
    });
}

void Read(CSoapReader& r, Document& d) {
    // ExternalId and other elements that Document lacks come back false and are skipped.
    r.ForEachChild([&](const CName& name) { return ReadDocumentField(r, name, d); });
}

void Read(CSoapReader& r, DocumentEx& d) {
    r.ForEachChild([&](const CName& name) {
        // The shared fields are tried first; a hit has already consumed the element, so the
        // handler must return at once.
        if (ReadDocumentField(r, name, d))
            return true;
        if (name == u"ExternalId")
            d.ExternalId = r.ReadString();
        else if (name == u"Properties")
            ReadProperties(r, d.Properties);
        else if (name == u"Priority")
            d.Priority = r.ReadInt();
        else
            return false;
        return true;
    });
}

void Read(CSoapReader& r, File& f) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Name")
            f.Name = r.ReadString();
        else if (name == u"Bytes")
            f.Bytes = r.ReadBytes();
        else
            return false;
        return true;
    });
}

// Status is read as unsigned, so values above 2147483647 fit; CreationTime takes 64 bits for its
// FILETIME.
void Read(CSoapReader& r, Task& t) {
    r.ForEachChild([&](const CName& name) {
        if (name == u"Id")
            t.Id = r.ReadInt();
        else if (name == u"ProjectId")
            t.ProjectId = r.ReadInt();
        else if (name == u"Priority")
            t.Priority = r.ReadInt();
        else if (name == u"Status")
            t.Status = r.ReadUnsigned();
        else if (name == u"CreationTime")
            t.CreationTime = r.ReadLong();
        else if (name == u"Comment")
            t.Comment = r.ReadString();
        else
            return false;
        return true;
    });
}

void Read(CSoapReader& r, TaskList& l) {
    r.ForEachChild([&](const CName& name) {
        if (name != u"Tasks")
            return false;
        // ReadArray calls the handler with the reader on the item's start element, which is where
        // Read for Task has to begin.
        ReadArray(r, u"Task", l.Tasks, [&](Task& t) { Read(r, t); });
        return true;
    });
}

void Read(CSoapReader& r, TaskDocumentList& l) {
    r.ForEachChild([&](const CName& name) {
        if (name != u"Documents")
            return false;
        // An item that lacks one of the two numbers still enters the list, with 0 in its place.
        ReadArray(r, u"TaskDocument", l.Documents, [&](TaskDocument& d) {
            r.ForEachChild([&](const CName& field) {
                if (field == u"BatchId")
                    d.BatchId = r.ReadInt();
                else if (field == u"DocumentId")
                    d.DocumentId = r.ReadInt();
                else
                    return false;
                return true;
            });
        });
        return true;
    });
}

} // namespace HollinderWebService
