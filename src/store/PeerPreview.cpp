/*
 * Makes a preview of peer bytes that is safe to log: the first 40 bytes, with each byte outside
 * printable ASCII shown as a dot.
 */
#include "store/PeerPreview.h"

namespace store {
QString printablePreview(const QByteArray& bytes) {
    QByteArray shown = bytes.left(40);
    for (char& c : shown) {
        // The cast makes the check see every byte as 0 to 255, so bytes 0x80 and above fall past
        // 0x7e.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '.';
    }
    return QString::fromLatin1(shown);
}
} // namespace store
