/*
 * Carries one labelled value together with its ready-made display text. The three builders set
 * kind and the one value field that belongs to it, and leave the other value fields at their
 * defaults, so a reader must look at kind before it picks a value.
 */
#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One information row of a media file, one column of the media pool
// window's line for the file. A plain record.
struct MediaInfoRow {
    enum Kind : int32_t { Text = 0, Integer = 1, Real = 2 };

    int32_t id = 0;
    std::string label;
    int32_t kind = Text;
    int64_t intValue = 0;
    double realValue = 0.0;
    std::string textValue;
    std::string display;

    static MediaInfoRow text(int32_t id, std::string label, std::string value)
    {
        MediaInfoRow row;
        row.id = id;
        row.label = std::move(label);
        row.kind = Text;
        // Copied here and moved on the next line: in the other order textValue would receive an
        // emptied string.
        row.textValue = value;
        row.display = std::move(value);
        return row;
    }
    static MediaInfoRow integer(int32_t id, std::string label, int64_t value, std::string display)
    {
        MediaInfoRow row;
        row.id = id;
        row.label = std::move(label);
        row.kind = Integer;
        row.intValue = value;
        row.display = std::move(display);
        return row;
    }
    static MediaInfoRow real(int32_t id, std::string label, double value, std::string display)
    {
        MediaInfoRow row;
        row.id = id;
        row.label = std::move(label);
        row.kind = Real;
        row.realValue = value;
        row.display = std::move(display);
        return row;
    }
};

} // namespace tarvik
