#pragma once
#include <vector>

namespace tarvik {

// How a tool bar's items go into lines no wider than a given width: in their
// order, a new line where the next item would pass the width (an item wider
// than the width gets a line of its own), each line as high as its highest
// item. Sizes include the items' borders. Pure; any thread.
class ToolRowWrap {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Place {
        int x = 0;
        int y = 0;
        int lineHeight = 0;
    };

    // One place per item; total gets the size the lines need.
    static std::vector<Place> place(const std::vector<Size>& items, int width, Size& total)
    {
        std::vector<Place> out(items.size());
        total = Size{};
        size_t lineStart = 0;
        int x = 0;
        int y = 0;
        int lineHeight = 0;
        auto closeLine = [&](size_t end) {
            for (size_t i = lineStart; i < end; ++i)
                out[i].lineHeight = lineHeight;
            y += lineHeight;
            total.height = y;
        };
        for (size_t i = 0; i < items.size(); ++i) {
            if (x > 0 && x + items[i].width > width) {
                closeLine(i);
                lineStart = i;
                x = 0;
                lineHeight = 0;
            }
            out[i].x = x;
            out[i].y = y;
            x += items[i].width;
            if (x > total.width)
                total.width = x;
            if (items[i].height > lineHeight)
                lineHeight = items[i].height;
        }
        closeLine(items.size());
        return out;
    }
};

} // namespace tarvik
