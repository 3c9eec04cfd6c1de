#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/param/maps/BaseMap.h"
#include "util/threads/MutexOLD.h"

#include <string>
#include <vector>

namespace tarvik {

// What the maps share: the table travels as the property "mapContents"
// (written before a save and whenever a preset takes the module's state,
// read back after loading, at the all-parameters change and on preset
// recall), through the map files (BaseMap, confined by MapFiles) and the
// OSC methods "map_save" and "map_load".
//
// Threads: the table is the processing thread's while it holds the lock
// (tryLock only); writeContents and readContents take it politely (tries
// 10 ms apart) on the GUI or the OSC receive thread.
class MapNodlet : public DeclaredNodlet, public BaseMap {
public:
    void preSave() override;
    void postLoad() override;
    void parameterChanged(int id, Parameter* p) override;
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void copyPreset(uint32_t source, uint32_t target) override;
    int32_t addPreset(bool readOnly, bool captureState) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    bool saveToFile(const std::string& path) override;
    bool loadFromFile(const std::string& path) override;

    // The table as text / the table replaced by a text (politely locked).
    std::string writeContents();
    void readContents(const std::string& text);

protected:
    MapNodlet(const char* lockName, const char* logName) : lock_(lockName), logName_(logName) {}

    // Under the lock.
    virtual void writeTable(std::string& text) const = 0;
    virtual void replaceTable(const std::string& text) = 0;

    MutexOLD lock_;

private:
    void loadFromProperty();

    const char* logName_;
};

} // namespace tarvik
