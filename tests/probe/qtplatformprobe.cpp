// Starts Qt as the programs do, with the arguments and environment it is
// given, and writes the platform Qt opened and the arguments Qt left to the
// program, each ended by a NUL: the tests hold the program's reading of the
// platform choice to what Qt itself does with the same values.
#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    const QApplication app(argc, argv);
    std::fputs(QGuiApplication::platformName().toLatin1().constData(), stdout);
    std::fputc('\0', stdout);
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], stdout);
        std::fputc('\0', stdout);
    }
    return 0;
}
