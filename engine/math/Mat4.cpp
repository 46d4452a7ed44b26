/*
 * Inverts matrices, applies them to vectors, splits them into scale, rotation and translation, and
 * builds rotations and translations. Elements are stored by column, so m[0] to m[2], m[4] to m[6]
 * and m[8] to m[10] are the images of the three axes, and m[12] to m[14] is the translation. The
 * builders reset the target to the identity and then overwrite the elements that differ. An axis
 * and angle becomes a quaternion first, and the quaternion builder makes the matrix.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace veng {

Mat4 Mat4::getInversed() const {
    Mat4 inverse;
    // The fallback looks like any other result, so a caller that must know whether an inverse
    // exists needs invert.
    return invert(&inverse) ? inverse : *this;
}

bool Mat4::invert(Mat4* result) const {
    // The cofactor expansion; a matrix and its transpose share the algorithm,
    // so the storage order does not matter.
    const float* a = m;
    // Collected in a local array because the source is read until the determinant is known: result
    // may be this very matrix, and a failure leaves it untouched.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first stored column, reusing cofactors computed above. For a scale of 2 on
    // x, y and z the determinant is 8 and inv[0] is 4, which gives the expected 0.5.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The finite test also turns away matrices whose products overflowed or that hold a NaN.
    if (det == 0 || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) result->m[i] = inv[i] / det;
    return true;
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    if (!dst) return;
    const Vec4 in = v;  // dst may be v itself
    dst->x = m[0] * in.x + m[4] * in.y + m[8] * in.z + m[12] * in.w;
    dst->y = m[1] * in.x + m[5] * in.y + m[9] * in.z + m[13] * in.w;
    dst->z = m[2] * in.x + m[6] * in.y + m[10] * in.z + m[14] * in.w;
    dst->w = m[3] * in.x + m[7] * in.y + m[11] * in.z + m[15] * in.w;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    if (!dst) return;
    // The resulting w is dropped and not divided by. With w = 1 the translation applies, as for a
    // point; with w = 0 it does not, as for a direction.
    dst->x = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    dst->y = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    dst->z = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    // Written before anything can fail, so the translation is valid even when the function returns
    // false.
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;
    Vec3 axes[3] = {Vec3(m[0], m[1], m[2]), Vec3(m[4], m[5], m[6]), Vec3(m[8], m[9], m[10])};
    // The length of each column is the scale along that axis. Lengths are never negative, so a
    // mirroring has to be found separately, from the sign of the triple product.
    Vec3 s(axes[0].length(), axes[1].length(), axes[2].length());
    // A mirroring matrix is taken as a negative scale along z.
    if (axes[0].cross(axes[1]).dot(axes[2]) < 0) s.z = -s.z;
    if (scale) *scale = s;
    if (!rotation) return true;
    // Guards the divisions below. The scale has already been handed out by now.
    if (s.x == 0 || s.y == 0 || s.z == 0) return false;
    // Dividing out the scale leaves the rotation, indexed here as r[row][column], unlike the
    // column order of m.
    const float r[3][3] = {{axes[0].x / s.x, axes[1].x / s.y, axes[2].x / s.z},
                           {axes[0].y / s.x, axes[1].y / s.y, axes[2].y / s.z},
                           {axes[0].z / s.x, axes[1].z / s.y, axes[2].z / s.z}};
    // For a rotation, trace + 1 equals 4w². The branches pick a component that is well away from
    // zero to take the root of, and derive the others by dividing by it.
    const float trace = r[0][0] + r[1][1] + r[2][2];
    Quaternion q;
    if (trace > 0) {
        // Here k is 1 / (4w). A quarter turn about z has trace 1, so k is about 0.354, and z and w
        // both come out near 0.707.
        const float k = 0.5f / std::sqrt(trace + 1);
        q = Quaternion((r[2][1] - r[1][2]) * k, (r[0][2] - r[2][0]) * k, (r[1][0] - r[0][1]) * k, 0.25f / k);
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // Here k is 4x, and the next two branches do the same for y and z. A half turn about x has
        // the diagonal 1, -1, -1, so k = 4 and the quaternion is (1, 0, 0, 0).
        const float k = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        q = Quaternion(0.25f * k, (r[0][1] + r[1][0]) / k, (r[0][2] + r[2][0]) / k, (r[2][1] - r[1][2]) / k);
    } else if (r[1][1] > r[2][2]) {
        const float k = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        q = Quaternion((r[0][1] + r[1][0]) / k, 0.25f * k, (r[1][2] + r[2][1]) / k, (r[0][2] - r[2][0]) / k);
    } else {
        const float k = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
        q = Quaternion((r[0][2] + r[2][0]) / k, (r[1][2] + r[2][1]) / k, 0.25f * k, (r[1][0] - r[0][1]) / k);
    }
    *rotation = q;
    return true;
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    if (!dst) return;
    dst->setIdentity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The first column is the image of the x axis, so a positive angle turns x towards y: a
    // quarter turn takes (1, 0) to (0, 1).
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    if (!dst) return;
    dst->setIdentity();
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    if (!dst) return;
    // The doubled components supply the factor 2 of the products below. The quaternion is taken to
    // have unit length and is not normalised; another length gives a matrix that is no pure
    // rotation.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, xy = q.x * y2, xz = q.x * z2;
    const float yy = q.y * y2, yz = q.y * z2, zz = q.z * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    dst->setIdentity();
    dst->m[0] = 1 - yy - zz;
    dst->m[1] = xy + wz;
    dst->m[2] = xz - wy;
    dst->m[4] = xy - wz;
    dst->m[5] = 1 - xx - zz;
    dst->m[6] = yz + wx;
    dst->m[8] = xz + wy;
    dst->m[9] = yz - wx;
    dst->m[10] = 1 - xx - yy;
}

void Mat4::createRotation(const Vec3& axis, float angle, Mat4* dst) {
    if (!dst) return;
    const float length = axis.length();
    // Without a usable direction the division below would spread NaN through the matrix.
    if (length == 0 || !std::isfinite(length)) {
        dst->setIdentity();
        return;
    }
    // Dividing the sine by the length normalises the axis in the same step: axis (0, 0, 2) with a
    // half turn gives s = 0.5 and z = 1.
    const float s = std::sin(angle / 2) / length;
    createRotation(Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)), dst);
}

}  // namespace veng
