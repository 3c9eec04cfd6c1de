#pragma once

#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarvik {

class Nodlet;

// The table of every built-in module type, in registration order: type id,
// display name, palette category path, module class and fixed constructor
// arguments. Rows of discrete modules exist only in builds with the discrete
// signal type (583 rows there, 522 without). The built-in module factory
// registers these rows and creates modules through their creators.
//
// The creators are not part of the table: each module family registers the
// creators of its types at start-up (registerBuiltinModules() in
// modules/Register.h, one registerModule line per type, the id taken from
// the module class), so this layer never names a module class. A row whose
// class is not built yet, or whose family was not registered, has no
// creator. mismatches() checks the rows against what was registered.
//
// The table is constant data: any thread may read it. find() builds its id
// index once, on first use (thread-safe static initialisation). Creators are
// registered on the start-up thread before any module is created; reading
// them is lock-free from any thread.
class BasicNodletsCatalogue {
public:
    enum class ArgType : std::uint8_t { Int, UInt, UShort, Bool };

    // One constructor argument; the value is held wide enough for every type.
    struct Arg {
        ArgType type;
        std::int64_t value;
    };

    struct Row;
    // Builds a new module of the row's class from the row's arguments; the
    // caller owns it. Null means the module could not be made.
    using Creator = Nodlet* (*)(const Row& row);

    struct Row {
        const char* typeId;       // "com.tarvik.<Type>", unique over the table
        const char* displayName;  // as shown in the palette, spaces kept
        const char* categoryPath; // categories, each followed by a tab
        const char* className;    // module class the row creates
        std::uint8_t argCount;    // 0 to 3
        Arg args[3];
        bool discreteOnly;        // only in builds with the discrete signal type

        // The category path followed by the display name.
        std::string palettePath() const;

        // Argument i converted to A (int32_t, uint32_t, uint16_t or bool).
        template <class A>
        A arg(std::size_t i) const { return static_cast<A>(args[i].value); }

        // True when the row passes exactly the argument types A..., in order.
        template <class... A>
        bool takes() const;
    };

    static constexpr std::size_t kMaxArgs = 3;

    // All rows of this build, in registration order.
    static std::span<const Row> rows();
    static std::size_t size();

    // Row at index, or null past the end.
    static const Row* at(std::size_t index);

    // Row with that type id (compared byte for byte), or null.
    static const Row* find(std::string_view typeId);

    // Sets the creator of the row with that type id. False, with an error
    // line, for an id that is not in this build's table, a null creator, or
    // a row that already has a different creator; registering the same
    // creator again is a no-op that answers true. Every refused or new
    // registration is kept for mismatches(), with the class the creator
    // builds (empty: the row's own). Start-up thread, before any module is
    // created.
    static bool registerCreator(std::string_view typeId, Creator creator, std::string_view className = {});

    // One registration as a module family made it.
    struct Registration {
        std::string typeId;
        std::string className; // empty: the class of the row of typeId
        Creator creator;
    };

    // The registrations made so far, refused ones included. Start-up thread.
    static std::vector<Registration> registrations();

    // What disagrees between a table, the creators registered for it and
    // the type ids that have a panel of their own, one message each naming
    // both sides; empty when they agree. A row is creatable when some
    // creator builds its class: each creatable row must have exactly one
    // creator, each creator a row of its class, and each panel type a row.
    static std::vector<std::string> mismatches(std::span<const Row> rows, std::span<const Registration> creators,
                                               std::span<const std::string> panelTypes = {});
    // The same for this build's table and registrations.
    static std::vector<std::string> mismatches(std::span<const std::string> panelTypes = {});

    // The class name of a module class as registrations name it (no
    // namespace), the name the table's className column uses.
    static std::string classNameOf(const std::type_info& type);

    // The registered creator of a row of the table, or null (no creator
    // registered, or a row that is not part of the table). Any thread.
    static Creator creatorOf(const Row& row);

    // Number of rows that have a creator.
    static std::size_t creatorCount();

    // Runs the row's creator. A row whose class is not part of this build
    // yet has none: that is logged as an error line and nothing is created.
    // Called on the patch-editing (GUI) thread; the caller owns the module.
    static Nodlet* create(const Row& row);
    // The same with the creator given (tables of tests, which are not the
    // catalogue).
    static Nodlet* create(const Row& row, Creator creator);

    template <class A>
    static constexpr ArgType argTypeOf();
};

template <class A>
constexpr BasicNodletsCatalogue::ArgType BasicNodletsCatalogue::argTypeOf()
{
    if constexpr (std::is_same_v<A, bool>)
        return ArgType::Bool;
    else if constexpr (std::is_same_v<A, std::uint16_t>)
        return ArgType::UShort;
    else if constexpr (std::is_same_v<A, std::uint32_t>)
        return ArgType::UInt;
    else {
        static_assert(std::is_same_v<A, std::int32_t>, "catalogue arguments are int, uint, ushort or bool");
        return ArgType::Int;
    }
}

template <class... A>
bool BasicNodletsCatalogue::Row::takes() const
{
    if (argCount != sizeof...(A))
        return false;
    std::size_t i = 0;
    return ((args[i++].type == argTypeOf<A>()) && ...);
}

namespace detail {
template <class T, class... A, std::size_t... I>
Nodlet* createFromRow(const BasicNodletsCatalogue::Row& row, std::index_sequence<I...>)
{
    if constexpr (sizeof...(A) == 0)
        return new T();
    else
        return new T(row.arg<A>(I)...);
}
} // namespace detail

// The creator of a row that builds T from arguments of types A... (none:
// the constructor's default arguments apply). A row whose arguments do not
// match A... is a slip in the table: it is logged and creates nothing.
// Register it as a row's creator: &createNodlet<Gate>, &createNodlet<LookupTable, std::int32_t>.
template <class T, class... A>
Nodlet* createNodlet(const BasicNodletsCatalogue::Row& row)
{
    if (!row.takes<A...>()) {
        Log::error("catalogue row %s: arguments do not match the creator of %s", row.typeId, row.className);
        return nullptr;
    }
    return detail::createFromRow<T, A...>(row, std::index_sequence_for<A...>{});
}

// Registers createNodlet<T, A...> for the type id given, which the family
// takes from the class (T::kTypeId, or one of T::kTypeIds); the class is
// noted for the check. Start-up thread.
template <class T, class... A>
bool registerModule(std::string_view typeId)
{
    return BasicNodletsCatalogue::registerCreator(typeId, &createNodlet<T, A...>,
                                                  BasicNodletsCatalogue::classNameOf(typeid(T)));
}

// The same for a class that builds one type.
template <class T, class... A>
bool registerModule()
{
    return registerModule<T, A...>(T::kTypeId);
}

// The same for every type of T::kTypeIds, all built from arguments A....
template <class T, class... A>
void registerModules()
{
    for (const auto& type : T::kTypeIds)
        registerModule<T, A...>(type.typeId);
}

} // namespace tarvik
