#pragma once
// GIF files written by hand: Qt reads GIF but cannot write it.

#include <QByteArray>
#include <QRgb>
#include <vector>

// A GIF with a four-colour global palette, one picture per frame (palette indices, row by
// row). The codes are left uncompressed: a clear code precedes every pixel, so the code table
// never grows and every code is 3 bits wide.
inline QByteArray gif(int width, int height, std::vector<QRgb> palette,
                      const std::vector<std::vector<uchar>>& frames, int transparentIndex = -1) {
    QByteArray out("GIF89a");
    const auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    le16(width);
    le16(height);
    out.append(char(0x91)).append('\0').append('\0'); // global table of 4 colours
    palette.resize(4, 0);
    for (QRgb c : palette)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    for (const auto& indices : frames) {
        const char transparentFlag = transparentIndex >= 0 ? 1 : 0;
        out.append("\x21\xF9\x04", 3).append(char(0x04 | transparentFlag)).append("\x0A\x00", 2);
        out.append(char(qMax(transparentIndex, 0))).append('\0');
        out.append('\x2C');
        le16(0);
        le16(0);
        le16(width);
        le16(height);
        out.append('\0').append('\x02'); // no local table; minimum code size 2
        QByteArray codes;
        quint32 acc = 0;
        int bits = 0;
        const auto put = [&](quint32 code) {
            acc |= code << bits;
            for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
                codes.append(char(acc & 0xFF));
        };
        for (uchar index : indices) {
            put(4); // clear
            put(index);
        }
        put(5); // end of information
        if (bits > 0)
            codes.append(char(acc & 0xFF));
        for (qsizetype i = 0; i < codes.size(); i += 255) {
            const QByteArray block = codes.mid(i, 255);
            out.append(char(block.size())).append(block);
        }
        out.append('\0');
    }
    return out.append('\x3B');
}
