#pragma once
#include <array>

namespace tarvik {

// A point of the canvas or of the window (x, y, depth).
struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The pixel rectangle OpenGL draws into: origin bottom left.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A 4x4 float matrix in OpenGL's column-major order (m[column * 4 + row]),
// enough for the canvas's fixed-function matrices: orthographic projection,
// scale, translation, their products and the inverse for unprojecting.
struct Mat4f {
    std::array<float, 16> m{};

    static Mat4f identity();
    // glOrtho's matrix.
    static Mat4f ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4f scale(float x, float y, float z);
    static Mat4f translation(float x, float y, float z);

    Mat4f operator*(const Mat4f& other) const;
    // False (out untouched) when the matrix has no inverse.
    bool invert(Mat4f& out) const;
    float at(int row, int column) const { return m[column * 4 + row]; }
};

// Object coordinates to window coordinates (gluProject's convention).
Vec3f project(const Vec3f& object, const Mat4f& modelView, const Mat4f& projection, const Viewport& viewport);
// Window coordinates (origin bottom left, depth 0..1) back to object
// coordinates; false when the matrices cannot be inverted or the viewport
// is empty, with out untouched.
bool unproject(const Vec3f& window, const Mat4f& modelView, const Mat4f& projection, const Viewport& viewport,
               Vec3f& out);

} // namespace tarvik
