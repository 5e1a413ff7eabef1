// Arbitrary bytes from a device server, as the network line would read them:
// the first byte says whether our opening went out and where the rest splits
// into two reads. The split must not change anything the codec reports, the
// data never outgrows what came in, and escaped data comes back as it was.

#include "comlink/TelnetCodec.h"
#include "TelnetFeed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using testsupport::feedTelnet;
using testsupport::TelnetOutcome;

void check(bool holds)
{
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0) return 0;
    const bool opened = bytes[0] & 0x80;
    const QByteArray received(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));
    const qsizetype split = qsizetype((bytes[0] & 0x7F) * received.size() / 0x7F);

    const TelnetOutcome whole = feedTelnet({received}, opened);
    check(feedTelnet({received.left(split), received.mid(split)}, opened) == whole);
    check(whole.data.size() <= received.size());
    // Each answer is three bytes for a request of at least three.
    check(whole.replies.size() <= received.size());

    const TelnetOutcome echoed = feedTelnet({comlink::TelnetCodec::escape(received)}, opened);
    check(echoed.data == received);
    check(echoed.replies.isEmpty());
    return 0;
}
