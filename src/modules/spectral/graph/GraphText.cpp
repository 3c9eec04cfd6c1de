/*
 * Reads stored curves from text and fits them to the current FFT size and sample rate. parseValues
 * yields the stored bins, readLayout the rate and size they were made for, and resample maps them
 * to the output bins by way of both. readLayout's result must be checked first, because resample
 * relies on a positive size and rate. With equal rates resample averages or interpolates by a
 * whole factor; otherwise it places each value by its frequency.
 */
#include "modules/spectral/graph/GraphText.h"

#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvik::graphtext {

namespace {

// The largest FFT size a stored curve may claim (2^24 bins).
constexpr int64_t kLargestStoredSize = int64_t(1) << 25;

// A target bin from a position in bins; m (no bin) for anything at or past
// m, so that huge or odd stored rates never overflow the conversion.
size_t targetBin(double position, size_t m)
{
    // The negated test also sends NaN and negative positions to m. A position of 3.9 gives bin 3.
    if (!(position >= 0.0) || position >= static_cast<double>(m))
        return m;
    return static_cast<size_t>(position);
}

// Writes value at bin t and fills the bins between the previous target p
// and t along the line between them.
void placeWithFill(std::vector<double>& out, size_t& p, size_t t, double value)
{
    const size_t m = out.size();
    if (t < m) {
        out[t] = static_cast<float>(value);
        // With p = 2 holding 1 and a value of 4 for t = 5, bins 3 and 4 become 2 and 3.
        // Neighbouring or equal targets leave no gap to fill.
        if (t > p + 1)
            for (size_t d = 1; p + d < t; ++d)
                out[p + d] = out[p] + static_cast<double>(d) * (out[t] - out[p]) / static_cast<double>(t - p);
    }
    p = t;
}

} // namespace

std::vector<float> parseValues(const std::string& text, char delimiter, const char* logName, bool dropTail)
{
    std::vector<float> values;
    size_t start = 0;
    // With ';' as delimiter, "1;2;" gives 1 and 2. "1;2" gives the same, or only 1 when dropTail
    // is set. Empty text gives no values.
    while (start <= text.size()) {
        const size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            // Text after the last delimiter: a value only when it is allowed
            // and not the empty remainder of a final delimiter.
            if (dropTail || start == text.size())
                break;
        }
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        double value = 0.0;
        bool readable = PStrtod(piece, value);
        if (!readable)
            value = PStrtod(piece.c_str());
        // A number beyond a float's range would make the curve infinite.
        if (!std::isfinite(static_cast<float>(value))) {
            value = 0.0;
            readable = false;
        }
        if (!readable)
            Log::error("%s", logName);
        // An unreadable piece still adds a value, so the values after it keep their bin numbers.
        values.push_back(static_cast<float>(value));
        // Without this exit npos + 1 would wrap to 0 and parsing would start over.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return values;
}

bool readLayout(const std::string* rateText, const std::string* sizeText, double currentRate, uint32_t currentSize,
                StoredLayout& layout)
{
    // Rates are cut to whole hertz here, as resample does with the current rate, so that its test
    // for equal rates compares like with like.
    layout.rate = static_cast<double>(static_cast<int64_t>(currentRate));
    if (rateText) {
        double rate = 44100.0;
        if (!PStrtod(*rateText, rate)) {
            Log::error("SpectralUsingGraph::internalLoad2");
            rate = rateText->empty() ? 44100.0 : PStrtod(rateText->c_str());
        }
        layout.rate = std::trunc(rate);
    }
    layout.fftSize = currentSize;
    if (sizeText) {
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise be
        // taken for a failure of this call.
        errno = 0;
        char* end = nullptr;
        const long long size = std::strtoll(sizeText->c_str(), &end, 10);
        // An overflowing size becomes -1, and text without digits reads as 0; the range check
        // below refuses both.
        layout.fftSize = errno == ERANGE ? -1 : size;
    }
    if (layout.fftSize <= 0 || layout.fftSize > kLargestStoredSize) {
        Log::error("SpectralUsingGraph: stored FFT size %lld can not hold a curve", static_cast<long long>(layout.fftSize));
        return false;
    }
    // Written as a negation so that NaN is refused too.
    if (!(layout.rate >= 1.0) || !std::isfinite(layout.rate)) {
        Log::error("SpectralUsingGraph: stored sample rate %g can not hold a curve", layout.rate);
        return false;
    }
    return true;
}

void resample(const float* values, size_t count, const StoredLayout& stored, double rate, uint32_t fftSize,
              std::vector<double>& out)
{
    // out must arrive at its final size; bins that no stored value reaches keep what they held.
    const size_t m = out.size();
    const size_t N = static_cast<size_t>(stored.fftSize), M = fftSize;
    if (N == 0 || M == 0)
        return;
    const size_t n = std::min(N / 2, count);  // stored bins that are really there
    const double S = stored.rate, R = std::trunc(rate);
    const double spacingStored = S / static_cast<double>(N), spacing = R / static_cast<double>(M);
    auto mean = [&](size_t first, size_t k) {
        double sum = 0.0;
        for (size_t j = 0; j < k; ++j)
            sum += values[first + j];
        return static_cast<float>(sum / static_cast<double>(k));
    };
    if (S == R) {
        if (N == M) {
            for (size_t i = 0; i < std::min(m, n); ++i)
                out[i] = values[i];
        } else if (N > M) {
            // From 4096 to 1024, k is 4 and output bin 0 is the mean of values 0 to 3. An
            // incomplete last group is dropped.
            const size_t k = N / M;
            for (size_t i = 0; i < m && k * i + k <= count; ++i)
                out[i] = mean(k * i, k);
        } else {
            const size_t k = M / N;
            for (size_t i = 0; i < n; ++i) {
                // From 1024 to 4096, stored values 0 and 1 give 0, 0.25, 0.5 and 0.75 before the
                // next stored bin. The last value has no successor and is held flat.
                const float slope = i + 1 < n ? (values[i + 1] - values[i]) / static_cast<float>(k) : 0.0f;
                for (size_t j = 0; j < k && k * i + j < m; ++j)
                    out[k * i + j] = values[i] + static_cast<float>(j) * slope;
            }
        }
        return;
    }
    size_t p = 0;
    if (N == M) {
        for (size_t i = 0; i < std::min(m, n); ++i) {
            // From 48000 to 44100 Hz, stored bin 11 lands on 11 and bin 12 on 13; placeWithFill
            // puts the midpoint in bin 12. When the rate rises, two stored bins can share a target
            // and the later one wins.
            const size_t t = targetBin(static_cast<double>(i) * S / R, m);
            if (t >= m)
                break;
            placeWithFill(out, p, t, values[i]);
        }
    } else if (N > M) {
        const size_t k = N / M;
        for (size_t i = 0; i < m && k * i + k <= count; ++i) {
            double bins = 0.0;
            for (size_t j = 0; j < k; ++j)
                bins += static_cast<double>(k * i + j);
            // The group's mean frequency decides its place. From 2048 at 48000 Hz to 1024 at 44100
            // Hz, stored bins 20 and 21 average 480.47 Hz, which falls in bin 11.
            const double frequency = bins * spacingStored / static_cast<double>(k);
            const size_t t = targetBin(frequency / spacing, m);
            if (t >= m)
                break;
            placeWithFill(out, p, t, mean(k * i, k));
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            // Each stored bin covers the output bins from its own frequency up to the next one's.
            // From 1024 at 48000 Hz to 4096 at 44100 Hz, stored bin 1 starts at 4 and bin 2 at 8,
            // so bins 5 to 7 are interpolated.
            const double first = std::floor(static_cast<float>(static_cast<double>(i) * spacingStored) / spacing);
            const double next = std::floor(static_cast<float>(static_cast<double>(i + 1) * spacingStored) / spacing);
            const size_t a = targetBin(first, m);
            if (a >= m)
                break;
            const size_t e = std::min(m, targetBin(next, m));
            out[a] = values[i];
            if (a < e) {
                const size_t span = e - a;
                const float slope = i + 1 < n ? (values[i + 1] - values[i]) / static_cast<float>(span) : 0.0f;
                for (size_t j = 1; j < span; ++j)
                    out[a + j] = values[i] + static_cast<float>(j) * slope;
            }
        }
    }
}

} // namespace tarvik::graphtext
