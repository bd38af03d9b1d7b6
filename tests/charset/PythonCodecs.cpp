/*
 * Runs a short python3 script for each conversion and returns what it prints. Text crosses as
 * UTF-8 and bytes as they are, both written in hex: pythonEncode("é", "latin-1") passes c3a9 and
 * gets e9 back.
 */
#include "PythonCodecs.h"

#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace charsettest {
namespace {

// Data travels as hex both ways, so no locale of the child can change it.
constexpr const char *kScript =
    "import sys\n"
    "mode, codec, data = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])\n"
    "if mode == 'encode':\n"
    "    out = data.decode('utf-8').encode(codec)\n"
    "else:\n"
    "    out = data.decode(codec, 'replace').encode('utf-8')\n"
    "sys.stdout.write(out.hex())\n";

QByteArray runPython(const char *mode, const char *codec, const QByteArray &data)
{
    QProcess python;
    python.start("python3", {"-c", kScript, mode, codec, QString::fromLatin1(data.toHex())});
    // waitForFinished also returns false when python3 could not be started, so a missing
    // interpreter throws here just as a timeout, a crash or an unknown codec does.
    if (!python.waitForFinished(20000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + python.readAllStandardError().toStdString());
    return QByteArray::fromHex(python.readAllStandardOutput());
}

} // namespace

QByteArray pythonEncode(const QString &text, const char *codec)
{
    return runPython("encode", codec, text.toUtf8());
}

QString pythonDecode(const QByteArray &bytes, const char *codec)
{
    return QString::fromUtf8(runPython("decode", codec, bytes));
}

} // namespace charsettest
