#pragma once
#include "widgets/timeline/TLLayer.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class wxGraphicsContext;

namespace tarvik {

class TLLayerGraphParent;

// The timeline layer that shows and edits a curve of break points (x from 0
// in the curve's unit, y from 0 at the bottom to 1 at the top) kept in the
// owner's point store. It keeps a display model (pixel positions, point ids,
// the selection) and sends every edit to both the model and the store.
// GUI thread only.
class TLLayerGraph : public TLLayer {
public:
    struct PointRecord {
        std::uint64_t id = 0;
        double x = 0;
        double y = 0;
        double column = 0; // absolute pixel column
        double row = 0;
    };
    // Plot position of the plot's top left corner inside the view.
    static constexpr int LeftMargin = 5;
    static constexpr int TopMargin = 12;

    explicit TLLayerGraph(TLLayerGraphParent& owner);
    ~TLLayerGraph() override;

    void draw(wxDC& dc, int x, int y, int width, int height, int scrollOffset, int extra) override;
    void keyDown(long keyCode) override;
    void mouseDown(int mx, int my) override;
    void mouseDoubleClick(int mx, int my) override;
    void mouseUp(int mx, int my) override;
    void mouseMovedTo(int mx, int my) override;
    void wheelUp(int mx, int my) override;
    void wheelDown(int mx, int my) override;
    void getExtent(int& width, int& height) override;
    void setSize(int width, int height) override;
    void idle(double elapsedMs) override;

    virtual bool pixelOfColumn(double column, std::pair<double, double>& position);
    virtual void deletePointAtColumn(double column);
    virtual void deletePointById(std::uint64_t id);
    virtual void deletePointAt(double x);
    virtual void addPointAtPixel(int column, int row);
    virtual void insertPoint(double x, double y);
    virtual void loadPoints();
    virtual void reloadPoints();
    virtual void movePointAutomated(double x, double y);
    virtual std::uint64_t findPointNear(int column, int row);
    virtual std::uint64_t findOtherPointNear(std::uint64_t id, int column, int row);
    virtual std::uint64_t findPointInColumn(int column);
    virtual std::uint64_t findOtherPointInColumn(std::uint64_t id, int column);
    virtual int xToPixel(double x);
    virtual int yToPixel(double y);
    virtual double pixelToX(double column);
    virtual double pixelToY(double row);
    virtual bool updatePixelPositions();
    virtual void movePoint(std::uint64_t id, int column, int row);
    virtual void movePointTo(std::uint64_t id, double x, double y);
    virtual void slidePoint(std::uint64_t id, int column, int row);
    virtual PointRecord shiftPoint(std::uint64_t id, int delta);
    virtual void removePoint(double column, double x, std::uint64_t id);
    virtual void deleteSelectedPoints();

    // What "Reposition Point" does on OK: the point goes to (x, y) clamped to
    // the store's range (x >= 0, y 0..1); a point already at that x is
    // replaced, as a drag onto it does.
    void repositionPoint(std::uint64_t id, double x, double y);
    // Sets the plot size as a draw does (tests and hosts before a paint).
    void setPlotSize(int width, int height, int scrollOffset);

    // The selection is kept by point id, so that zooming never makes it
    // name other points.
    const std::set<std::uint64_t>& selectedIds() const { return selection; }
    void clearSelection() { selection.clear(); }
    const std::map<double, PointRecord>& pointRecords() const { return points; }
    std::uint64_t idOfPointAt(double x) const;
    unsigned getPixelsPerUnit() const { return pixelsPerUnit; }
    double getContentWidth() const { return contentWidth; }
    int getPlotHeight() const { return plotHeight; }

private:
    bool insidePlot(int column, int row) const;
    void zoom(bool out);
    double largestColumn() const;
    void updateContentWidth(double rightmost);
    void drawBackground(wxGraphicsContext& gc, int w, int h);
    void drawLeadIn(wxGraphicsContext& gc);
    void drawPoints(wxGraphicsContext& gc, int w);
    void drawCurve(wxGraphicsContext& gc);
    bool cursorVisible(double position) const;

    TLLayerGraphParent& owner;
    int plotHeight = 555;
    std::map<double, PointRecord> points;
    std::map<std::uint64_t, double> pointXById;
    std::map<double, double> pointXByColumn;
    std::set<std::uint64_t> selection;
    std::uint64_t lastPointId = 0;
    int lastColumn = 0;
    int lastRow = 0;
    bool dragMoved = false;
    bool pixelsStale = false;
    bool pointsReloaded = false;
    std::vector<std::pair<double, double>> linePoints;
    bool gridShown = true;
    bool cursorShown = false;
    int gridUnits = 1;
    double playPosition = 0;
    std::vector<double> playPositions;
    std::vector<double> newPositions;
    bool multiplePositions = false;
    double contentWidth = 0;
    unsigned pixelsPerUnit = 128;
    int scrollX = 0;
    int plotWidth = -1;
    double rightmostColumn = 0;
    bool slideMode = false;
};

} // namespace tarvik
