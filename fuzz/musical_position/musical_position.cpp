// Musical positions as texts ("bar.beat.tick") and as quarter notes, the way
// OSC, patch files and the transport's window give them. Input: a line with
// the signature ("<numerator> <denominator>"), a line with a position text,
// then doubles of 8 bytes each as quarter notes. Whatever is taken must give
// fields in range that the position's own text reads back to.
#include "FuzzSupport.h"
#include "model/sync/MusicalPosition.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using tarvik::MusicalPosition;

void checkPosition(const MusicalPosition& p)
{
    NODLET_FUZZ_CHECK(std::isfinite(p.position) && p.position >= 0.0 &&
                      p.position <= MusicalPosition::kMaxQuarterNotes);
    NODLET_FUZZ_CHECK(p.bar >= 1 && p.beat >= 1 && p.beat <= p.numerator);
    NODLET_FUZZ_CHECK(p.tick >= 0 && p.tick < 480 / p.denominator);
    NODLET_FUZZ_CHECK(p.barStart <= p.position);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.%03d", p.bar, p.beat, p.tick);
    NODLET_FUZZ_CHECK(std::strcmp(text, p.text) == 0);
    MusicalPosition again = p;
    NODLET_FUZZ_CHECK(again.fromString(p.text));
    NODLET_FUZZ_CHECK(again.bar == p.bar && again.beat == p.beat && again.tick == p.tick);
    NODLET_FUZZ_CHECK(std::fabs(again.position - p.position) <= 1.0 / 120.0 + 1e-9 * p.position);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::FuzzLines in(data, size);
    const std::string_view signature = in.line();
    MusicalPosition p;
    const size_t space = signature.find(' ');
    std::from_chars(signature.data(), signature.data() + signature.size(), p.numerator);
    if (space != std::string_view::npos)
        std::from_chars(signature.data() + space + 1, signature.data() + signature.size(), p.denominator);
    const bool valid = MusicalPosition::isValidSignature(p.numerator, p.denominator);
    if (valid)
        p.fromQuarterNotes(0.0);

    const std::string text(in.line());
    const MusicalPosition before = p;
    if (p.fromString(text)) {
        NODLET_FUZZ_CHECK(valid);
        checkPosition(p);
    } else {
        NODLET_FUZZ_CHECK(p.position == before.position && std::strcmp(p.text, before.text) == 0);
    }

    const std::string_view rest = in.rest();
    for (size_t i = 0; i + sizeof(double) <= rest.size(); i += sizeof(double)) {
        double x;
        std::memcpy(&x, rest.data() + i, sizeof x);
        const MusicalPosition kept = p;
        if (p.fromQuarterNotes(x)) {
            NODLET_FUZZ_CHECK(valid && x >= 0.0 && std::isfinite(x));
            checkPosition(p);
        } else {
            NODLET_FUZZ_CHECK(p.position == kept.position);
        }
    }
    return 0;
}
