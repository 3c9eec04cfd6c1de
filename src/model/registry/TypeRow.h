#pragma once
#include "model/registry/BasicNodletsCatalogue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tarvik {

// The rows of a module folder's table of types, built at compile time next
// to the classes they create:
//
//     static constexpr BasicNodletsCatalogue::Row kRows[] = {
//         typeRow<Gate>("Gate", "Building Blocks\t"),
//         typeRowFor<DelayLine>("com.tarvik.DelayLine2", "Delay Line 2", "Building Blocks\t", 1),
//     };
//
// typeRow takes the id from the class's kTypeId; typeRowFor names one of the
// ids a class builds, checked against its kTypeIds where it lists them. The
// arguments are the constructor's, typed (int32_t, uint32_t as 4u, uint16_t,
// bool) and checked against the class's constructors; the row's creator
// builds the class from them. A table that names an id the class does not
// list, or arguments no constructor takes, does not compile. The catalogue's
// ordered list names every id once (BasicNodletsCatalogue.cpp).

namespace detail {

// The class name without namespaces, from the compiler's name of this
// function ("... [with T = tarvik::Gate]").
template <class T>
constexpr std::string_view bareClassName()
{
    const std::string_view pretty = __PRETTY_FUNCTION__;
    const std::size_t start = pretty.find("T = ") + 4;
    const std::string_view full = pretty.substr(start, pretty.find_first_of(";]", start) - start);
    const std::size_t colons = full.rfind("::");
    return colons == std::string_view::npos ? full : full.substr(colons + 2);
}

template <class T>
struct ClassName {
    static constexpr std::string_view view = bareClassName<T>();
    static constexpr std::array<char, view.size() + 1> text = [] {
        std::array<char, view.size() + 1> chars{};
        for (std::size_t i = 0; i < view.size(); ++i)
            chars[i] = view[i];
        return chars;
    }();
};

// Not constexpr: reaching it while a table is compiled stops the build.
inline void typeIdIsNotOfTheClass() {}

template <class A>
constexpr BasicNodletsCatalogue::Arg typeRowArg(A value)
{
    return {BasicNodletsCatalogue::argTypeOf<A>(), static_cast<std::int64_t>(value)};
}

template <class T, class... A>
constexpr BasicNodletsCatalogue::Row makeTypeRow(const char* typeId, const char* paletteName,
                                                 const char* categoryPath, A... args)
{
    static_assert(sizeof...(A) <= BasicNodletsCatalogue::kMaxArgs, "a type row takes at most three arguments");
    static_assert(std::is_constructible_v<T, A...>, "no constructor of the class takes these arguments");
    return {typeId,      paletteName, categoryPath, ClassName<T>::text.data(), static_cast<std::uint8_t>(sizeof...(A)),
            {typeRowArg(args)...}, false, &createNodlet<T, A...>};
}

} // namespace detail

// The row of the one type of T (T::kTypeId).
template <class T, class... A>
    requires requires { T::kTypeId; }
constexpr BasicNodletsCatalogue::Row typeRow(const char* paletteName, const char* categoryPath, A... args)
{
    return detail::makeTypeRow<T>(T::kTypeId, paletteName, categoryPath, args...);
}

// The row of one of the types of T.
template <class T, class... A>
constexpr BasicNodletsCatalogue::Row typeRowFor(const char* typeId, const char* paletteName, const char* categoryPath,
                                                A... args)
{
    if constexpr (requires { T::kTypeIds; }) {
        bool listed = false;
        for (const auto& type : T::kTypeIds)
            listed = listed || std::string_view(type.typeId) == typeId;
        if (!listed)
            detail::typeIdIsNotOfTheClass();
    }
    return detail::makeTypeRow<T>(typeId, paletteName, categoryPath, args...);
}

// The row of a listed type whose class is not built yet: shown in the
// palette, it creates nothing. The class is named as the type will have it.
template <class... A>
constexpr BasicNodletsCatalogue::Row listedTypeRow(const char* typeId, const char* paletteName,
                                                   const char* categoryPath, const char* className, A... args)
{
    static_assert(sizeof...(A) <= BasicNodletsCatalogue::kMaxArgs, "a type row takes at most three arguments");
    return {typeId, paletteName, categoryPath, className, static_cast<std::uint8_t>(sizeof...(A)),
            {detail::typeRowArg(args)...}, false, nullptr};
}

} // namespace tarvik
