/*
 * Finds triggers on the clock's thread and posts system key events from the GUI thread. A tick
 * runs runFromClock, which gathers the inputs and lets takeTriggers push presses (1) and releases
 * (0) into pending_; OnIdle drains that ring through press and release. heldKey_ and heldModifier_
 * belong to the GUI side and record what was posted as down, so that a release matches it whatever
 * the choices say by then.
 */
#include "modules/param/keys/KeySender.h"

#include "engine/NodletRunState.h"
#include "model/context/NodletContext.h"
#include "platform/keys/KeyPoster.h"

#include <string>
#include <vector>

namespace tarvik {

namespace {

// Indexed by the "Modifier" choice: index 2, "CTRL", gives 59.
constexpr int32_t kKeySenderModifierCodes[] = {-1, 58, 59, 56, 55};
// Runs parallel to keySenderKeyNames, so a change of order or number must be made in both: index 3
// is "c" in the names and 8 here. Code 0 is a real key ("a"), which is why "None" is -1 and the
// tests for a key use >= 0.
constexpr int32_t kKeySenderKeyCodes[] = {
    -1,
    // a .. z
    0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6,
    // 0 .. 9
    29, 18, 19, 20, 21, 23, 22, 26, 28, 25,
    // arrows, editing keys, page keys, return, space, tab
    123, 124, 125, 126, 51, 117, 119, 76, 53, 115, 114, 121, 116, 36, 49, 48,
    // keypad
    82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 75, 67, 78, 69, 76,
    // F1 .. F13
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105,
};
static_assert(sizeof kKeySenderKeyCodes / sizeof kKeySenderKeyCodes[0] == 81);

std::vector<std::string> keySenderKeyNames()
{
    std::vector<std::string> names{"None"};
    for (char c = 'a'; c <= 'z'; ++c)
        names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        names.emplace_back(1, c);
    for (const char* n : {"ARROW-LEFT", "ARROW-RIGHT", "ARROW-DOWN", "ARROW-UP", "BACKSPACE", "DELETE", "END", "ENTER",
                          "ESCAPE", "HOME", "INSERT", "PAGE-DOWN", "PAGE-UP", "RETURN", "SPACE", "TAB"})
        names.emplace_back(n);
    for (char c = '0'; c <= '9'; ++c)
        names.push_back(std::string("NUM-") + c);
    for (const char* n : {"NUM-/", "NUM-*", "NUM--", "NUM-+", "NUM-ENTER"})
        names.emplace_back(n);
    for (int f = 1; f <= 13; ++f)
        names.push_back("F" + std::to_string(f));
    return names;
}

} // namespace

int32_t KeySender::modifierCode(int index)
{
    // The bound repeats the table's length and must grow with it; an index outside gives -1, the
    // same as "None".
    return index >= 0 && index < 5 ? kKeySenderModifierCodes[index] : -1;
}

int32_t KeySender::keyCode(int index)
{
    return index >= 0 && index < 81 ? kKeySenderKeyCodes[index] : -1;
}

KeySender::KeySender() : sink_(*this, *this)
{
    declare(kTypeId, "Key Sender");
    pins(SignalSample, std::vector<std::string>{"Key Down Trigger", "Key Up Trigger"}, std::vector<std::string>{});
    param(Modifier, "Modifier").choices({"None", "ALT", "CTRL", "SHIFT", "COMMAND"}).unit("");
    param(Key, "Key").choices(keySenderKeyNames()).unit("");
}

KeySender::~KeySender()
{
    // The sink goes first so that no tick queues more work, then the idle listener, and last
    // whatever is still down is released.
    sink_.detach();
    if (registeredIdle_ && getContext())
        getContext()->removeGuiIdleListener(this);
    release();
}

void KeySender::initialize()
{
    sink_.attach();
    // The flag keeps a repeated initialize from registering twice, and tells the destructor
    // whether there is anything to remove.
    if (!registeredIdle_ && getContext()) {
        getContext()->addGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void KeySender::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void KeySender::dspInfoChanged()
{
    sink_.afterSettingsChange();
}

void KeySender::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void KeySender::runFromClock(uint64_t stamp)
{
    if (NodletRunState::fencedNow(*this)) {
        // Its inputs are the step's to change: no trigger is taken from the
        // blocks it leaves, and a key held down is let go (a release with
        // nothing down posts nothing).
        if (!leftForStep_)
            queue(0);
        leftForStep_ = true;
        return;
    }
    leftForStep_ = false;
    if (getProcessingMode() != ModeProcess)
        return;
    // The inputs must be gathered before takeTriggers reads them.
    gatherInputs(stamp, true);
    takeTriggers();
}

void KeySender::takeTriggers()
{
    if (getProcessingMode() != ModeProcess)
        return;
    const Sample* down = in(DownIn);
    const Sample* up = in(UpIn);
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i) {
        // Down comes before up, so a sample with 1.0 on both inputs gives a press followed by its
        // release and leaves nothing held.
        for (const auto& [signal, transition] : {std::pair{down[i], uint8_t(1)}, std::pair{up[i], uint8_t(0)}}) {
            if (signal == 1.0)
                queue(transition);
        }
    }
}

void KeySender::queue(uint8_t transition)
{
    if (pending_.push(transition))
        queued_.fetch_add(1, std::memory_order_relaxed);
    else
        dropped_.fetch_add(1, std::memory_order_relaxed);
}

size_t KeySender::queuedTransitions() const
{
    return queued_.load(std::memory_order_relaxed);
}

void KeySender::press()
{
    // The choices are read when the press is posted, not when the trigger fell. If "a" is held and
    // "b" is now chosen, "a" goes up before "b" goes down.
    const int32_t modifier = modifierCode(param(Modifier).integer());
    const int32_t key = keyCode(param(Key).integer());
    // A different key or modifier first lets go of what is down.
    if ((heldKey_ >= 0 && heldKey_ != key) || (heldModifier_ >= 0 && heldModifier_ != modifier))
        release();
    // Every press is posted, as a held key repeats; one release ends it.
    KeyPoster& poster = KeyPoster::system();
    if (modifier >= 0) {
        poster.post(modifier, true);
        heldModifier_ = modifier;
    }
    if (key >= 0) {
        poster.post(key, true);
        heldKey_ = key;
    }
}

void KeySender::release()
{
    KeyPoster& poster = KeyPoster::system();
    if (heldKey_ >= 0)
        poster.post(heldKey_, false);
    if (heldModifier_ >= 0)
        poster.post(heldModifier_, false);
    // Cleared so that a second release posts nothing.
    heldKey_ = -1;
    heldModifier_ = -1;
}

void KeySender::postPending()
{
    uint8_t transition = 0;
    while (pending_.pop(transition)) {
        queued_.fetch_sub(1, std::memory_order_relaxed);
        if (transition)
            press();
        else
            release();
    }
    // Comes after the ring is drained, so a press queued just before the mode changed is also let
    // go in this tick.
    if (getProcessingMode() != ModeProcess)
        release();
}

void KeySender::OnIdle(double elapsedMs)
{
    (void)elapsedMs;
    postPending();
}

} // namespace tarvik
