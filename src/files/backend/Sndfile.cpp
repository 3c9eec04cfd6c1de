/*
 * Loads libsndfile at run time and binds its functions to the members, so a missing library shows
 * up as a failed attach and not as a program that cannot start. attach() picks the library and
 * hands it to attach(library), which opens it, keeps it in bundle, fills the pointers one by one
 * through bindSndfileFunction and sets loaded last. Other code may call through the pointers only
 * after attach has returned true; formatName checks loaded itself.
 */
#include "files/backend/Sndfile.h"

#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

namespace {

// Fills one function pointer from the library; logs the name when missing.
template <typename F>
bool bindSndfileFunction(const PBundleCode& code, const char* name, F& slot)
{
    void* function = code.function(name);
    if (!function) {
        Log::error("CFBundleGetFunctionPointerForName failed for %s", name);
        return false;
    }
    // F is deduced from the member, whose type comes from the declaration in sndfile.h, so the
    // cast restores the full signature. When the name is missing this line is not reached and the
    // slot keeps its old value.
    slot = reinterpret_cast<F>(function);
    return true;
}

} // namespace

// Constructor and destructor are defined here because the header only declares PBundleCode, and
// unique_ptr needs the complete type to delete it.
Sndfile::Sndfile() = default;

Sndfile::~Sndfile() = default;

bool Sndfile::attach()
{
    // An empty path means there is no bundled copy. A bundled copy that is found but fails to load
    // is not followed by a try with the system library.
    const std::string bundled = PBundleCode::mainResource(kBundleName);
    return attach(bundled.empty() ? std::string(kSystemLibrary) : bundled);
}

bool Sndfile::attach(const std::string& library)
{
    // Cleared first, so that each early return below leaves the binding marked as unusable.
    loaded = false;
    auto code = std::make_unique<PBundleCode>(library);
    if (!code->isLoaded()) {
        Log::error("CFBundleCreate failed for libsndfile");
        Log::info("libsndfile: %s", code->error().c_str());
        return false;
    }
    // The member must own the library before its functions are bound: were it left in the local,
    // the library would be released on return and the pointers with it.
    bundle = std::move(code);

    // Stops at the first missing name; what was bound stays unused.
    const PBundleCode& lib = *bundle;
    const bool bound =
        bindSndfileFunction(lib, "sf_open", sf_open) &&
        bindSndfileFunction(lib, "sf_open_fd", sf_open_fd) &&
        bindSndfileFunction(lib, "sf_open_virtual", sf_open_virtual) &&
        bindSndfileFunction(lib, "sf_error", sf_error) &&
        bindSndfileFunction(lib, "sf_strerror", sf_strerror) &&
        bindSndfileFunction(lib, "sf_error_number", sf_error_number) &&
        bindSndfileFunction(lib, "sf_perror", sf_perror) &&
        bindSndfileFunction(lib, "sf_error_str", sf_error_str) &&
        bindSndfileFunction(lib, "sf_command", sf_command) &&
        bindSndfileFunction(lib, "sf_format_check", sf_format_check) &&
        bindSndfileFunction(lib, "sf_seek", sf_seek) &&
        bindSndfileFunction(lib, "sf_set_string", sf_set_string) &&
        bindSndfileFunction(lib, "sf_get_string", sf_get_string) &&
        bindSndfileFunction(lib, "sf_read_raw", sf_read_raw) &&
        bindSndfileFunction(lib, "sf_write_raw", sf_write_raw) &&
        bindSndfileFunction(lib, "sf_readf_short", sf_readf_short) &&
        bindSndfileFunction(lib, "sf_writef_short", sf_writef_short) &&
        bindSndfileFunction(lib, "sf_readf_int", sf_readf_int) &&
        bindSndfileFunction(lib, "sf_writef_int", sf_writef_int) &&
        bindSndfileFunction(lib, "sf_readf_float", sf_readf_float) &&
        bindSndfileFunction(lib, "sf_writef_float", sf_writef_float) &&
        bindSndfileFunction(lib, "sf_readf_double", sf_readf_double) &&
        bindSndfileFunction(lib, "sf_writef_double", sf_writef_double) &&
        bindSndfileFunction(lib, "sf_read_short", sf_read_short) &&
        bindSndfileFunction(lib, "sf_write_short", sf_write_short) &&
        bindSndfileFunction(lib, "sf_read_int", sf_read_int) &&
        bindSndfileFunction(lib, "sf_write_int", sf_write_int) &&
        bindSndfileFunction(lib, "sf_read_float", sf_read_float) &&
        bindSndfileFunction(lib, "sf_write_float", sf_write_float) &&
        bindSndfileFunction(lib, "sf_read_double", sf_read_double) &&
        bindSndfileFunction(lib, "sf_write_double", sf_write_double) &&
        bindSndfileFunction(lib, "sf_close", sf_close) &&
        bindSndfileFunction(lib, "sf_write_sync", sf_write_sync);
    if (!bound)
        return false;

    char version[1024];
    std::memset(version, 0, sizeof version);
    // This command needs no open file, hence the null handle. Passing one byte less than the
    // buffer keeps the last zero in place, so the text is terminated for the log.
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
    // The code goes in through the same struct that brings the name back; a non-zero result means
    // libsndfile does not know the code.
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
        return {};
    return info.name;
}

} // namespace tarvik
