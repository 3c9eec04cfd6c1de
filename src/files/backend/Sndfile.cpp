#include "files/backend/Sndfile.h"

#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

namespace {

// Fills one function pointer from the library; logs the name when missing.
template <typename F>
bool bindFunction(const PBundleCode& code, const char* name, F& slot)
{
    void* function = code.function(name);
    if (!function) {
        Log::error("CFBundleGetFunctionPointerForName failed for %s", name);
        return false;
    }
    slot = reinterpret_cast<F>(function);
    return true;
}

} // namespace

Sndfile::Sndfile() = default;

Sndfile::~Sndfile() = default;

bool Sndfile::attach()
{
    const std::string bundled = PBundleCode::mainResource(kBundleName);
    return attach(bundled.empty() ? std::string(kSystemLibrary) : bundled);
}

bool Sndfile::attach(const std::string& library)
{
    loaded = false;
    auto code = std::make_unique<PBundleCode>(library);
    if (!code->isLoaded()) {
        Log::error("CFBundleCreate failed for libsndfile");
        Log::info("libsndfile: %s", code->error().c_str());
        return false;
    }
    bundle = std::move(code);

    // Stops at the first missing name; what was bound stays unused.
    const PBundleCode& lib = *bundle;
    const bool bound =
        bindFunction(lib, "sf_open", sf_open) &&
        bindFunction(lib, "sf_open_fd", sf_open_fd) &&
        bindFunction(lib, "sf_open_virtual", sf_open_virtual) &&
        bindFunction(lib, "sf_error", sf_error) &&
        bindFunction(lib, "sf_strerror", sf_strerror) &&
        bindFunction(lib, "sf_error_number", sf_error_number) &&
        bindFunction(lib, "sf_perror", sf_perror) &&
        bindFunction(lib, "sf_error_str", sf_error_str) &&
        bindFunction(lib, "sf_command", sf_command) &&
        bindFunction(lib, "sf_format_check", sf_format_check) &&
        bindFunction(lib, "sf_seek", sf_seek) &&
        bindFunction(lib, "sf_set_string", sf_set_string) &&
        bindFunction(lib, "sf_get_string", sf_get_string) &&
        bindFunction(lib, "sf_read_raw", sf_read_raw) &&
        bindFunction(lib, "sf_write_raw", sf_write_raw) &&
        bindFunction(lib, "sf_readf_short", sf_readf_short) &&
        bindFunction(lib, "sf_writef_short", sf_writef_short) &&
        bindFunction(lib, "sf_readf_int", sf_readf_int) &&
        bindFunction(lib, "sf_writef_int", sf_writef_int) &&
        bindFunction(lib, "sf_readf_float", sf_readf_float) &&
        bindFunction(lib, "sf_writef_float", sf_writef_float) &&
        bindFunction(lib, "sf_readf_double", sf_readf_double) &&
        bindFunction(lib, "sf_writef_double", sf_writef_double) &&
        bindFunction(lib, "sf_read_short", sf_read_short) &&
        bindFunction(lib, "sf_write_short", sf_write_short) &&
        bindFunction(lib, "sf_read_int", sf_read_int) &&
        bindFunction(lib, "sf_write_int", sf_write_int) &&
        bindFunction(lib, "sf_read_float", sf_read_float) &&
        bindFunction(lib, "sf_write_float", sf_write_float) &&
        bindFunction(lib, "sf_read_double", sf_read_double) &&
        bindFunction(lib, "sf_write_double", sf_write_double) &&
        bindFunction(lib, "sf_close", sf_close) &&
        bindFunction(lib, "sf_write_sync", sf_write_sync);
    if (!bound)
        return false;

    char version[1024];
    std::memset(version, 0, sizeof version);
    sf_command(nullptr, SFC_GET_LIB_VERSION, version, sizeof version - 1);
    Log::info("Success attaching to %s", version);
    loaded = true;
    return true;
}

std::string Sndfile::formatName(int32_t format) const
{
    if (!loaded)
        return {};
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
        return {};
    return info.name;
}

} // namespace tarvik
