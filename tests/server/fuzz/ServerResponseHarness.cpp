/*
 * Turns one byte string into a run of the HTTP response parser followed by the SOAP reader. The
 * first byte sets the piece size, a parser option and the first record type, so the same input
 * takes the same path each time. Refusals of malformed input end inside ReadSoap, while an
 * internal error passes through to the caller.
 */
#include "fuzz/ServerResponseHarness.h"

#include "platform/net/HttpResponseParser.h"
#include "platform/veltobj/Exception.h"
#include "server/SoapReader.h"
#include "server/SoapRecords.h"

#include <string>
#include <string_view>

namespace WS = HollinderWebService;

namespace {

template <typename T>
void ReadAs(WS::CSoapReader& reader) {
    T record;
    WS::Read(reader, record);
}

void ReadSoap(std::string_view document, unsigned selector) {
    // The handler for internal errors has to stay ahead of the general one, which would otherwise
    // swallow them.
    try {
        WS::CSoapReader reader(document);
        reader.EnterBody();
        if (reader.IsFault()) {
            reader.ReadFault();
            return;
        }
        // Starts the rotation at a place the input picks, so a document with a single child can
        // reach any of the readers: selector 14 gives 14 % 12 = 2, a Batch, and the next child is
        // read as a Document.
        unsigned round = selector;
        reader.ForEachChild([&](const VObj::CUnicodeString&) {
            switch (round++ % 12) {
            case 0:
                ReadAs<WS::Project>(reader);
                break;
            case 1:
                ReadAs<WS::BatchType>(reader);
                break;
            case 2:
                ReadAs<WS::Batch>(reader);
                break;
            case 3:
                ReadAs<WS::Document>(reader);
                break;
            case 4:
                ReadAs<WS::DocumentEx>(reader);
                break;
            case 5:
                ReadAs<WS::File>(reader);
                break;
            case 6:
                ReadAs<WS::Task>(reader);
                break;
            case 7:
                ReadAs<WS::TaskList>(reader);
                break;
            case 8:
                ReadAs<WS::TaskDocumentList>(reader);
                break;
            case 9:
                reader.ReadInt();
                break;
            case 10:
                reader.ReadBool();
                break;
            default:
                reader.ReadString();
                break;
            }
            return true;
        });
    } catch (const VObj::CInternalError&) {
        throw; // never from outside input
    } catch (const VObj::CException&) {
        // malformed XML or a value that does not parse: refused as it should be
    }
}

} // namespace

void RunServerResponseInput(const uint8_t* data, size_t size) {
    // Without a first byte there is nothing to choose by.
    if (size == 0)
        return;
    unsigned selector = data[0];
    // Pieces are 1 to 61 bytes long. For 0x80 = 128 the step is 128 % 61 + 1 = 7, and the top bit
    // passed to Reset is set.
    size_t step = selector % 61 + 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;

    Net::CHttpResponseParser parser(1u << 20);
    parser.Reset(selector & 0x80);
    size_t at = 0;
    while (at < length && !parser.IsDone() && !parser.IsError()) {
        size_t piece = std::min(step, length - at);
        size_t used = parser.Feed(text + at, piece);
        // Using more than was offered would mean reading past the piece, so the run is stopped
        // with a crash the fuzzer notices.
        if (used > piece)
            __builtin_trap();
        // Moves on by the whole piece whatever was used, so the loop ends for every input.
        at += piece;
    }
    parser.FeedEnd();
    if (parser.IsDone()) {
        const Net::CHttpResponse& response = parser.Response();
        response.KeepsConnection();
        response.FindHeader("WWW-Authenticate");
        ReadSoap(response.Body, selector);
    } else {
        // Input that is no HTTP response still exercises the SOAP reader, without its first byte.
        ReadSoap(std::string_view(text, length), selector);
    }
}
