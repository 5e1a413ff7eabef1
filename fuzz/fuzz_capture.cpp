// Arbitrary bytes as a capture file for the replay: the reader never reads
// past them, keeps no more packets than could fit, and the replay built from
// what it read answers requests without fault.

#include "record/CaptureReader.h"
#include "sim/ReplayScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const record::Capture capture = record::readCapture(file);
    // A file header of 24 bytes, then at least 16 bytes of record header and 8 of ours a packet.
    check(capture.records.size() <= qMax<qsizetype>(0, (file.size() - 24) / 24));
    for (const record::CaptureRecord &r : capture.records) check(r.packet.data.size() <= file.size());

    sim::ReplayScript replay(capture);
    replay.setFast(bytes[0 % qMax<size_t>(size, 1)] & 1);
    for (const sim::ReplayScript::Exchange &e : replay.exchanges()) {
        const auto answer = replay.answer(sim::RoutedTelegram{std::nullopt, e.request});
        check(replay.answerDelayMs() >= 0);
        if (answer) check(answer->size() <= file.size());
    }
    // A request the recording may not hold.
    replay.answer(sim::RoutedTelegram{2, file.left(6)});
    return 0;
}
