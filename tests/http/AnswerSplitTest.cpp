// Reading one answer from blocks: the same headers, status and body for every split of its bytes.
#include "gleanshot/http/AnswerReader.h"

#include <gtest/gtest.h>

using gleanshot::http::AnswerHeaders;
using gleanshot::http::AnswerReader;

namespace {

struct Reading
{
    bool found;
    int status;
    AnswerHeaders headers;
    QByteArray body;
};

Reading readInPieces(const QByteArray &answer, std::initializer_list<qsizetype> cuts)
{
    AnswerReader reader;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reader.append(QByteArrayView(answer).sliced(from, cut - from));
        from = cut;
    }
    reader.append(QByteArrayView(answer).sliced(from));
    return {reader.headerBlockFound(), reader.statusCode(), reader.headers(), reader.body()};
}

struct SplitCase
{
    QByteArray answer;
    Reading expected;
};

} // namespace

TEST(AnswerSplit, EveryOneAndTwoPointSplitReadsAsTheExpectedAnswer)
{
    const SplitCase cases[] = {
        {"HTTP/1.0 200 OK\r\nA: 1\r\n\r\nbody\r\n\r\nrest",
         {true, 200, {{"A", " 1"}}, "body\r\n\r\nrest"}},
        // empty lines before the status line are passed over
        {"\r\n\r\nHTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nbody",
         {true, 302, {{"Location", " /x"}}, "body"}},
        {"\r\n\r\n\r\n\r\nHTTP/1.0 404 Not Found\r\n\r\n", {true, 404, {}, ""}},
        // six bytes: one empty line, then a CR LF that starts no further one
        {"\r\n\r\n\r\n", {false, 0, {}, "\r\n"}},
        // no empty line: everything is body
        {"HTTP/1.0 200 OK\r\nA: 1\r\n", {false, 0, {}, "HTTP/1.0 200 OK\r\nA: 1\r\n"}},
    };
    for (const SplitCase &c : cases) {
        const qsizetype n = c.answer.size();
        for (qsizetype first = 0; first <= n; ++first) {
            for (qsizetype second = first; second <= n; ++second) {
                SCOPED_TRACE(c.answer.toStdString() + " cut at " + std::to_string(first) + "," + std::to_string(second));
                const Reading got = readInPieces(c.answer, {first, second});
                ASSERT_EQ(got.found, c.expected.found);
                ASSERT_EQ(got.status, c.expected.status);
                ASSERT_EQ(got.headers, c.expected.headers);
                ASSERT_EQ(got.body, c.expected.body);
            }
        }
    }
}
