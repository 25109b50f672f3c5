/*
 * Feeds canned HTTP answers to the response parser and checks whether it finishes, with which
 * status and body, or with which error. The table test goes through RunCase, which cuts each input
 * into pieces so that a result can't depend on where a read happened to end. The other tests look
 * at the count of bytes consumed, the ceiling on header size and whether the connection may be
 * kept. No socket is opened; the end of the connection is played by FeedEnd.
 */
#include "platform/net/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <string>

using Net::CHttpResponseParser;

namespace {

// Status and Body are compared only when Error is peNone, so refused rows just carry 0 and an
// empty string.
struct CParseCase {
    const char* Name;
    std::string Input;
    bool CloseAfter; // the connection closes after the input
    CHttpResponseParser::TError Error;
    int Status;
    std::string Body;
};

void RunCase(const CParseCase& c, size_t step) {
    // The limit of 64 body bytes is what the "over the limit" rows are built around: a declared
    // length of 65, and a chunk of 0x40 = 64 bytes followed by one that announces 1 more.
    CHttpResponseParser parser(64);
    parser.Reset();
    // The position moves on by a whole step whatever Feed consumed, which works because the loop
    // ends once the parser is done or has failed.
    for (size_t at = 0; at < c.Input.size() && !parser.IsDone() && !parser.IsError(); at += step)
        parser.Feed(c.Input.data() + at, std::min(step, c.Input.size() - at));
    // The same call has two outcomes: an answer without a length is completed by it, while 3 bytes
    // of a promised 10 become peTruncated.
    if (c.CloseAfter)
        parser.FeedEnd();
    SCOPED_TRACE(std::string(c.Name) + " step " + std::to_string(step));
    EXPECT_EQ(parser.GetError(), c.Error);
    if (c.Error == CHttpResponseParser::peNone) {
        ASSERT_TRUE(parser.IsDone());
        EXPECT_EQ(parser.Response().Status, c.Status);
        EXPECT_EQ(parser.Response().Body, c.Body);
    }
}

} // namespace

TEST(HttpResponseParserTest, Feed_TableOfAnswers_ParsedOrRefused) {
    using P = CHttpResponseParser;
    const CParseCase cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, P::peNone, 200,
         "hello"},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n"
         "2\r\nde\r\n0\r\nTrailer: t\r\n\r\n",
         false, P::peNone, 200, "abcde"},
        {"until close", "HTTP/1.0 500 Oops\r\n\r\nfault", true, P::peNone, 500, "fault"},
        {"interim answer skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 202 Accepted\r\n"
         "Content-Length: 0\r\n\r\n",
         false, P::peNone, 202, ""},
        {"bare line feeds and folding", "HTTP/1.1 200 OK\nX-A: one\n two\nContent-Length: 2\n\nok",
         false, P::peNone, 200, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, P::peNone, 204, ""},
        {"bad status line", "HTTP/2 200 OK\r\n\r\n", false, P::peSyntax, 0, ""},
        {"status text garbage", "HTTP/1.1 2x0 OK\r\n\r\n", false, P::peSyntax, 0, ""},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n",
         false, P::peSyntax, 0, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, P::peSyntax, 0,
         ""},
        {"header without colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false, P::peSyntax, 0, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         P::peSyntax, 0, ""},
        {"chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\nabX\r\n",
         false, P::peSyntax, 0, ""},
        {"body over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false,
         P::peTooLarge, 0, ""},
        {"chunks over the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "40\r\n" +
             std::string(64, 'a') + "\r\n1\r\n",
         false, P::peTooLarge, 0, ""},
        {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, P::peTruncated,
         0, ""},
        {"truncated head", "HTTP/1.1 200 OK\r\nContent-Le", true, P::peTruncated, 0, ""},
        {"nothing at all", "", true, P::peTruncated, 0, ""},
    };
    // Steps of 1 split every CR LF pair, 7 cuts at odd places, and 4096 hands over each of these
    // short inputs in one call.
    for (const CParseCase& c : cases)
        for (size_t step : {size_t(1), size_t(7), size_t(4096)})
            RunCase(c, step);
}

TEST(HttpResponseParserTest, Feed_BytesAfterTheAnswer_NotConsumed) {
    CHttpResponseParser parser;
    std::string input = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA";
    // The 5 is the length of "EXTRA", which must be left to the caller.
    EXPECT_EQ(parser.Feed(input.data(), input.size()), input.size() - 5);
    EXPECT_TRUE(parser.IsDone());
}

TEST(HttpResponseParserTest, Feed_EndlessHeader_RefusedAtTheHeaderLimit) {
    CHttpResponseParser parser;
    std::string input = "HTTP/1.1 200 OK\r\nX: ";
    parser.Feed(input.data(), input.size());
    std::string filler(4096, 'x');
    // The header line never ends, so the parser has to count while it waits. At most 20 * 4096 =
    // 81920 filler bytes are sent, so raising the header limit above that would fail this test.
    for (int i = 0; i < 20 && !parser.IsError(); ++i)
        parser.Feed(filler.data(), filler.size());
    EXPECT_EQ(parser.GetError(), CHttpResponseParser::peTooLarge);
}

TEST(HttpResponseParserTest, KeepsConnection_VersionAndConnectionHeader) {
    CHttpResponseParser parser;
    // HTTP/1.1 keeps the connection by default and 1.0 closes it. The header overrides both, is
    // matched without regard to case, and "close" wins in a list that names both.
    const std::pair<std::string, bool> cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive, Close\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", true},
    };
    for (const auto& [input, keeps] : cases) {
        // One parser serves all rows, so Reset must also forget the previous version and
        // Connection header.
        parser.Reset();
        parser.Feed(input.data(), input.size());
        ASSERT_TRUE(parser.IsDone()) << input;
        EXPECT_EQ(parser.Response().KeepsConnection(), keeps) << input;
    }
}
