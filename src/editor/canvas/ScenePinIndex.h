#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class GLObject;

// The scene's top-level bodies and pins by the UID of the module they show,
// so that a cable finds its pins without walking every child: opening a
// patch makes one cable per link, and a walk per cable would make that
// quadratic. Children appended since the last look-up are taken in then;
// any other change of the children (a removal, a reset) is told through
// forget() and the index starts again.
//
// GUI thread only, like the scene.
class ScenePinIndex {
public:
    void forget();
    // The bodies and pins among `children` shown for `uid`, in the
    // children's order; what they are is checked again by the caller.
    const std::vector<GLObject*>& candidates(const std::vector<GLObject*>& children, const std::string& uid);
    // How often the index has read every child from the first (after a
    // removal or a reset).
    uint64_t fullReads() const { return fullReads_; }

private:
    void takeNew(const std::vector<GLObject*>& children);

    size_t taken_ = 0;
    uint64_t fullReads_ = 0;
    std::unordered_map<std::string, std::vector<GLObject*>> byUID_;
    const std::vector<GLObject*> none_;
};

} // namespace tarvik
