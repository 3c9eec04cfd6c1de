#pragma once
#include <string>

namespace tarvik {

// The loadable code of a bundle and function lookup by name.
//
// A bundle's code is either a plain shared object (a file, whatever its
// name) or a folder "<Name>.bundle" holding "Contents/<arch>/<Name>.so",
// "Contents/<arch>-linux/<Name>.so", "Contents/<Name>.so" or "<Name>.so",
// tried in that order (<arch> is the machine name, "x86_64" or "aarch64").
// Loaded with dlopen (symbols bound at once, kept local). The code stays
// mapped for the rest of the run even after the object is destroyed, so a
// function handed out never points at unloaded code and the library's own
// globals stay reachable.
//
// Threads: any non-real-time thread; an object is used by one owner, while
// the functions it hands out may be called from any thread.
class PBundleCode {
public:
    // Loads the code at path (file or bundle folder); check isLoaded().
    explicit PBundleCode(const std::string& path);
    ~PBundleCode();

    PBundleCode(const PBundleCode&) = delete;
    PBundleCode& operator=(const PBundleCode&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // Why loading failed (the loader's text); empty after success.
    const std::string& error() const { return error_; }
    // The shared object that was loaded (or tried last).
    const std::string& libraryPath() const { return library_; }

    // The exported function of that name, or null.
    void* function(const char* name) const;
    // The loader's handle (a plug-in format's entry point takes it).
    void* nativeHandle() const { return handle_; }

    // The path of a resource of the main bundle (PBundle::main()): the first
    // of "<main>/Contents/Resources/<name>", "<main>/Resources/<name>" and
    // "<main>/<name>" that exists; empty when none does.
    static std::string mainResource(const std::string& name);
    // This machine's name for bundle code folders ("x86_64", "aarch64").
    static const char* architecture();

private:
    void* handle_ = nullptr;
    std::string library_;
    std::string error_;
};

} // namespace tarvik
