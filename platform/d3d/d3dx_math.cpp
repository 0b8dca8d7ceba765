// Matrix and vector helpers of D3DX.
#include "platform/d3dx.h"

#include <cmath>

// Builds and combines the transforms that take points from model space to the screen, along with
// the vector, plane and curve helpers they need. Points are row vectors multiplied from the left,
// so translation sits in the fourth row and the left matrix of a product acts first. Results go to
// out, which is also returned so that calls can be nested. Functions whose result has the type of
// an input finish reading that input before writing, so out may be the same object.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX{};
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

// With row vectors, the product applies a first and then b. For a scaling by 2 as a and a move by
// 10 in x as b, the point x = 1 goes to 12; in the other order it goes to 22.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r; // out may be a or b
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_41 = x, out->_42 = y, out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->_11 = x, out->_22 = y, out->_33 = z;
    return out;
}

// The angle is in radians. The sign layout turns +y towards +z: at a quarter turn (0, 1, 0)
// becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float a) {
    D3DXMatrixIdentity(out);
    const float c = std::cos(a), s = std::sin(a);
    out->_22 = c, out->_23 = s, out->_32 = -s, out->_33 = c;
    return out;
}

// The sine signs are mirrored compared with X and Z, which turns +z towards +x and keeps the three
// rotations in the same sense.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float a) {
    D3DXMatrixIdentity(out);
    const float c = std::cos(a), s = std::sin(a);
    out->_11 = c, out->_13 = -s, out->_31 = s, out->_33 = c;
    return out;
}

// Turns +x towards +y: at a quarter turn (1, 0, 0) becomes (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float a) {
    D3DXMatrixIdentity(out);
    const float c = std::cos(a), s = std::sin(a);
    out->_11 = c, out->_12 = s, out->_21 = -s, out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf) {
    *out = D3DXMATRIX{};
    // Half the vertical angle sets the scale: for 90 degrees, tan(45) = 1 gives 1, and an aspect
    // of 4/3 then makes _11 0.75. The angle is in radians, and neither it nor the aspect may be
    // zero.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    // Together with _43 this maps view depth -zn to 0 and -zf to 1 after the division by w. For zn
    // = 1 and zf = 101 both terms are -1.01: z = -1 gives 1.01 - 1.01 = 0, and z = -101 gives 101,
    // divided by w = 101. The two distances must differ.
    out->_33 = zf / (zn - zf);
    // Puts -z into w, since the right-handed camera looks along -z; points in front of it get a
    // positive w.
    out->_34 = -1.0f;
    out->_43 = zn * zf / (zn - zf);
    return out;
}

namespace {
D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

// A zero vector stays zero instead of being divided by zero. The length is taken before out is
// written, so normalizing in place works, as D3DXMatrixLookAtRH does.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float len = std::sqrt(Dot(*v, *v));
    *out = len > 0.0f ? D3DXVECTOR3{v->x / len, v->y / len, v->z / len} : D3DXVECTOR3{0, 0, 0};
    return out;
}

// A cubic curve from v1 at s = 0 to v2 at s = 1, leaving along t1 and arriving along t2. Halfway,
// the weights are 0.5, 0.125, 0.5 and -0.125. s is not clamped, so values outside 0 to 1 extend
// the curve.
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s) {
    const float s2 = s * s, s3 = s2 * s;
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f; // weight of v1
    const float h2 = s3 - 2.0f * s2 + s;           // of t1
    const float h3 = -2.0f * s3 + 3.0f * s2;       // of v2
    const float h4 = s3 - s2;                      // of t2
    *out = D3DXVECTOR3{h1 * v1->x + h2 * t1->x + h3 * v2->x + h4 * t2->x,
                       h1 * v1->y + h2 * t1->y + h3 * v2->y + h4 * t2->y,
                       h1 * v1->z + h2 * t1->z + h3 * v2->z + h4 * t2->z};
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // The z axis points from the target back to the eye, so what the camera looks at has negative
    // z.
    D3DXVECTOR3 z = Sub(*eye, *at), x, y;
    D3DXVec3Normalize(&z, &z);
    // up need not be perpendicular to the view direction, but it must not be parallel to it: the
    // cross product would be zero, and with it the x and y axes. y needs no normalizing, being the
    // product of two perpendicular unit vectors.
    x = Cross(*up, z);
    D3DXVec3Normalize(&x, &x);
    y = Cross(z, x);
    D3DXMatrixIdentity(out);
    // The axes go into the columns, which is the inverse of the camera's own rotation.
    out->_11 = x.x, out->_12 = y.x, out->_13 = z.x;
    out->_21 = x.y, out->_22 = y.y, out->_23 = z.y;
    out->_31 = x.z, out->_32 = y.z, out->_33 = z.z;
    // Moves the eye to the origin, measured along the new axes. With the eye at (0, 0, 5) looking
    // at the origin, _43 is -5, so the origin lands at z = -5.
    out->_41 = -Dot(x, *eye), out->_42 = -Dot(y, *eye), out->_43 = -Dot(z, *eye);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* p, const D3DXMATRIX* m) {
    const float x = p->x * m->_11 + p->y * m->_21 + p->z * m->_31 + m->_41;
    const float y = p->x * m->_12 + p->y * m->_22 + p->z * m->_32 + m->_42;
    const float z = p->x * m->_13 + p->y * m->_23 + p->z * m->_33 + m->_43;
    const float w = p->x * m->_14 + p->y * m->_24 + p->z * m->_34 + m->_44;
    // Dividing by w makes this work for projections too. A w of exactly zero leaves the
    // coordinates undivided.
    const float s = w != 0.0f ? 1.0f / w : 1.0f;
    *out = D3DXVECTOR3{x * s, y * s, z * s};
    return out;
}

// ---- Camera: vectors, inverse, planes and projection --------------------------------------

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = Cross(*a, *b); // out may be a or b
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return Dot(*a, *b);
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(Dot(*v, *v));
}

// Cofactors in double precision: the view matrices inverted every frame hold translations
// of several hundred units, and float cofactors would lose the small rotation terms.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    double a[16];
    // The row-by-row copy also allows out to be m itself.
    for (int i = 0; i < 16; ++i)
        a[i] = m->m[i / 4][i % 4];
    double inv[16];
    // Cofactors are stored already transposed, so that dividing by the determinant gives the
    // inverse directly. For a matrix scaling x by 2, inv[0] is 1 and inv[5] is 2; with determinant
    // 2 these become 0.5 and 1.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row times the first column of the transposed cofactors, which reuses terms already
    // computed.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant) *determinant = static_cast<float>(det);
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    for (int i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return out;
}

// d is divided by the length of the normal as well, so the plane itself does not move: (0, 0, 2,
// 6) becomes (0, 0, 1, 3), and evaluating it at a point then gives a true distance. A plane
// without a normal is copied unchanged.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
    const float len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (len > 0.0f)
        *out = D3DXPLANE{p->a / len, p->b / len, p->c / len, p->d / len};
    else
        *out = *p;
    return out;
}

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* p, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // Each matrix may be null and then counts as identity. The order world, view, projection
    // follows from the row vectors.
    if (world) m = *world;
    if (view) D3DXMatrixMultiply(&m, &m, view);
    if (projection) D3DXMatrixMultiply(&m, &m, projection);
    D3DXVECTOR3 c;
    D3DXVec3TransformCoord(&c, p, &m);
    const float w = static_cast<float>(viewport->Width), h = static_cast<float>(viewport->Height);
    *out = D3DXVECTOR3{static_cast<float>(viewport->X) + (1.0f + c.x) * 0.5f * w,
                       static_cast<float>(viewport->Y) + (1.0f - c.y) * 0.5f * h,
                       viewport->MinZ + c.z * (viewport->MaxZ - viewport->MinZ)};
    return out;
}
