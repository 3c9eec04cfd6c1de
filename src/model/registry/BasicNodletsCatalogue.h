#pragma once

#include "util/Log.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvik {

class Nodlet;

// The built-in module types in registration order. The catalogue keeps
// only the ordered list of type ids (and which exist only in builds with the
// discrete signal type: 583 ids there, 522 without); the rows come from the
// module families, each folder's table next to its classes (palette name,
// palette category path, class, constructor arguments and creator, see
// TypeRow.h), handed over at start-up by registerBuiltinModules() in
// modules/Register.h. This layer never names a module class. An id whose
// row a family did not give has only its id; a row for a type whose class
// is not built yet has no creator. mismatches() pairs each id with exactly
// one row.
//
// Rows are added on the start-up thread before any module is created or any
// other thread reads the catalogue; afterwards it is constant and any thread
// may read it. find() builds its id index on first use (thread-safe static
// initialisation).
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
        const char* typeId;       // "com.tarvik.<Type>", unique over the list
        const char* paletteName;  // as shown in the palette, spaces kept
        const char* categoryPath; // categories, each followed by a tab
        const char* className;    // module class the row creates
        std::uint8_t argCount;    // 0 to 3
        Arg args[3];
        bool discreteOnly;        // only in builds with the discrete signal type (from the list)
        Creator creator = nullptr; // null: the class is not built yet

        // The category path followed by the palette name.
        std::string palettePath() const;

        // Argument i converted to A (int32_t, uint32_t, uint16_t or bool).
        template <class A>
        A arg(std::size_t i) const { return static_cast<A>(args[i].value); }

        // True when the row passes exactly the argument types A..., in order.
        template <class... A>
        bool takes() const;
    };

    // One entry of the ordered list.
    struct Listed {
        const char* typeId;
        bool discreteOnly = false;
    };

    static constexpr std::size_t kMaxArgs = 3;

    // The ordered list of this build's type ids.
    static std::span<const Listed> listed();

    // One row per listed id, in list order.
    static std::span<const Row> rows();
    static std::size_t size();

    // Row at index, or null past the end.
    static const Row* at(std::size_t index);

    // Row with that type id (compared byte for byte), or null.
    static const Row* find(std::string_view typeId);

    // Adds a family's rows, each to the listed id it names. A row for an id
    // the list lacks, or for an id that already has a different row, is
    // refused with an error line; the same row again is a no-op. Every row
    // given (refused ones included, repeats not) is kept for mismatches().
    // False when any row was refused. Start-up thread.
    static bool addRows(std::span<const Row> rows);

    // The rows the families gave so far. Start-up thread.
    static std::vector<Row> given();

    // What disagrees between a list of ids, the rows given for it and the
    // type ids that have a panel of their own, one message each; empty when
    // they agree: each id has exactly one row, each row a listed id, each
    // panel type a listed id.
    static std::vector<std::string> mismatches(std::span<const Listed> ids, std::span<const Row> rows,
                                               std::span<const std::string> panelTypes = {});
    // The same for this build's list and the rows given.
    static std::vector<std::string> mismatches(std::span<const std::string> panelTypes = {});

    // The creator of one of the catalogue's own rows (null for any other
    // row, a copy included, and for a type not built yet). Any thread.
    static Creator creatorOf(const Row& row);
    // How many rows have creators.
    static std::size_t creatorCount();

    // A new module of the row's class, or null with an error line naming
    // the type when it has no creator. Any thread.
    static Nodlet* create(const Row& row);
    // The same with the creator given (null: the same error).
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
// the constructor's default arguments apply); TypeRow.h pairs it with its
// row. A row whose arguments do not match A... creates nothing, logged.
template <class T, class... A>
Nodlet* createNodlet(const BasicNodletsCatalogue::Row& row)
{
    if (!row.takes<A...>()) {
        Log::error("catalogue row %s: arguments do not match the creator of %s", row.typeId, row.className);
        return nullptr;
    }
    return detail::createFromRow<T, A...>(row, std::index_sequence_for<A...>{});
}

} // namespace tarvik
