#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class Clock;
class FFTReal;

// The DSP settings every module of one processing context reads: sample rate,
// block size, FFT size and overlap, and the values and tables that follow
// from them (windows, fade curve, bin tables, silent buffers). The
// constructor replaces values it cannot handle by defaults or clamps, so
// every field holds something the engine and the spectral modules accept.
//
// Threads: built and deleted on the GUI thread while audio is stopped; any
// thread reads the public fields without a lock. Nothing changes after
// construction except `offline`, a plain flag the GUI thread writes while
// switching between real-time and offline processing.
class DSPInfo {
public:
    enum WindowType { Rectangular = 0, Bartlett = 1, Hamming = 2, Hanning = 3, Blackman = 4 };
    static constexpr int kWindowCount = 5;

    // adapter non-zero: the record also owns an FFTReal of the final FFT
    // size and a Clock of its own (a DSP adapter's inner context).
    DSPInfo(int32_t sampleRate, int32_t bufferSize, int32_t fftSize, int32_t fftOverlap,
            int32_t fftHigherPrecision, int32_t adapter);
    virtual ~DSPInfo();
    DSPInfo(const DSPInfo&) = delete;
    DSPInfo& operator=(const DSPInfo&) = delete;

    // Validation rules, exposed for the settings dialogs and tests.
    static bool isAcceptedSampleRate(int32_t rate);
    static bool isNativeBufferSize(int32_t size);

    double sampleRate;
    uint32_t intSampleRate;
    double samplePeriod;
    double samplesPerMs;
    uint32_t bufferSize;
    uint32_t bufferBytes;
    double bufferDuration;
    double invBufferSize;
    double nyquist;
    float nyquistFloat;
    uint32_t fadeLength;      // samples in 6 ms
    uint32_t fftSize;         // never below bufferSize
    uint32_t fftBins;         // fftSize / 2
    uint32_t fftFrameBytes;   // fftBins * sizeof(float)
    uint32_t fftOverlap;
    uint32_t framesPerBlock;  // spectral frames per block on a spectral connector, >= 1
    int32_t fftHigherPrecision;
    int32_t offline;

    float* binFrequencies;                 // [fftBins] centre frequency of bin i in Hz
    float* binPhaseAdvances;               // [fftBins] expected phase advance per hop
    float* windowsFloat[kWindowCount];     // [fftSize] each, by WindowType
    double* windowsDouble[kWindowCount];   // [fftSize] each, by WindowType
    double* fadeTable;                     // [fadeLength] rising quarter sine, [0] == 0

    float tableIncrement512;
    double tableIncrement512Double;
    float tableIncrement65536;

    bool hasMMX;
    bool hasSSE;
    bool hasSSE2;
    bool hasSSE3;
    bool hasAVX;
    bool useVectors;   // the build's four-wide vector path may be used
    // The modules' AVX2 block loops run (useVectors and a processor that has
    // AVX2); they give the same bits as the portable ones.
    bool useAVX2Forms;

    Sample* silentBlock;   // [bufferSize] zeros; readers never write it
    float* silentFrame;    // [fftBins] zeros; readers never write it

    FFTReal* fft;   // only in an adapter's record, else null
    Clock* clock;   // only in an adapter's record, else null

private:
    // The constructor's steps: what the processor offers, the sizes derived
    // from rate, block and FFT, and the tables.
    void readProcessor();
    void deriveSizes();
    void buildTables();
    void buildWindows();
    std::vector<float> floatStore_;
    std::vector<double> doubleStore_;
    std::vector<Sample> silentStore_;
    std::unique_ptr<FFTReal> fftOwned_;
    std::unique_ptr<Clock> clockOwned_;
};

} // namespace tarvik
