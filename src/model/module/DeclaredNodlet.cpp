/*
 * Turns a module's chained parameter settings into registered parameters, and sends parameter
 * changes and OSC messages to the functions the module declared. A Declaration gathers settings
 * while the statement runs; its destructor builds the parameter, hands it to the owner, then fills
 * the owner's id table and reaction chains. parameterChanged later walks those same chains, so
 * declarations must come before the changes they react to. Pin declarations follow a similar
 * two-step path: counts go to the base at once, while names wait in a table until nameConnectors
 * copies them onto the built pins.
 */
#include "model/module/DeclaredNodlet.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

DeclaredNodlet::Declaration::Declaration(DeclaredNodlet& owner, int id, std::string name, int type)
    : owner_(owner), id_(id), name_(std::move(name)), type_(type)
{
    // Real and int parameters share the slider default; a later control() call replaces whatever
    // is picked here.
    switch (type) {
    case Parameter::BoolType: control_ = toGUIKind(Control::Checkbox); break;
    case Parameter::StringType: control_ = toGUIKind(Control::TextBox); break;
    default: control_ = toGUIKind(Control::Slider); break;
    }
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::range(double minimum, double maximum)
{
    min_ = minimum;
    max_ = maximum;
    // The flag is needed because range(0, 1) stores the same numbers as the defaults; only it
    // tells the destructor that choices must not replace the range.
    rangeSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::value(double v)
{
    value_ = v;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::text(std::string v)
{
    text_ = std::move(v);
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::step(double s)
{
    step_ = s;
    stepSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::unit(std::string u)
{
    unit_ = std::move(u);
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::decimals(uint16_t d)
{
    decimals_ = d;
    decimalsSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::curve(int c)
{
    curve_ = c;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::control(Control c)
{
    control_ = toGUIKind(c);
    controlSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::choices(std::vector<std::string> texts)
{
    choices_ = std::move(texts);
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::userRange(double minimum, double maximum)
{
    userMin_ = minimum;
    userMax_ = maximum;
    userRangeSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::defaultUserRange(double minimum, double maximum)
{
    defaultUserMin_ = minimum;
    defaultUserMax_ = maximum;
    defaultUserRangeSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::visible(bool on)
{
    // Held as three states: -1 when never called, 0 for off and 1 for on, so that the destructor
    // can tell an unset flag from one switched off.
    visible_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::remote(bool on)
{
    remote_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::state(bool on)
{
    state_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::saveable(bool on)
{
    saveable_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::locked(bool on)
{
    locked_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::trigger(bool on)
{
    trigger_ = on;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::mutation(double factor)
{
    mutation_ = factor;
    mutationSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::defaultText(std::string t)
{
    defaultText_ = std::move(t);
    defaultTextSet_ = true;
    return *this;
}

DeclaredNodlet::Declaration& DeclaredNodlet::Declaration::property(std::string key, std::string value)
{
    properties_.emplace_back(std::move(key), std::move(value));
    return *this;
}

// Runs once per declaration, at the end of the full statement for an unnamed temporary. A
// Declaration kept in a named variable would add its parameter only when its scope ends, after
// later declarations.
DeclaredNodlet::Declaration::~Declaration()
{
    // The constructors set visible and remote from one flag (int parameters:
    // always on); the other is set apart afterwards when they differ.
    const bool shown = visible_ != 0;
    Parameter* p = nullptr;
    switch (type_) {
    case Parameter::StringType: p = new Parameter(&owner_, id_, name_, text_, control_, shown); break;
    // The value is kept as a double for every type; here 0.5 itself still gives false and only
    // something above it gives true.
    case Parameter::BoolType: p = new Parameter(&owner_, id_, name_, value_ > 0.5, control_, shown); break;
    case Parameter::IntType:
        p = new Parameter(&owner_, id_, name_, Parameter::toInteger(value_), control_, unit_,
                          Parameter::toInteger(min_), Parameter::toInteger(max_), curve_);
        // The int constructor takes no shown flag, so hiding needs a call of its own. Step and
        // decimals settings have no effect on an int parameter.
        if (visible_ == 0)
            p->setVisible(false);
        break;
    default: {
        const bool choice = !choices_.empty();
        // Three choices give last = 2, so an otherwise unset parameter gets range 0..2, step 1 and
        // no decimals. Each setting is judged alone: with an explicit step(0.5) the range still
        // becomes 0..2 but the step stays 0.5.
        const double last = choice ? static_cast<double>(choices_.size()) - 1.0 : 0.0;
        p = new Parameter(&owner_, id_, name_, value_, choice && !rangeSet_ ? 0.0 : min_,
                          choice && !rangeSet_ ? last : max_, choice && !stepSet_ ? 1.0 : step_,
                          choice && !controlSet_ ? toGUIKind(Control::Choice) : control_, shown, unit_,
                          choice && !decimalsSet_ ? 0 : decimals_, curve_);
        break;
    }
    }
    if (!choices_.empty())
        p->addChoices(choices_);
    if (userRangeSet_) {
        p->setUserMin(userMin_);
        p->setUserMax(userMax_);
    }
    if (defaultUserRangeSet_)
        p->setDefaultUserRange(defaultUserMin_, defaultUserMax_);
    // With visible(false).remote(true) the constructor got false for both, so isRemote() differs
    // from the request and is switched on here. An unset remote_ of -1 leaves the constructor's
    // choice.
    if (remote_ >= 0 && (remote_ != 0) != p->isRemote())
        p->setRemote(remote_ != 0);
    if (state_ >= 0)
        p->setState(state_ != 0);
    if (saveable_ >= 0)
        p->setSaveable(saveable_ != 0);
    if (locked_ >= 0)
        p->setLockedForRandom(locked_ != 0);
    if (trigger_ >= 0)
        p->setTrigger(trigger_ != 0);
    if (mutationSet_)
        p->setMutationFactor(mutation_);
    if (defaultTextSet_)
        p->setDefaultText(defaultText_);
    for (const auto& [key, value] : properties_)
        p->setProperty(key, value);

    // A refused parameter still belongs to this function, so it is deleted, and leaving early
    // keeps its pointer out of the slot table and drops its reaction.
    if (!owner_.addParameter(p)) {
        delete p;
        return;
    }
    // Low ids get a direct slot; the few modules with ids in the millions
    // are looked up through the source's map instead of a huge table.
    if (direct(id_)) {
        // Declaring id 5 first makes six slots. The skipped ones keep a null parameter and a
        // firstLink of -1, which the lookups treat as not declared and without reactions.
        if (owner_.byId_.size() <= static_cast<size_t>(id_))
            owner_.byId_.resize(static_cast<size_t>(id_) + 1);
        owner_.byId_[static_cast<size_t>(id_)].parameter = p;
    }
    if (reaction_)
        owner_.addReaction({id_}, std::move(reaction_));
}

void DeclaredNodlet::addReaction(std::initializer_list<int> ids, Reaction r)
{
    // The reaction's index is taken before the push, so it names the new entry. All the listed ids
    // link to this one stored function.
    const auto reaction = static_cast<int32_t>(reactions_.size());
    reactions_.push_back(std::move(r));
    for (int id : ids) {
        Link link{id, reaction, -1};
        if (direct(id)) {
            if (byId_.size() <= static_cast<size_t>(id))
                byId_.resize(static_cast<size_t>(id) + 1);
            // Appended to the id's chain: an id's reactions run in their order.
            int32_t* last = &byId_[static_cast<size_t>(id)].firstLink;
            // Walks to the -1 that ends the chain and overwrites it with the index the new link is
            // about to get. This must precede the push_back below, which may move links_ and leave
            // the pointer dangling.
            while (*last >= 0)
                last = &links_[static_cast<size_t>(*last)].next;
            *last = static_cast<int32_t>(links_.size());
        }
        links_.push_back(link);
    }
}

void DeclaredNodlet::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    react(id, p);
}

void DeclaredNodlet::react(int id, Parameter* p)
{
    if (id == AllParameters) {
        // Goes through the reactions and not the links: onChange({A, B}) stores one reaction with
        // two links, and following links would run it twice.
        for (const Reaction& r : reactions_)
            r(p);
        return;
    }
    if (direct(id)) {
        if (static_cast<size_t>(id) >= byId_.size())
            return;
        for (int32_t k = byId_[static_cast<size_t>(id)].firstLink; k >= 0; k = links_[static_cast<size_t>(k)].next)
            reactions_[static_cast<size_t>(links_[static_cast<size_t>(k)].reaction)](p);
        return;
    }
    // Ids outside the direct table have no chain, so their links are found by scanning in
    // declaration order, which keeps the order of their reactions.
    for (const Link& link : links_)
        if (link.id == id)
            reactions_[static_cast<size_t>(link.reaction)](p);
}

void DeclaredNodlet::pins(SignalType type, std::initializer_list<const char*> inputs,
                          std::initializer_list<const char*> outputs)
{
    pins(type, std::vector<std::string>(inputs.begin(), inputs.end()),
         std::vector<std::string>(outputs.begin(), outputs.end()));
}

void DeclaredNodlet::pins(SignalType type, std::vector<std::string> inputs, std::vector<std::string> outputs)
{
    // The sizes must be read before the vectors are moved from below. A second call for the same
    // type replaces both the counts and the names.
    setChannels(type, static_cast<uint32_t>(inputs.size()), static_cast<uint32_t>(outputs.size()));
    pinNames_[Inputs][type] = std::move(inputs);
    pinNames_[Outputs][type] = std::move(outputs);
}

void DeclaredNodlet::poolFileParam(int id, std::string name, const char* kindProperty)
{
    // Used both as the initial text and as the sole first choice, so the starting value matches an
    // entry of the list exactly.
    static const char* const kNone = "        None";
    textParam(id, std::move(name))
        .text(kNone)
        .control(Control::Choice)
        .choices({kNone})
        .property("isFilename", "1")
        .property(kindProperty, "1");
}

void DeclaredNodlet::poolShortcutParam(int id)
{
    param(id, "MediaPool Shortcut")
        .range(0, 1)
        .step(0.01)
        .decimals(3)
        .unit("")
        .control(Control::MediaPoolShortcut)
        .visible(false)
        .remote(true);
}

void DeclaredNodlet::pins(SignalType type, uint32_t inputs, uint32_t outputs)
{
    setChannels(type, inputs, outputs);
    // Names left from an earlier call by name would otherwise be put on the pins counted here.
    pinNames_[Inputs][type].clear();
    pinNames_[Outputs][type].clear();
}

void DeclaredNodlet::nameConnectors()
{
    for (int direction : {Inputs, Outputs}) {
        for (PinInfo& pin : getConnectors(direction)) {
            // The type indexes a fixed array of kSignalTypeCount lists, so a pin with a type
            // outside it keeps its name.
            if (pin.type < 0 || pin.type >= kSignalTypeCount)
                continue;
            const std::vector<std::string>& names = pinNames_[direction][pin.type];
            // Counted within the pin's own type, so the first MIDI pin looks up entry 0 of the
            // MIDI names however many sample pins precede it. A negative index becomes a huge
            // size_t and fails the bounds test.
            const auto k = static_cast<size_t>(pin.indexInType);
            if (k < names.size() && !names[k].empty())
                pin.name = names[k];
        }
    }
}

uint32_t DeclaredNodlet::blockSize() const
{
    // Reads 0 while no DSP settings are attached, so a loop over the block does nothing.
    return getDSPInfo() ? dsp().bufferSize : 0;
}

const Parameter* DeclaredNodlet::undeclared(int id) const
{
    // Reached from param() for ids with no filled slot, such as those of 4096 and above; costlier
    // than the slot read, which matters in process().
    return getParameter(id);
}

void DeclaredNodlet::getOSCMethods(std::vector<std::string>& methods)
{
    Nodlet::getOSCMethods(methods);
    for (const RemoteMethod& m : remoteMethods_)
        methods.push_back(m.name);
}

bool DeclaredNodlet::getOSCMethodHelp(const std::string& method, std::string& help)
{
    // For a name known to both, the base's help text wins.
    if (Nodlet::getOSCMethodHelp(method, help))
        return true;
    for (const RemoteMethod& m : remoteMethods_)
        if (m.name == method) {
            help = m.help;
            return true;
        }
    return false;
}

void DeclaredNodlet::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    // Unlike the help lookup, declared methods are tried first: one sharing a name with a base
    // method takes the message and the base does not see it.
    const std::string method = oscMethodOf(address);
    for (const RemoteMethod& m : remoteMethods_)
        if (m.name == method) {
            m.take(args);
            return;
        }
    Nodlet::oscMessage(address, args);
}

} // namespace tarvik
