#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class ParameterSource;

// What the patch reader saved for parameters that a plug-in host module
// makes only once its plug-in is open: per id the user range, the lock for
// randomising, the mutation factor and the value text. The first entry for
// an id wins. The host applies the record in its init once the parameters
// exist and then empties it.
//
// Threads: GUI thread (patch loading and module initialisation).
class LateParameters {
public:
    LateParameters() = default;
    virtual ~LateParameters() = default;

    void addUserMin(int32_t id, double value) { userMins.emplace(id, value); }
    void addUserMax(int32_t id, double value) { userMaxs.emplace(id, value); }
    void addLockedForRandom(int32_t id, bool locked) { lockedForRandom.emplace(id, locked); }
    // The saved attribute text: exactly "true" is true.
    void addLockedForRandom(int32_t id, const std::string& text) { addLockedForRandom(id, text == "true"); }
    void addMutationFactor(int32_t id, double value) { mutationFactors.emplace(id, value); }
    void addValue(int32_t id, const std::string& text) { values.emplace(id, text); }
    // One saved item by its name in the patch: "value" (the text), "userMin",
    // "userMax", "mutationFactor" (numbers; one that does not read is 0) or
    // "lockedForRandom"; any other name is ignored. The ids come from files:
    // past kMaxIds ids in a map, further ids are not recorded.
    void addSaved(int32_t id, const std::string& attribute, const std::string& text);
    static constexpr size_t kMaxIds = 65536;

    // Applies the attributes to the owner's parameters (ids without one are
    // skipped): user minimums, maximums, minimums again (so whichever end
    // the old range refused first is taken in the later pass), with
    // applyValues the value texts (announced), the locks, the mutation
    // factors; then empties all five maps.
    void applyLateParameters(ParameterSource& owner, bool applyValues);
    void clearLateParameters();
    bool lateParametersEmpty() const;

    std::map<int32_t, double> userMins;
    std::map<int32_t, double> userMaxs;
    std::map<int32_t, bool> lockedForRandom;
    std::map<int32_t, double> mutationFactors;
    std::map<int32_t, std::string> values;
};

} // namespace tarvik
