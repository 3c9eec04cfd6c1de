/*
 * Builds, multiplies and inverts the canvas's matrices, and carries points between object and
 * window coordinates with project and unproject. Elements lie column by column, m[column * 4 +
 * row], and points are column vectors, so in projection * modelView the model-view acts first.
 * Products and the inversion run in double and are rounded to float only at the end.
 */
#include "editor/canvas/gl/GLMath.h"

#include <cmath>

namespace tarvik {

namespace {

void transform(const Mat4f& a, const double in[4], double out[4])
{
    for (int row = 0; row < 4; ++row) {
        double sum = 0.0;
        for (int column = 0; column < 4; ++column)
            sum += double(a.at(row, column)) * in[column];
        out[row] = sum;
    }
}

} // namespace

// Sets the diagonal only and counts on a new Mat4f being all zeros.
Mat4f Mat4f::identity()
{
    Mat4f r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Maps each range to -1..1: with left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x 400
// gives 0. The two ends of a range must differ, or the division is by zero.
Mat4f Mat4f::ortho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    Mat4f r = identity();
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4f Mat4f::scale(float x, float y, float z)
{
    Mat4f r = identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4f Mat4f::translation(float x, float y, float z)
{
    Mat4f r = identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4f Mat4f::operator*(const Mat4f& other) const
{
    Mat4f r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(at(row, k)) * double(other.at(k, column));
            r.m[column * 4 + row] = float(sum);
        }
    return r;
}

// out is written only on success, and may be this matrix itself, as the work is done on a copy.
bool Mat4f::invert(Mat4f& out) const
{
    // Gauss-Jordan elimination with partial pivoting, in double.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = at(row, column);
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // Even the largest entry left in the column is near zero: the matrix has no usable
        // inverse.
        if (std::fabs(a[pivot][column]) < 1e-12)
            return false;
        if (pivot != column)
            for (int k = 0; k < 8; ++k)
                std::swap(a[pivot][k], a[column][k]);
        // Copied first, since the loop overwrites a[column][column] on its way.
        double divisor = a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] /= divisor;
        for (int row = 0; row < 4; ++row) {
            if (row == column)
                continue;
            double factor = a[row][column];
            for (int k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[column * 4 + row] = float(a[row][column + 4]);
    return true;
}

Vec3f project(const Vec3f& object, const Mat4f& modelView, const Mat4f& projection, const Viewport& viewport)
{
    double in[4] = {object.x, object.y, object.z, 1.0};
    double eye[4];
    double clip[4];
    transform(modelView, in, eye);
    transform(projection, eye, clip);
    // A zero w would divide by zero, so 1 is used instead.
    double w = clip[3] != 0.0 ? clip[3] : 1.0;
    double nx = clip[0] / w;
    double ny = clip[1] / w;
    double nz = clip[2] / w;
    return {float(viewport.x + (nx + 1.0) * 0.5 * viewport.width),
            float(viewport.y + (ny + 1.0) * 0.5 * viewport.height), float((nz + 1.0) * 0.5)};
}

// Undoes project with one inverse of the combined matrix. window.y counts from the bottom: with
// the viewport at 0 and 800 high, 600 becomes 0.5. out stays untouched when the viewport is empty,
// the matrix cannot be inverted or w comes out zero.
bool unproject(const Vec3f& window, const Mat4f& modelView, const Mat4f& projection, const Viewport& viewport,
               Vec3f& out)
{
    if (viewport.width <= 0 || viewport.height <= 0)
        return false;
    Mat4f inverse;
    if (!(projection * modelView).invert(inverse))
        return false;
    double in[4] = {2.0 * (window.x - viewport.x) / viewport.width - 1.0,
                    2.0 * (window.y - viewport.y) / viewport.height - 1.0, 2.0 * window.z - 1.0, 1.0};
    double r[4];
    transform(inverse, in, r);
    if (r[3] == 0.0)
        return false;
    out = {float(r[0] / r[3]), float(r[1] / r[3]), float(r[2] / r[3])};
    return true;
}

} // namespace tarvik
