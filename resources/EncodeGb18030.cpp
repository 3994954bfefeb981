// Build tool: writes a UTF-8 source file as GB18030 with CR LF line ends, the form in which the
// program folder's text files are exchanged with people and other programs.
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s utf8-source gb18030-target\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = fromUtf8(in.readAll());
    if (fromUtf8.hasError()) {
        std::fprintf(stderr, "%s is not UTF-8\n", argv[1]);
        return 1;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder toGb18030("GB18030");
    if (!toGb18030.isValid()) {
        std::fprintf(stderr, "no GB18030 encoder\n");
        return 1;
    }
    const QByteArray bytes = toGb18030(text);
    if (toGb18030.hasError()) {
        std::fprintf(stderr, "%s holds characters GB18030 cannot take\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
