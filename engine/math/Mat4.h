// A 4x4 matrix, column-major (m[col * 4 + row]) like OpenGL.
#pragma once

#include <cstring>

#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"

namespace veng {

class Mat4 {
public:
    float m[16];

    Mat4() { setIdentity(); }
    Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
         float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
        // Arguments are given row by row; storage is by column.
        const float rows[16] = {m11, m12, m13, m14, m21, m22, m23, m24,
                                m31, m32, m33, m34, m41, m42, m43, m44};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[c * 4 + r] = rows[r * 4 + c];
    }
    explicit Mat4(const float* columnMajor) { set(columnMajor); }

    void set(const float* columnMajor) {
        if (columnMajor)
            std::memcpy(m, columnMajor, sizeof(m));
        else
            setIdentity();
    }
    void setIdentity() {
        std::memset(m, 0, sizeof(m));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
    bool isIdentity() const { return *this == IDENTITY; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
    bool operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    void translate(float x, float y, float z) {
        Mat4 t;
        t.m[12] = x;
        t.m[13] = y;
        t.m[14] = z;
        *this *= t;
    }
    void scale(float x, float y, float z) {
        Mat4 s;
        s.m[0] = x;
        s.m[5] = y;
        s.m[10] = z;
        *this *= s;
    }
    void translate(const Vec3& t) { translate(t.x, t.y, t.z); }

    // The inverse; a matrix that has none is given back as it is.
    Mat4 getInversed() const;
    // The inverse in `result`; false, with `result` left as it was, for a
    // matrix that has none.
    bool invert(Mat4* result) const;
    // The matrix times the column vector (x, y, z, w).
    void transformVector(const Vec4& v, Vec4* dst) const;
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // Splits an affine matrix into scale, rotation and translation; each
    // output may be null. False, with the rotation left as it was, when a
    // scale is zero.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;

    // Each writes a new matrix into `dst` (null: nothing). Angles in radians.
    static void createRotationZ(float angle, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    // A rotation about `axis` (normalised here; a zero axis gives the identity).
    static void createRotation(const Vec3& axis, float angle, Mat4* dst);

    Vec3 transformPoint(const Vec3& p) const {
        return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

}  // namespace veng
