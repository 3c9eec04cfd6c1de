/*
 * Gathers independent helpers for random numbers, strings, files, time and memory, mostly thin
 * layers over the C library. The one piece of shared state is randomState, which Psrand() fills
 * and PsrandCurrent() exposes by reference, so a later seeding shows through a reference already
 * held.
 */
#include "rewire-device/DeviceUtilities.h"

#include "platform/folders/Folders.h"
#include "platform/hosttime/PHostTime.h"

#include <cctype>
#include <cstdlib>
#include <unistd.h>

namespace {
PsrandState randomState{{}, 625};
}

uint64_t PcompressBound(uint64_t n)
{
    // For n = 16384 this is 16384 + 4 + 1 + 11 = 16400; an empty input still gets 11 bytes.
    return n + (n >> 12) + (n >> 14) + 11;
}

double PUrand()
{
    return double(std::rand()) / 2147483647.0;
}

float PUrandf()
{
    return float(PUrand());
}

double PBrand()
{
    return 2.0 * double(std::rand()) / 2147483647.0 - 1.0;
}

float PBrandf()
{
    return float(PBrand());
}

void Psrand(uint64_t seed)
{
    uint64_t* mt = randomState.mt;
    mt[0] = seed & 0xFFFFFFFFu;
    // The words are 64 bits wide but hold 32-bit values, so each product is masked before the next
    // step shifts it. Seed 0 gives 0, 1, 1812433255 as the first three.
    for (int i = 1; i < 624; ++i)
        mt[i] = (1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + uint64_t(i)) & 0xFFFFFFFFu;
    randomState.mti = 624;
}

const PsrandState& PsrandCurrent()
{
    return randomState;
}

std::string getFileExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void PToPosix(const std::string& in, std::string& out)
{
    // The cut counts bytes, not characters of a multibyte encoding.
    out.assign(in, 0, 2047);
    for (char& c : out)
        if (c == '\\')
            c = '/';
}

void PToPosix(const char* in, std::string& out)
{
    PToPosix(std::string(in ? in : ""), out);
}

void trim_left(const std::string& in, std::string& out)
{
    size_t i = 0;
    // isspace is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast.
    while (i < in.size() && std::isspace(static_cast<unsigned char>(in[i])))
        ++i;
    out = in.substr(i);
}

void trim_right(const std::string& in, std::string& out)
{
    size_t n = in.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(in[n - 1])))
        --n;
    out = in.substr(0, n);
}

void lowercase(const std::string& in, std::string& out)
{
    out = in;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

void uppercase(const std::string& in, std::string& out)
{
    out = in;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

std::string PcalcMD5(const std::string&)
{
    return "DUMMYMD5";
}

void popupModalMessageWindow(void*, const char*, const char*) {}

bool fileExists(const std::string& path, bool)
{
    return tarvik::wrap_FileExists(path);
}

bool PDeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

double PTimeMilli()
{
    return double(tarvik::PHostTimeNanos()) * 0.000001;
}

namespace tarvik {

void* defaultAlloc(size_t n)
{
    // A request for 0 bytes becomes 1, so null means failure alone.
    return std::calloc(1, n ? n : 1);
}

void defaultFree(void* p)
{
    std::free(p);
}

void* defaultRealloc(void* p, size_t n)
{
    // On failure the result is null and p is still the caller's block to free. Bytes gained by
    // growing are not cleared.
    return std::realloc(p, n);
}

} // namespace tarvik
