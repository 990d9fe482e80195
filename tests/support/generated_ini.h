#pragma once
#include <QByteArray>

#include <cstddef>
#include <iterator>
#include <random>

// INI files made at random from a few headers, keys and value fragments: what
// changes where a line ends or a key starts, for tests that compare a reader
// of ours with QSettings on many files.
struct GeneratedIni {
    std::mt19937& random;
    // One file in `bomOneIn` starts with a byte order mark and "[S]" (0: none);
    // one line in `noLineEndOneIn` has no line end (0: every line has one).
    unsigned bomOneIn = 0;
    unsigned noLineEndOneIn = 0;

    template <std::size_t H, std::size_t K, std::size_t F>
    QByteArray file(const char* const (&headers)[H], const char* const (&keys)[K], const char* const (&fragments)[F])
    {
        QByteArray file = bomOneIn != 0 && random() % bomOneIn == 0 ? "\xef\xbb\xbf[S]\n" : "";
        const int lines = std::uniform_int_distribution<int>(1, 8)(random);
        for (int l = 0; l < lines; ++l) {
            if (random() % 4 == 0) {
                file += pick(headers);
            } else {
                file += pick(keys);
                file += '=';
                const int count = std::uniform_int_distribution<int>(0, 5)(random);
                for (int p = 0; p < count; ++p)
                    file += pick(fragments);
            }
            if (noLineEndOneIn == 0 || random() % noLineEndOneIn != 0)
                file += random() % 5 == 0 ? "\r\n" : "\n";
        }
        return file;
    }

private:
    template <std::size_t N> const char* pick(const char* const (&from)[N])
    {
        return from[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
    }
};
