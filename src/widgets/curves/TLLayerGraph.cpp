/*
 * Holds the curve's points, edits them by mouse and keys, and draws them. Three maps describe one
 * set of points: points by x, pointXById from id to x, and pointXByColumn from pixel column to x;
 * an edit has to keep them in step, and user edits go to the owner's store as well. Columns count
 * from the start of the curve, so a mouse column needs scrollX added. A drag finds its point again
 * at lastColumn and lastRow, the place where the previous event left it. Changes raise
 * refreshFlag, and draw() clears it after bringing stale pixel positions up to date.
 */
#include "widgets/curves/TLLayerGraph.h"

#include "util/Log.h"
#include "util/StringTools.h"
#include "widgets/curves/DeletePointsCommand.h"
#include "widgets/curves/TLLayerGraphParent.h"
#include "widgets/dialogs/MultipleTextEntryDialog.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {
constexpr std::uint32_t StateButtonHeld = 2;
constexpr std::uint32_t StateDragging = 16;
} // namespace

TLLayerGraph::TLLayerGraph(TLLayerGraphParent& ownerWindow) : owner(ownerWindow)
{
    parent = &ownerWindow;
    linePoints.reserve(100);
    playPositions.reserve(8);
    newPositions.reserve(8);
    loadPoints();
    pointsReloaded = true;
}

TLLayerGraph::~TLLayerGraph() = default;

// Truncates to a whole column: at 64 pixels per unit, x = 0.51 gives 32.64 and so 32, which
// pixelToX turns back into 0.5. Records therefore keep x itself, and pixels are worked out from
// it.
int TLLayerGraph::xToPixel(double x)
{
    return static_cast<int>(pixelsPerUnit * x);
}

// Row 0 is y = 1 and the last row is y = 0: with a plot height of 201, y = 0.25 gives 200 - 50 =
// 150.
int TLLayerGraph::yToPixel(double y)
{
    return static_cast<int>((plotHeight - 1) - (plotHeight - 1) * y);
}

double TLLayerGraph::pixelToX(double column)
{
    return column / pixelsPerUnit;
}

double TLLayerGraph::pixelToY(double row)
{
    // A plot of one row (or none) has no height to divide by.
    if (plotHeight < 2)
        return 0;
    return ((plotHeight - 1) - row) / (plotHeight - 1);
}

void TLLayerGraph::setPlotSize(int width, int height, int scrollOffset)
{
    // The width is not compared because no point's position depends on it; it only bounds what is
    // hit and drawn. Zooming marks the positions stale by itself.
    if (height != plotHeight || scrollOffset != scrollX || pointsReloaded) {
        pixelsStale = true;
        pointsReloaded = false;
    }
    plotHeight = height;
    scrollX = scrollOffset;
    plotWidth = width;
}

bool TLLayerGraph::insidePlot(int column, int row) const
{
    // Presses on a plot of fewer than two rows are ignored: no y can be read.
    return plotHeight >= 2 && row >= 0 && column >= 0 && row < plotHeight && column < plotWidth;
}

// Matches x exactly; 0 means that no point is there.
std::uint64_t TLLayerGraph::idOfPointAt(double x) const
{
    auto it = points.find(x);
    return it == points.end() ? 0 : it->second.id;
}

std::uint64_t TLLayerGraph::findOtherPointNear(std::uint64_t id, int column, int row)
{
    // Covers three columns to either side, both ends included: with scrollX = 100 and column 40 it
    // searches 137 to 143. The leftmost match within three rows is returned, even if another one
    // is nearer.
    auto from = pointXByColumn.lower_bound(scrollX + column - 3);
    auto to = pointXByColumn.upper_bound(scrollX + column + 3);
    for (auto it = from; it != to; ++it) {
        auto p = points.find(it->second);
        if (p == points.end() || p->second.id == id)
            continue;
        if (p->second.row >= row - 3 && p->second.row <= row + 3)
            return p->second.id;
    }
    return 0;
}

std::uint64_t TLLayerGraph::findPointNear(int column, int row)
{
    // Excluding id 0 excludes nothing, as long as no point carries that id.
    return findOtherPointNear(0, column, row);
}

// Ignores the row, unlike findOtherPointNear, so it also finds points far above or below the
// mouse.
std::uint64_t TLLayerGraph::findOtherPointInColumn(std::uint64_t id, int column)
{
    auto from = pointXByColumn.lower_bound(scrollX + column - 3);
    auto to = pointXByColumn.upper_bound(scrollX + column + 3);
    for (auto it = from; it != to; ++it) {
        auto p = points.find(it->second);
        if (p != points.end() && p->second.id != id)
            return p->second.id;
    }
    return 0;
}

std::uint64_t TLLayerGraph::findPointInColumn(int column)
{
    return findOtherPointInColumn(0, column);
}

bool TLLayerGraph::pixelOfColumn(double column, std::pair<double, double>& position)
{
    auto c = pointXByColumn.find(column);
    if (c == pointXByColumn.end())
        return false;
    auto p = points.find(c->second);
    if (p == points.end())
        return false;
    position = {p->second.column, p->second.row};
    return true;
}

void TLLayerGraph::deletePointAtColumn(double column)
{
    auto c = pointXByColumn.find(column);
    if (c != pointXByColumn.end())
        deletePointAt(c->second);
}

void TLLayerGraph::deletePointById(std::uint64_t id)
{
    auto it = pointXById.find(id);
    if (it != pointXById.end())
        deletePointAt(it->second);
}

void TLLayerGraph::deletePointAt(double x)
{
    auto it = points.find(x);
    if (it != points.end()) {
        // A copy, because removePoint erases the entry that a reference would point into.
        PointRecord record = it->second;
        removePoint(record.column, x, record.id);
    }
}

// The common end of the deletions by column, id and x: it clears the point from the three maps,
// the selection and the store. The arguments are values, so they survive the erasing.
void TLLayerGraph::removePoint(double column, double x, std::uint64_t id)
{
    points.erase(x);
    pointXById.erase(id);
    // Only the point that owns the column gives it up.
    auto c = pointXByColumn.find(column);
    // At 2 pixels per unit, x = 3.1 and x = 3.4 both fall on column 6, and the map can name only
    // one of them; deleting the other must not remove its entry.
    if (c != pointXByColumn.end() && c->second == x)
        pointXByColumn.erase(c);
    selection.erase(id);
    owner.deletePoint(x);
}

void TLLayerGraph::updateContentWidth(double rightmost)
{
    // Leaves ten units of room after the last point: at 64 pixels per unit a last column of 640
    // gives 1280. The owner is told only of a change, so draw() can call this on each paint.
    double width = rightmost + 10.0 * pixelsPerUnit;
    if (width != contentWidth) {
        contentWidth = width;
        owner.layersChanged();
    }
}

void TLLayerGraph::addPointAtPixel(int column, int row)
{
    double a = column + scrollX;
    double x = pixelToX(a);
    double y = pixelToY(row);
    std::uint64_t id = ++lastPointId;
    if (a > rightmostColumn) {
        rightmostColumn = a;
        updateContentWidth(a);
    }
    // A point already at exactly this x is replaced under a new id; its old id must go, or it
    // would lead to the new point.
    auto old = points.find(x);
    if (old != points.end()) {
        pointXById.erase(old->second.id);
        selection.erase(old->second.id);
    }
    points[x] = {id, x, y, a, static_cast<double>(row)};
    pointXById[id] = x;
    pointXByColumn[a] = x;
    refreshFlag = true;
    owner.addPoint(x, y);
    owner.showPosition(x, y);
}

// Adds a point that came from the store, so unlike addPointAtPixel it does not report it back.
void TLLayerGraph::insertPoint(double x, double y)
{
    double column = xToPixel(x);
    double row = yToPixel(y);
    std::uint64_t id = ++lastPointId;
    points[x] = {id, x, y, column, row};
    pointXById[id] = x;
    pointXByColumn[column] = x;
    refreshFlag = true;
}

void TLLayerGraph::loadPoints()
{
    for (const auto& [x, y] : owner.getPoints())
        insertPoint(x, y);
    pointsReloaded = true;
}

void TLLayerGraph::reloadPoints()
{
    // Loading gives out new ids, so the old selection would name points that no longer exist.
    selection.clear();
    pointXById.clear();
    pointXByColumn.clear();
    points.clear();
    loadPoints();
    refreshFlag = true;
}

void TLLayerGraph::movePointAutomated(double x, double y)
{
    auto it = points.find(x);
    if (it == points.end()) {
        Log::info(" movePointAutomated() point not found at x = %f", x);
        return;
    }
    // Only y changes; x is the key in the maps, so they need no update.
    it->second.y = y;
    it->second.row = yToPixel(y);
}

bool TLLayerGraph::updatePixelPositions()
{
    if (pixelsStale) {
        pointXByColumn.clear();
        for (auto& [x, record] : points) {
            record.column = xToPixel(record.x);
            record.row = yToPixel(record.y);
            // Points are visited in rising x, so of several on one column the one with the largest
            // x keeps the entry.
            pointXByColumn[record.column] = record.x;
        }
        pixelsStale = false;
    }
    return true;
}

// Since x is a key, a move takes the point out of the maps and enters it again at its new place
// under the same id. An unknown id does nothing.
void TLLayerGraph::movePoint(std::uint64_t id, int column, int row)
{
    double a = column + scrollX;
    auto byId = pointXById.find(id);
    if (byId == pointXById.end())
        return;
    double oldX = byId->second;
    auto old = points.find(oldX);
    if (old != points.end()) {
        auto c = pointXByColumn.find(old->second.column);
        if (c != pointXByColumn.end() && c->second == oldX)
            pointXByColumn.erase(c);
        points.erase(old);
    }
    selection.erase(id);
    double newX = pixelToX(a);
    double newY = pixelToY(row);
    // Delete comes before add because a purely vertical move leaves x the same; the other way
    // round the store would lose the point just added.
    owner.deletePoint(oldX);
    owner.addPoint(newX, newY);
    owner.showPosition(newX, newY);
    points[newX] = {id, newX, newY, a, static_cast<double>(row)};
    pointXById[id] = newX;
    pointXByColumn[a] = newX;
}

// Changes the layer's own maps but not the store, which repositionPoint updates afterwards. The
// exact x and y are kept, while the column and row are rounded down from them.
void TLLayerGraph::movePointTo(std::uint64_t id, double x, double y)
{
    double column = xToPixel(x);
    double row = yToPixel(y);
    auto byId = pointXById.find(id);
    if (byId != pointXById.end()) {
        auto old = points.find(byId->second);
        if (old != points.end()) {
            auto c = pointXByColumn.find(old->second.column);
            if (c != pointXByColumn.end() && c->second == byId->second)
                pointXByColumn.erase(c);
            points.erase(old);
        }
    }
    selection.erase(id);
    owner.showPosition(x, y);
    points[x] = {id, x, y, column, row};
    pointXById[id] = x;
    pointXByColumn[column] = x;
}

// Applies typed values. One that is not finite keeps the old coordinate, and the rest are limited:
// x = -3 becomes 0 and y = 1.7 becomes 1. If nothing changes in the end, the store is not touched.
void TLLayerGraph::repositionPoint(std::uint64_t id, double x, double y)
{
    auto byId = pointXById.find(id);
    if (byId == pointXById.end())
        return;
    double oldX = byId->second;
    double oldY = points[oldX].y;
    if (!std::isfinite(x))
        x = oldX;
    if (!std::isfinite(y))
        y = oldY;
    x = std::max(0.0, x);
    y = std::clamp(y, 0.0, 1.0);
    if (x == oldX && y == oldY)
        return;
    // Another point at the new x gives way, so that the store and the model
    // never hold two points (or two ids) on one x.
    if (x != oldX) {
        std::uint64_t other = idOfPointAt(x);
        if (other != 0)
            deletePointById(other);
    }
    movePointTo(id, x, y);
    // oldX was read before movePointTo changed the id's entry. The old point leaves the store
    // first, since x and oldX are equal when only y was edited.
    owner.deletePoint(oldX);
    owner.addPoint(x, y);
    refreshFlag = true;
}

// Enters the new x under the id and column but leaves the old record in points; slidePoint erases
// that one and stores the returned record.
TLLayerGraph::PointRecord TLLayerGraph::shiftPoint(std::uint64_t id, int delta)
{
    double x = pointXById[id];
    PointRecord record = points[x];
    auto c = pointXByColumn.find(record.column);
    if (c != pointXByColumn.end() && c->second == x)
        pointXByColumn.erase(c);
    selection.erase(id);
    double column = static_cast<int>(record.column + delta);
    double newX = pixelToX(column);
    pointXById[id] = newX;
    pointXByColumn[column] = newX;
    return {id, newX, record.y, column, record.row};
}

// Moves a point and shifts all later ones by the same number of columns. At 100 pixels per unit,
// dragging x = 3 to column 180 gives delta = -120: points from 1.7999 up to 3 are deleted, a point
// at 4 moves to 2.8, and the dragged one ends at 1.8.
void TLLayerGraph::slidePoint(std::uint64_t id, int column, int row)
{
    auto byId = pointXById.find(id);
    if (byId == pointXById.end())
        return;
    double x0 = byId->second;
    int delta = static_cast<int>((scrollX + column) - points[x0].column);
    if (delta < 0) {
        // The positions are collected first because deletePointAt erases from the map being
        // walked.
        std::vector<double> passed;
        for (auto it = points.lower_bound(x0 + pixelToX(delta) - 0.0001); it != points.end() && it->first < x0; ++it)
            passed.push_back(it->first);
        for (double x : passed)
            deletePointAt(x);
    }
    std::vector<double> noted;
    std::vector<PointRecord> shifted;
    for (auto it = points.lower_bound(x0 + 0.0001); it != points.end(); ++it)
        noted.push_back(it->first);
    for (double x : noted)
        shifted.push_back(shiftPoint(points[x].id, delta));
    // All old positions go before any new one is stored. With points at 4 and 5 shifted by one
    // unit, storing the first at 5 straight away would overwrite the second.
    for (double x : noted) {
        owner.deletePoint(x);
        points.erase(x);
    }
    for (const PointRecord& record : shifted) {
        owner.addPoint(record.x, record.y);
        points[record.x] = record;
    }
    // The dragged point moves last, when the later points have made room; earlier, it could land
    // on one of them and replace it.
    movePoint(id, column, row);
}

void TLLayerGraph::deleteSelectedPoints()
{
    auto command = std::make_unique<DeletePointsCommand>(*this);
    command->Do();
    refreshFlag = true;
}

void TLLayerGraph::mouseDown(int mx, int my)
{
    // Captured even for a press outside the plot; mouseUp releases without asking where the press
    // was.
    owner.captureMouse();
    // Read once per press, so one drag keeps to one mode.
    slideMode = owner.getSlideMode();
    int c = mx - LeftMargin;
    int r = my - TopMargin;
    if (!insidePlot(c, r))
        return;
    lastColumn = c;
    lastRow = r;
    std::uint64_t id = findPointNear(c, r);
    // A press on an empty spot adds a point unless another lies within three columns at any
    // height. The new point is not selected, but lastColumn and lastRow already name its place, so
    // the same press can go on to drag it.
    if (id == 0) {
        if (findPointInColumn(c) == 0)
            addPointAtPixel(c, r);
        return;
    }
    const PointRecord& record = points[pointXById[id]];
    // A plain press selects this point alone; with Control or Command it toggles the point and
    // leaves the others as they are.
    if ((modifiers & (Control | Command)) == 0) {
        selection.clear();
        selection.insert(id);
    } else if (selection.count(id)) {
        selection.erase(id);
        refreshFlag = true;
        return;
    } else {
        selection.insert(id);
    }
    owner.showPosition(record.x, record.y);
    refreshFlag = true;
}

void TLLayerGraph::mouseMovedTo(int mx, int my)
{
    // Both bits must be set, so a motion without a held button, or one right after the press,
    // moves nothing.
    if ((state & (StateButtonHeld | StateDragging)) != (StateButtonHeld | StateDragging))
        return;
    selection.clear();
    int c = mx - LeftMargin;
    if (plotHeight < 2 || c < 0 || my < 0 || c > plotWidth || my >= plotHeight + 24)
        return;
    // Movements of a single pixel are ignored, so a slightly shaky click does not shift the point.
    if (c >= lastColumn - 1 && c <= lastColumn + 1 && my - TopMargin >= lastRow - 1 && my - TopMargin <= lastRow + 1)
        return;
    // Beyond the upper or lower edge the point stays on the border row: with a plot height of 201
    // that is row 0 or row 200, y = 1 or y = 0.
    int r = my < TopMargin ? 0 : std::min(my - TopMargin, plotHeight - 1);
    // Found by place, not by a remembered id, which is why lastColumn and lastRow must follow each
    // move. The tolerance of three pixels absorbs a column lost to truncation in a redraw.
    std::uint64_t id = findPointNear(lastColumn, lastRow);
    if (id == 0)
        return;
    std::uint64_t other = findOtherPointInColumn(id, c);
    if (slideMode) {
        slidePoint(id, c, r);
    } else {
        // A neighbour within three columns of the target gives way, so points that are dragged do
        // not pile up on each other.
        if (other != 0)
            deletePointById(other);
        movePoint(id, c, r);
        // Blocks zooming until the button is released; a new scale would take the point away from
        // lastColumn.
        dragMoved = true;
    }
    lastColumn = c;
    lastRow = r;
    refreshFlag = true;
}

void TLLayerGraph::mouseUp(int, int)
{
    dragMoved = false;
    owner.releaseMouse();
}

void TLLayerGraph::mouseDoubleClick(int mx, int my)
{
    int c = mx - LeftMargin;
    int r = my - TopMargin;
    if (!insidePlot(c, r))
        return;
    std::uint64_t id = findPointNear(c, r);
    if (id == 0)
        return;
    // A copy, because events go on while the dialog is open and may reload the points. For the
    // same reason repositionPoint looks the id up again and gives up if it is gone.
    PointRecord record = points[pointXById[id]];
    std::string xText, yText;
    PDoubleToString(xText, record.x, false);
    PDoubleToString(yText, record.y, false);
    MultipleTextEntryDialog dialog(nullptr, "Reposition Point", {"x", "y"},
                                   {wxString::FromUTF8(xText), wxString::FromUTF8(yText)});
    dialog.selectedField = 1;
    if (dialog.ShowModal() != wxID_OK || dialog.values.size() < 2)
        return;
    double newX = PStrtod(dialog.values[0].utf8_str().data());
    double newY = PStrtod(dialog.values[1].utf8_str().data());
    repositionPoint(id, newX, newY);
}

double TLLayerGraph::largestColumn() const
{
    return pointXByColumn.empty() ? 0 : pointXByColumn.rbegin()->first;
}

void TLLayerGraph::zoom(bool out)
{
    if (dragMoved)
        return;
    if (out) {
        // Halving stops below 2, so zooming never takes the scale under 1, where the grid step in
        // drawBackground would be cut to 0 and then used as a divisor. Doubling stops above 8191:
        // 4096 still becomes 8192, and that is the end.
        if (pixelsPerUnit < 2)
            return;
        pixelsPerUnit /= 2;
    } else {
        if (pixelsPerUnit > 8191)
            return;
        pixelsPerUnit *= 2;
    }
    // The columns of the previous zoom stand until the next draw.
    rightmostColumn = largestColumn();
    updateContentWidth(rightmostColumn);
    // Changes of scale are not noticed by setPlotSize, so the next draw is told here to work out
    // the columns again.
    pixelsStale = true;
    refreshFlag = true;
}

void TLLayerGraph::keyDown(long keyCode)
{
    switch (keyCode) {
    case 8:
    case 127:
        deleteSelectedPoints();
        break;
    case 43:
    case 61:
    case 335:
    case 388:
        zoom(true);
        break;
    case 45:
    case 95:
    case 337:
    case 390:
        zoom(false);
        break;
    default:
        break;
    }
}

void TLLayerGraph::wheelUp(int, int)
{
    zoom(true);
}

void TLLayerGraph::wheelDown(int, int)
{
    zoom(false);
}

void TLLayerGraph::getExtent(int& width, int& height)
{
    width = static_cast<int>(contentWidth) + 10;
    height = 0;
}

void TLLayerGraph::setSize(int, int) {}

bool TLLayerGraph::cursorVisible(double position) const
{
    // Uses the same calculation and limits as the cursor drawing in drawBackground; the two must
    // agree, or a moving cursor would not be repainted.
    double v = static_cast<int>(pixelsPerUnit * position) - scrollX;
    return v >= 0 && v < plotWidth;
}

void TLLayerGraph::idle(double)
{
    if (!owner.isMultiChannel()) {
        double p = owner.getPosition();
        if (p != playPosition) {
            playPosition = p;
            // A cursor that has just left the view still needs one repaint to wipe it from the old
            // picture, hence cursorShown.
            if (cursorVisible(p) || cursorShown)
                refreshFlag = true;
        }
        return;
    }
    // Makes drawBackground draw the list of positions in place of the single one.
    multiplePositions = true;
    newPositions.clear();
    owner.getPositions(newPositions);
    for (std::size_t i = 0; i < newPositions.size(); ++i) {
        if (i >= playPositions.size() || playPositions[i] != newPositions[i]) {
            if (cursorVisible(newPositions[i]) || cursorShown)
                refreshFlag = true;
        }
    }
    playPositions = newPositions;
}

void TLLayerGraph::draw(wxDC& dc, int, int, int width, int height, int scrollOffset, int)
{
    // An area of 640 by 224 leaves a plot of 630 by 200. The size is set first because rows depend
    // on it, and the positions are refreshed before anything is painted.
    int h = height - 24;
    int w = width - 10;
    setPlotSize(w, h, scrollOffset);
    rightmostColumn = largestColumn();
    updateContentWidth(rightmostColumn);
    if (linePoints.capacity() < pointXByColumn.size()) {
        Log::info("TLLayerGraph::drawGraph need bigger point array: %zu", pointXByColumn.size());
        linePoints.reserve(pointXByColumn.size() + 100);
    }
    updatePixelPositions();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    // The context is null for a DC that the graphics library cannot wrap; nothing is drawn then.
    if (gc) {
        drawBackground(*gc, w, h);
        drawLeadIn(*gc);
        drawPoints(*gc, w);
        drawCurve(*gc);
    }
    refreshFlag = false;
}

void TLLayerGraph::drawBackground(wxGraphicsContext& gc, int w, int h)
{
    if (!gridShown)
        return;
    int step = static_cast<int>(pixelsPerUnit) * gridUnits;
    // Rounds up to the first grid line at or after the left edge: with a step of 64 and scrollX =
    // 100 this is (163 / 64) * 64 = 128, labelled 2.
    int u = scrollX <= 0 ? 0 : ((scrollX + step - 1) / step) * step;
    gc.SetPen(wxPen(wxColour(0, 0, 0, 128)));
    wxFont font(wxFontInfo(8).Family(wxFONTFAMILY_ROMAN).Bold());
    gc.SetFont(font, wxColour(0, 0, 0, 153));
    double ascent = 0, descent = 0, textH = 0, textW = 0, lead = 0;
    gc.GetTextExtent("0", &textW, &textH, &descent, &lead);
    ascent = textH - descent;
    while (u < w + scrollX) {
        double x = u + LeftMargin - scrollX;
        gc.StrokeLine(x, TopMargin, x, h + TopMargin);
        // DrawText places the top of the text, so subtracting the ascent puts the baseline on row
        // 22 for any font height.
        gc.DrawText(wxString::Format("%d", u / step), x + 2, 22 - ascent);
        u += step;
    }
    gc.SetPen(wxPen(wxColour(0, 0, 255, 128)));
    // Draws the cursor only inside the plot and reports whether it did; idle() uses the result to
    // know that there is something to erase.
    auto cursorAt = [&](double p) {
        double v = xToPixel(p) - scrollX;
        if (v < 0 || v >= w)
            return false;
        gc.StrokeLine(v + LeftMargin, TopMargin, v + LeftMargin, h + TopMargin);
        return true;
    };
    if (!multiplePositions) {
        cursorShown = cursorAt(playPosition);
    } else {
        cursorShown = false;
        for (double p : playPositions)
            if (cursorAt(p))
                cursorShown = true;
    }
    gc.SetPen(wxPen(wxColour(0, 0, 0, 64)));
    gc.StrokeLine(LeftMargin, TopMargin, w + LeftMargin, TopMargin);
    gc.StrokeLine(LeftMargin, h + TopMargin, w + LeftMargin, h + TopMargin);
    gc.SetPen(wxPen(wxColour(0, 0, 0, 38)));
    gc.StrokeLine(LeftMargin, h / 2 + TopMargin, w + LeftMargin, h / 2 + TopMargin);
}

// Draws the part of the line that enters from the left, between the last point before the edge and
// the first one after it. Without a point on both sides there is no such line.
void TLLayerGraph::drawLeadIn(wxGraphicsContext& gc)
{
    auto f = pointXByColumn.lower_bound(scrollX);
    if (f == pointXByColumn.end() || f == pointXByColumn.begin())
        return;
    auto b = std::prev(f);
    auto A = points.find(f->second);
    auto B = points.find(b->second);
    if (A == points.end() || B == points.end() || A->second.column == B->second.column)
        return;
    // The slope is in rows per column going left. With points at column 80, row 50 and column 120,
    // row 90, and scrollX = 100, it is -40 / 40 = -1, so the line meets the edge at row 90 - 20 =
    // 70.
    double s = (B->second.row - A->second.row) / (A->second.column - B->second.column);
    gc.SetPen(wxPen(wxColour(255, 0, 0)));
    gc.StrokeLine(LeftMargin, A->second.row + TopMargin + s * (A->second.column - scrollX),
                  A->second.column + LeftMargin - scrollX, A->second.row + TopMargin);
}

// Besides painting the dots, this fills linePoints with their centres for drawCurve, so it has to
// run first; with no point in view the list stays empty.
void TLLayerGraph::drawPoints(wxGraphicsContext& gc, int w)
{
    linePoints.clear();
    auto first = pointXByColumn.lower_bound(scrollX);
    if (first == pointXByColumn.end() || first->first > scrollX + w)
        return;
    // Runs on past the right edge so that the curve is drawn out of the view towards the next
    // point.
    for (auto it = first; it != pointXByColumn.end(); ++it) {
        auto p = points.find(it->second);
        if (p == points.end())
            continue;
        bool selected = selection.count(p->second.id) != 0;
        wxColour colour = selected ? wxColour(0, 0, 255) : wxColour(255, 0, 0);
        gc.SetPen(wxPen(colour));
        gc.SetBrush(wxBrush(colour));
        float cx = static_cast<float>(p->second.column + LeftMargin - scrollX);
        float cy = static_cast<float>(p->second.row + TopMargin);
        gc.DrawEllipse(cx - 5, cy - 5, 10, 10);
        linePoints.emplace_back(cx, cy);
    }
}

void TLLayerGraph::drawCurve(wxGraphicsContext& gc)
{
    // A line needs two points; this also covers the list left empty by drawPoints.
    if (linePoints.size() < 2)
        return;
    gc.SetPen(wxPen(wxColour(255, 0, 0, 128)));
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(linePoints[0].first, linePoints[0].second);
    for (std::size_t i = 1; i < linePoints.size(); ++i)
        path.AddLineToPoint(linePoints[i].first, linePoints[i].second);
    gc.StrokePath(path);
}

} // namespace tarvik
