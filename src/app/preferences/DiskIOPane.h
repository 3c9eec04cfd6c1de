#pragma once
#include "app/preferences/PrefPane.h"

namespace tarvik {

class ChoicePrefField;

// The "Disk I/O" page: the wave header kind and the preferred format of the
// audio files the program writes, both stored as the index of the entry.
// GUI thread only.
class DiskIOPane : public PrefPane {
public:
    explicit DiskIOPane(wxWindow* notebook);

    bool apply() override;

    ChoicePrefField* wavexField = nullptr;
    ChoicePrefField* formatField = nullptr;
};

} // namespace tarvik
