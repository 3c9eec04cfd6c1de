#pragma once
#include "model/context/GUIContainer.h"
#include "widgets/windows/ModuleWindow.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

// Registers the panels of their own (GUIContainer::setPanelFactory) for the
// module types that have one. Each widgets folder adds the panels it holds
// (<folder>/<Folder>Panels.h, listed once in ModulePanels.cpp). A module of
// a listed type that is not the expected class gets the generic panel. The
// type ids come from the module classes; registerAll() logs an error line
// for a panel whose type the catalogue does not list. GUI start-up.
class ModulePanels {
public:
    // Type id and panel factory, one per type that has a panel of its own.
    using List = std::vector<std::pair<std::string, GUIContainer::PanelFactory>>;

    static void registerAll();
    // The type ids that have a panel of their own, in registration order.
    static std::vector<std::string> typeIds();

    // The factory of panel class P for modules of class M: P(module, module
    // window, window as GUIContainer); the generic panel for a module of
    // another class or without a window.
    template <class M, class P>
    static GUIContainer::PanelFactory factoryOf()
    {
        return [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* typed = dynamic_cast<M*>(module);
            if (!typed || !window)
                return GUIContainer::createGenericPanel(module, parent);
            return new P(*typed, window, dynamic_cast<GUIContainer*>(window));
        };
    }

    // Panel P for every type of the module classes Types..., all of class M
    // (each class's kTypeId, or every id of its kTypeIds that this build has).
    template <class M, class P, class... Types>
    static void add(List& panels)
    {
        (addTypesOf<Types, M, P>(panels), ...);
    }

private:
    template <class T, class M, class P>
    static void addTypesOf(List& panels)
    {
        if constexpr (requires { T::kTypeId; })
            panels.emplace_back(T::kTypeId, factoryOf<M, P>());
        else
            for (const auto& type : T::kTypeIds) {
#ifndef NODLET_DISCRETE
                // Discrete forms exist in the 64-bit build only.
                if (std::string_view(type.typeId).starts_with("com.tarvik.discrete."))
                    continue;
#endif
                panels.emplace_back(type.typeId, factoryOf<M, P>());
            }
    }
};

} // namespace tarvik
