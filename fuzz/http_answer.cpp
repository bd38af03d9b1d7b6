// The client's answer handling. The input is up to four raw answers, separated by the part line;
// its first byte chooses whether redirects are followed and whether a cookie is carried.
//  - The first answer goes through AnswerReader whole and cut into pieces of fuzzed sizes: the
//    result must be the same for every split.
//  - In the private network namespace, the real client fetches from a server that plays the
//    answers one per connection (headers, redirects, Set-Cookie, decoding, page text), and no
//    request it sends may carry a control byte anywhere but in the CR LF that end its lines.
#include "gleanshot/http/AnswerReader.h"
#include "gleanshot/http/HttpClient.h"
#include "support/FuzzCheck.h"
#include "support/FuzzInputs.h"
#include "support/PrivateNetwork.h"
#include "support/ScriptedServer.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kMaxAnswers = 4;
constexpr std::uint8_t kFollowRedirects = 0x01;
constexpr std::uint8_t kCarryCookie = 0x02;

gleanshot::http::AnswerReader readWhole(const QByteArray &answer)
{
    gleanshot::http::AnswerReader reader;
    reader.append(answer);
    return reader;
}

// Piece sizes cycle through the bytes of `sizes` (1 to 16 bytes each).
gleanshot::http::AnswerReader readInPieces(const QByteArray &answer, const QByteArray &sizes)
{
    gleanshot::http::AnswerReader reader;
    for (qsizetype at = 0, turn = 0; at < answer.size(); ++turn) {
        const qsizetype piece = sizes.isEmpty() ? 1 : 1 + (static_cast<unsigned char>(sizes[turn % sizes.size()]) % 16);
        reader.append(QByteArrayView(answer).sliced(at, std::min(piece, answer.size() - at)));
        at += piece;
    }
    return reader;
}

void checkSplitsAgree(const QByteArray &answer)
{
    const auto whole = readWhole(answer);
    for (const QByteArray &sizes : {QByteArray(), answer.left(8), QByteArray("\x03\x01\x0f")}) {
        const auto pieces = readInPieces(answer, sizes);
        FUZZ_CHECK(pieces.headerBlockFound() == whole.headerBlockFound());
        FUZZ_CHECK(pieces.statusCode() == whole.statusCode());
        FUZZ_CHECK(pieces.headers() == whole.headers());
        FUZZ_CHECK(pieces.body() == whole.body());
    }
}

bool isControlByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Every line of the request, without its CR LF, is free of control bytes.
void checkRequestLines(const QByteArray &request)
{
    QByteArray withoutLineEnds = request;
    withoutLineEnds.replace("\r\n", "");
    FUZZ_CHECK(std::none_of(withoutLineEnds.begin(), withoutLineEnds.end(), isControlByte));
}

gsfuzz::ScriptedServer *server()
{
    static std::unique_ptr<gsfuzz::ScriptedServer> instance = [] {
        std::unique_ptr<gsfuzz::ScriptedServer> made;
        if (gsfuzz::enterPrivateNetwork())
            made = std::make_unique<gsfuzz::ScriptedServer>();
        return made;
    }();
    return instance && instance->isListening() ? instance.get() : nullptr;
}

void fetchServed(gsfuzz::ScriptedServer &served, std::uint8_t flags, const std::vector<QByteArray> &answers)
{
    served.script(answers);
    HttpClient client;
    if (flags & kCarryCookie)
        client.addCookie(QStringLiteral("a=1; b=2"));
    const int result = client.fetch(QStringLiteral("http://%1/start").arg(QLatin1String(gsfuzz::ScriptedServer::kHost)),
                                    (flags & kFollowRedirects) ? 0 : 1);
    FUZZ_CHECK(result == 0 || result == 1);
    QString text;
    client.getPageText(text);
    client.getHeader("Content-Type");
    client.getHeader("Location");
    FUZZ_CHECK(!client.answerTooLarge());
    for (const QByteArray &request : served.requests())
        checkRequestLines(request);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gsfuzz::ensureCoreApplication();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::vector<QByteArray> answers = gsfuzz::splitParts(gsfuzz::inputBytes(data + 1, size - 1), kMaxAnswers);
    checkSplitsAgree(answers.front());
    if (gsfuzz::ScriptedServer *served = server())
        fetchServed(*served, flags, answers);
    return 0;
}
