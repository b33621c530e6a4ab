/*
 * Turns a fuzz input into a delivery plan and back. of() reads the variant from byte 0, seeds an
 * xorshift generator with byte 1, and cuts the stream after them into arrivals, honouring quiet
 * marks. input() writes parts behind a variant byte and a zero cut byte, each part followed by
 * kQuiet.
 */
#include "FuzzSchedule.h"

FuzzSchedule FuzzSchedule::of(const QByteArray& input) {
    FuzzSchedule schedule;
    if (input.isEmpty())
        return schedule;
    schedule.variant = static_cast<quint8>(input[0]);
    quint32 state = 0x9e3779b9u ^ (input.size() > 1 ? static_cast<quint8>(input[1]) : 0u);
    const auto next = [&state] {
        // xorshift32: small, fast and the same everywhere.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const QByteArray stream = input.mid(2);
    // Both marks share their first two bytes, so one search finds either; the third byte tells
    // them apart: 'G' means grace, any other byte means settle.
    const QByteArray mark = QByteArray(kQuiet).left(2);
    for (qsizetype at = 0; at < stream.size();) {
        // The next mark ends a part; the part is cut into arrivals at random sizes.
        qsizetype end = stream.indexOf(mark, at);
        Arrival::Quiet quiet = Arrival::Quiet::None;
        // A mark with no byte after it at the very end counts as plain data, and the part runs to
        // the end.
        if (end >= 0 && end + 2 < stream.size()) {
            const char kind = stream[end + 2];
            quiet = kind == 'G' ? Arrival::Quiet::Grace : Arrival::Quiet::Settle;
        } else {
            end = stream.size();
        }
        for (qsizetype from = at; from < end;) {
            // The bound picks a grain: with 7 a piece is 1 to 7 bytes, and with 1 it is exactly 1.
            // The last bound leaves the part's remainder as the only cap.
            static constexpr qsizetype kSizes[] = {1, 7, 64, 1023, qsizetype(1) << 30};
            const qsizetype size =
                std::min(1 + static_cast<qsizetype>(next() % kSizes[next() % 5]), end - from);
            Arrival arrival{stream.mid(from, size), Arrival::Quiet::None};
            if (next() % 16 == 0)
                arrival.quiet = Arrival::Quiet::Settle;
            schedule.arrivals.append(arrival);
            from += size;
        }
        if (quiet != Arrival::Quiet::None) {
            // A mark at the very start of the stream has no arrival before it, so an empty arrival
            // carries the quiet time.
            if (schedule.arrivals.isEmpty())
                schedule.arrivals.append(Arrival{});
            schedule.arrivals.last().quiet = quiet;
        }
        // Skips the two mark bytes and the kind byte; with no mark, end is the size and the loop
        // stops.
        at = end + 3;
    }
    return schedule;
}

QByteArray FuzzSchedule::input(quint8 variant, const QList<QByteArray>& parts) {
    QByteArray bytes(1, static_cast<char>(variant));
    // For example, input(5, {"SendFile", "abc"}) gives 0x05, 0x00, "SendFile", kQuiet, "abc",
    // kQuiet.
    bytes += '\0';
    for (const QByteArray& part : parts)
        bytes += part + kQuiet;
    return bytes;
}
