/*
 * Sends three writers, Log, std::cout and std::cerr, into one file and gives them back on close.
 * The constructor saves each former target, which close restores before the file is closed. If
 * opening fails, nothing is redirected and close does nothing.
 */
#include "app/ConsoleLogger.h"

#include "app/StartupTexts.h"
#include "util/Log.h"

#include <clocale>
#include <ctime>
#include <iostream>

namespace tarvik {

namespace {

std::string asctimeNow()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    std::string text = asctime_r(&local, buffer) ? buffer : "";
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

std::string ConsoleLogger::pathFor(const std::string& appFolder0)
{
    if (appFolder0.empty())
        return kFallbackPath;
    return appFolder0 + "/" + kFileName;
}

ConsoleLogger::ConsoleLogger(const std::string& path) : path_(path)
{
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        return;
    // This buffer passes characters straight to the FILE, so stream output and log lines keep
    // their order.
    buffer_ = std::make_unique<__gnu_cxx::stdio_sync_filebuf<char>>(file_);
    previousCout_ = std::cout.rdbuf(buffer_.get());
    previousCerr_ = std::cerr.rdbuf(buffer_.get());
    previousOutput_ = Log::setOutput(file_);
}

ConsoleLogger::~ConsoleLogger()
{
    close();
}

void ConsoleLogger::writeBanner(uint64_t filesRequested, uint64_t filesActual)
{
    Log::info("%s opened on: %s", path_.c_str(), asctimeNow().c_str());
    Log::info("%s", StartupTexts::dashes(79).c_str());
    Log::info("%s", StartupTexts::logTitle(StartupTexts::buildDate()).c_str());
    Log::info("%s", StartupTexts::dashes(79).c_str());
    Log::info("nofiles was set to: %llu actual: %llu", static_cast<unsigned long long>(filesRequested),
              static_cast<unsigned long long>(filesActual));
    // A null locale only asks for the current setting.
    const char* locale = setlocale(LC_ALL, nullptr);
    Log::info("Locale is: %s", locale ? locale : "");
}

void ConsoleLogger::close()
{
    if (!file_)
        return;
    // The closing lines must be written while Log still points to the file.
    Log::info("%s", StartupTexts::dashes(78).c_str());
    Log::info("%s closed on: %s", path_.c_str(), asctimeNow().c_str());
    std::cout.flush();
    std::cerr.flush();
    // The streams must let go of buffer_ before it is destroyed below.
    std::cout.rdbuf(previousCout_);
    std::cerr.rdbuf(previousCerr_);
    std::cout.clear();
    std::cerr.clear();
    Log::setOutput(previousOutput_);
    buffer_.reset();
    std::fclose(file_);
    // Makes a second call, such as the destructor's after an explicit close, return at once.
    file_ = nullptr;
}

} // namespace tarvik
