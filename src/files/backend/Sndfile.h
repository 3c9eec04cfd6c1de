#pragma once
#include "util/Singleton.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik {

class PBundleCode;

// The libsndfile binding: its functions are looked up by name at run time,
// from "libsndfile.bundle" among the main bundle's resources when there is
// one, else from Debian's shared library. Reads and writes WAV, WAV with the
// extensible header, AIFF, FLAC, Wave64 and everything else libsndfile opens.
//
// attach and the destructor run on the GUI thread at start-up and exit;
// once attached, the bound functions may be called from any thread (each
// SNDFILE by one thread at a time).
class Sndfile : public Singleton<Sndfile> {
public:
    static constexpr const char* kSystemLibrary = "libsndfile.so.1";
    static constexpr const char* kBundleName = "libsndfile.bundle";

    // Binds the 33 functions from the bundled copy or the system library;
    // true on success.
    bool attach();
    // The same from an explicit shared object or bundle folder.
    bool attach(const std::string& library);
    bool isLoaded() const { return loaded; }

    // libsndfile's name of a format code: the major format's name when the
    // code has major bits, else the subtype's; empty when it has none.
    std::string formatName(int32_t format) const;

    // The bound functions, null until bound; in the binding order.
    decltype(&::sf_open) sf_open = nullptr;
    decltype(&::sf_open_fd) sf_open_fd = nullptr;
    decltype(&::sf_open_virtual) sf_open_virtual = nullptr;
    decltype(&::sf_error) sf_error = nullptr;
    decltype(&::sf_strerror) sf_strerror = nullptr;
    decltype(&::sf_error_number) sf_error_number = nullptr;
    decltype(&::sf_perror) sf_perror = nullptr;
    decltype(&::sf_error_str) sf_error_str = nullptr;
    decltype(&::sf_command) sf_command = nullptr;
    decltype(&::sf_format_check) sf_format_check = nullptr;
    decltype(&::sf_seek) sf_seek = nullptr;
    decltype(&::sf_set_string) sf_set_string = nullptr;
    decltype(&::sf_get_string) sf_get_string = nullptr;
    decltype(&::sf_read_raw) sf_read_raw = nullptr;
    decltype(&::sf_write_raw) sf_write_raw = nullptr;
    decltype(&::sf_readf_short) sf_readf_short = nullptr;
    decltype(&::sf_writef_short) sf_writef_short = nullptr;
    decltype(&::sf_readf_int) sf_readf_int = nullptr;
    decltype(&::sf_writef_int) sf_writef_int = nullptr;
    decltype(&::sf_readf_float) sf_readf_float = nullptr;
    decltype(&::sf_writef_float) sf_writef_float = nullptr;
    decltype(&::sf_readf_double) sf_readf_double = nullptr;
    decltype(&::sf_writef_double) sf_writef_double = nullptr;
    decltype(&::sf_read_short) sf_read_short = nullptr;
    decltype(&::sf_write_short) sf_write_short = nullptr;
    decltype(&::sf_read_int) sf_read_int = nullptr;
    decltype(&::sf_write_int) sf_write_int = nullptr;
    decltype(&::sf_read_float) sf_read_float = nullptr;
    decltype(&::sf_write_float) sf_write_float = nullptr;
    decltype(&::sf_read_double) sf_read_double = nullptr;
    decltype(&::sf_write_double) sf_write_double = nullptr;
    decltype(&::sf_close) sf_close = nullptr;
    decltype(&::sf_write_sync) sf_write_sync = nullptr;

protected:
    Sndfile();
    ~Sndfile() override;

private:
    friend class Singleton<Sndfile>;

    bool loaded = false;
    std::unique_ptr<PBundleCode> bundle;
};

} // namespace tarvik
