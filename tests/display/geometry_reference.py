#!/usr/bin/env python3
"""Writes geometry_reference.inc: expected results of the geometry unit and the math pack.

Every value is worked out here with mpmath at 512 bits and rounded by hand to the 64-bit
mantissa of extended precision (E) or to single (S), step by step, so the tables do not
depend on the machine's long double or libm. Run it again after changing a case:
    python3 tests/display/geometry_reference.py > tests/display/geometry_reference.inc
"""
import struct

from mpmath import mp, mpf

mp.prec = 512


def rnd(x, bits, min_exp):
    """Round to nearest, ties to even, with `bits` of mantissa; min_exp is the exponent of the
    smallest subnormal step."""
    x = mpf(x)
    if x == 0:
        return mpf(0)
    _, e = mp.frexp(x)  # 2^(e-1) <= |x| < 2^e
    q = max(e - bits, min_exp)
    scaled = mp.ldexp(x, -q)
    n = int(mp.floor(scaled))
    frac = scaled - n
    if frac > 0.5 or (frac == 0.5 and n % 2 == 1):
        n += 1
    return mp.ldexp(mpf(n), q)


def E(x):
    return rnd(x, 64, -16445)


def S(x):
    r = rnd(x, 24, -149)
    assert abs(r) < mpf(2) ** 128, "single overflow"
    return r


def f(text):
    """A single from a decimal literal."""
    return S(mpf(text))


PI = E(mp.pi)


def sqrtE(x):
    return E(mp.sqrt(x))


# ---- tables -------------------------------------------------------------------------

sin1024, cos1024 = [], []
for i in range(1024):
    a = S(E(mpf(i) / 512 * PI))
    sin1024.append(S(E(mp.sin(a))))
    cos1024.append(S(E(mp.cos(a))))
sin4096, cos4096 = [], []
for i in range(4096):
    a = E(mpf(i) / 2048 * PI)
    sin4096.append(S(E(mp.sin(a))))
    cos4096.append(S(E(mp.cos(a))))


def bits(x):
    return struct.unpack("<I", struct.pack("<f", float(x)))[0]


def fnv(values):
    h = 0x811C9DC5
    for v in values:
        for byte in struct.pack("<I", bits(v)):
            h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


# ---- 2D -----------------------------------------------------------------------------


def vector_length(x, y):
    return S(sqrtE(E(E(x * x) + E(y * y))))


def distance(ax, ay, bx, by):
    dx, dy = E(ax - bx), E(ay - by)
    return S(sqrtE(E(E(dx * dx) + E(dy * dy))))


def normalize(x, y):
    length = vector_length(x, y)
    if length == 0:
        return (mpf(0), mpf(0))
    return (S(E(x / length)), S(E(y / length)))


def scale_to_length(x, y, want):
    length = vector_length(x, y)
    if length == 0:
        return (mpf(0), mpf(0))
    return (S(E(E(x * want) / length)), S(E(E(y * want) / length)))


THRESHOLD = E(mpf("1e-5"))


def set_vector_length(x, y, want):
    q = S(E(S(E(x * x)) + S(E(y * y))))
    if q < THRESHOLD:
        return (want, mpf(0))
    want2 = S(E(want * want))
    k = S(sqrtE(E(want2 / q)))
    return (S(E(x * k)), S(E(y * k)))


def rotate(x, y, angle, sin_table, cos_table):
    n = len(sin_table)
    c, s = cos_table[angle % n], sin_table[angle % n]
    return (S(E(E(x * c) - E(y * s))), S(E(E(x * s) + E(y * c))))


def vector_angle(x, y, cos_table):
    steps = len(cos_table)
    nx, ny = normalize(x, y)
    if ny > 0:
        quadrant = 1 if nx > 0 else 2
    elif ny < 0:
        quadrant = 4 if nx >= 0 else 3
    else:
        quadrant = 1 if nx >= 0 else 3
    fold = -nx if quadrant in (2, 3) else nx
    # first index of the falling quarter whose cosine is <= fold, else the last one
    a = steps // 4 - 1
    for i in range(steps // 4):
        if cos_table[i] <= fold:
            a = i
            break
    return {1: a, 2: steps // 2 - 1 - a, 3: steps // 2 + a, 4: steps - 1 - a}[quadrant]


# ---- 3D -----------------------------------------------------------------------------


def euler(ax, ay, az, x, y, z):
    sx, cx = S(E(mp.sin(ax))), S(E(mp.cos(ax)))
    sy, cy = S(E(mp.sin(ay))), S(E(mp.cos(ay)))
    sz, cz = S(E(mp.sin(az))), S(E(mp.cos(az)))
    zero, one = mpf(0), mpf(1)
    return [
        [S(E(E(cz * cy) + E(E(sz * sx) * sy))), S(E(sz * cx)), S(E(E(E(sz * sx) * cy) - E(cz * sy))), zero],
        [S(E(E(E(cz * sx) * sy) - E(sz * cy))), S(E(cz * cx)), S(E(E(sz * sy) + E(E(cz * sx) * cy))), zero],
        [S(E(cx * sy)), -sx, S(E(cx * cy)), zero],
        [x, y, z, one],
    ]


def dot4(row, m, j):
    total = E(row[0] * m[0][j])
    for k in range(1, 4):
        total = E(total + E(row[k] * m[k][j]))
    return S(total)


def vec4_times(v, m):
    return [dot4(v, m, j) for j in range(4)]


def multiply(a, b):
    return [[dot4(a[i], b, j) for j in range(4)] for i in range(4)]


def rotate_z(x, y, z, angle):
    c, s = cos4096[angle % 4096], sin4096[angle % 4096]
    return (S(E(E(x * c) + E(y * s))), S(E(E(-x * s) + E(y * c))), z)


def vector3_length(x, y, z):
    return S(sqrtE(E(E(S(E(x * x)) + S(E(y * y))) + S(E(z * z)))))


def set_vector3_length(x, y, z, want):
    length = vector3_length(x, y, z)
    if length == 0:
        return (mpf(0),) * 3
    return tuple(S(E(E(c * want) / length)) for c in (x, y, z))


def quad_vertices(x1, x2, y1, y2, rz, m):
    hx, hy = S(E(E(x1 - x2) / 2)), S(E(E(y1 - y2) / 2))
    ahx, ahy = abs(hx), abs(hy)
    normal = vec4_times([mpf(0), mpf(0), mpf(-2), mpf(0)], m)
    corners = [(hx, hy), (ahx, hy), (hx, -ahy), (ahx, -ahy)]
    tex = [(0, 0), (1, 0), (0, 1), (1, 1)]
    out = []
    for (cx, cy), (tu, tv) in zip(corners, tex):
        t = vec4_times([cx, cy, mpf(0), mpf(0)], m)
        out.append([S(E(E(t[0] + ahx) + x1)), S(E(E(t[1] - hy) + y1)), S(E(t[2] + rz)),
                    normal[0], normal[1], normal[2], mpf(tu), mpf(tv)])
    return out


def quad_tl_texture(x1, x2, y1, y2):
    du = S(E(mpf("0.5") / S(E(x2 - x1))))
    dv = S(E(mpf("0.5") / S(E(y2 - y1))))
    return (-du, S(E(1 - du)), -dv, S(E(1 - dv)))


# ---- output -------------------------------------------------------------------------


def lit(x):
    x = mpf(x)
    assert S(x) == x, "not a single"
    if x == 0:
        return "0.0f"
    h = float(x).hex()  # exact: every single is a double
    mant, exp = h.split("p")
    if "." in mant:
        mant = mant.rstrip("0").rstrip(".")
    return f"{mant}p{exp}f"


def row(*values):
    return "{" + ", ".join(v if isinstance(v, str) else lit(v) for v in values) + "}"


def emit(name, rows):
    print(f"const {name}[] = {{")
    for r in rows:
        print(f"    {r},")
    print("};\n")


print("// Generated by geometry_reference.py; do not edit by hand.\n")

print(f"constexpr std::uint32_t kHashSin1024 = 0x{fnv(sin1024):08X}u;")
print(f"constexpr std::uint32_t kHashCos1024 = 0x{fnv(cos1024):08X}u;")
print(f"constexpr std::uint32_t kHashSin4096 = 0x{fnv(sin4096):08X}u;")
print(f"constexpr std::uint32_t kHashCos4096 = 0x{fnv(cos4096):08X}u;\n")

pinned = [("Sin1024", sin1024, i) for i in (0, 1, 128, 256, 512, 768, 1023)]
pinned += [("Cos1024", cos1024, i) for i in (0, 1, 128, 256, 512, 768, 1023)]
pinned += [("Sin4096", sin4096, i) for i in (0, 1, 1024, 2048, 3072, 4095)]
pinned += [("Cos4096", cos4096, i) for i in (0, 1, 512, 1024, 2048, 3072, 4095)]
emit("TableEntry kTableEntries", [f'{{"{n}", {i}, {lit(t[i])}}}' for n, t, i in pinned])

points = [("3", "4"), ("1", "1"), ("0.1", "0.2"), ("-7.5", "0.3"), ("1e-23", "0"), ("0", "0"),
          ("1e20", "-3e19"), ("0.70710677", "-0.70710677"), ("-123.456", "-0.001"), ("2.5", "1e-8")]
points = [(f(a), f(b)) for a, b in points]
emit("LengthCase kVectorLength", [row(x, y, vector_length(x, y)) for x, y in points])
emit("NormalizeCase kNormalize", [row(x, y, *normalize(x, y)) for x, y in points])

pairs = [(("3", "4"), ("0", "0")), (("10.25", "-3.5"), ("9.75", "1.25")), (("0.1", "0.1"), ("0.3", "-0.2")),
         (("1e-20", "0"), ("-1e-20", "0")), (("-640", "480"), ("-640", "480")),
         # the differences are not singles
         (("180.3999786376953", "-72.4076919555664"), ("-0.00037170565337873995", "0.00017112372734118253"))]
pairs = [((f(a), f(b)), (f(c), f(d))) for (a, b), (c, d) in pairs]
emit("DistanceCase kDistance", [row(a[0], a[1], b[0], b[1], distance(a[0], a[1], b[0], b[1])) for a, b in pairs])
emit("SumCase kAddVectors", [row(a[0], a[1], b[0], b[1], S(E(a[0] + b[0])), S(E(a[1] + b[1]))) for a, b in pairs])


def find_threshold_vector():
    """A vector whose single squared length is the largest single below 1e-5, and one whose is the next."""
    below = S(mpf("1e-5"))
    assert below < THRESHOLD
    found = {}
    x = f("0.0031622776")
    step = mp.ldexp(1, -32)
    for k in range(-4000, 4000):
        cx = S(x + k * step)
        q = S(E(S(E(cx * cx))))
        if q == below and "below" not in found:
            found["below"] = cx
        if q > below and q < mpf("1.00001e-5") and "above" not in found:
            found["above"] = cx
    return found["below"], found["above"]


t_below, t_above = find_threshold_vector()
length_cases = [("0", "0", "3"), ("0.001", "0.002", "3"), ("3", "4", "10"), ("0.1", "0.7", "3"),
                ("-2", "5", "0.5"), ("1e-23", "0", "3"), ("300", "-400", "2.75"),
                # each changes if one single rounding is left out: the squares, their sum, length squared
                ("-42.756370544433594", "3.588200330734253", "7.377209663391113"),
                ("-6.63543176651001", "-43.01445770263672", "1.9051889181137085"),
                ("-44.20010757446289", "0.7435733079910278", "0.8461636304855347")]
length_cases = [(f(a), f(b), f(c)) for a, b, c in length_cases]
length_cases += [(t_below, mpf(0), f("3")), (t_above, mpf(0), f("3")), (mpf(0), t_below, f("3")),
                 (mpf(0), t_above, f("3")), (-t_above, mpf(0), f("3"))]
emit("ScaleCase kSetVectorLength", [row(x, y, n, *set_vector_length(x, y, n)) for x, y, n in length_cases])
emit("ScaleCase kScaleToLength", [row(x, y, n, *scale_to_length(x, y, n)) for x, y, n in length_cases])

rot_points = [(f("1"), f("0")), (f("0.3"), f("-0.7")), (f("-12.5"), f("4.25"))]
angles1024 = [0, 1, 256, 512, 768, 1023, 1024, -1, -256, 100, 32767, -32768]
angles4096 = [0, 1, 1024, 2048, 3072, 4095, 4096, -1, -1024, 777, 32767, -32768]
emit("RotateCase kRotate1024",
     [row(x, y, str(a), *rotate(x, y, a, sin1024, cos1024)) for x, y in rot_points for a in angles1024])
emit("RotateCase kRotate4096",
     [row(x, y, str(a), *rotate(x, y, a, sin4096, cos4096)) for x, y in rot_points for a in angles4096])

dirs = [("1", "0"), ("0", "1"), ("-1", "0"), ("0", "-1"), ("0", "0"), ("1", "1"), ("-1", "1"), ("-1", "-1"),
        ("1", "-1"), ("3", "4"), ("1e-23", "0"), ("-4", "-3"), ("0.2", "-5"), ("-0.001", "7"), ("1", "1e-7"),
        ("1", "-1e-7"), ("-1", "1e-7"), ("-1", "-1e-7"), ("1e-7", "1"), ("-1e-7", "-1"), ("5", "0.02")]
dirs = [(f(a), f(b)) for a, b in dirs]
emit("AngleCase kVectorAngle",
     [row(x, y, str(vector_angle(x, y, cos1024)), str(vector_angle(x, y, cos4096))) for x, y in dirs])


def matrix_lit(m):
    return "{" + ", ".join(lit(v) for r in m for v in r) + "}"


poses = [("0", "0", "0", "1", "2", "3"), ("0", "1.5707964", "0", "0", "0", "0"),
         ("1.5707964", "0", "0", "0", "0", "0"), ("0", "0", "1.5707964", "0", "0", "0"),
         ("0.3", "-1.2", "2.5", "-3.75", "5", "0.5"), ("3.1415927", "0.7853982", "-0.1", "0", "-2", "7"),
         ("10", "-20", "30", "1e-3", "0", "0")]
poses = [tuple(f(v) for v in p) for p in poses]
emit("EulerCase kEuler", [f"{{{row(*p)[1:-1]}, {matrix_lit(euler(*p))}}}" for p in poses])

offset = (f("-3.75"), f("5.125"))
emit("EulerCase kEulerOffset",
     [f"{{{row(*p)[1:-1]}, {matrix_lit(euler(p[0], p[1], p[2], S(E(p[3] + offset[0])), S(E(p[4] + offset[1])), p[5]))}}}"
      for p in poses])
print(f"constexpr TFloatPoint kTestWorldOffset = {row(*offset)};\n")

# A matrix whose products need the single rounding at the end, and two poses.
mA = [[f("1"), f("1e-8"), f("-1"), f("0.1")], [f("0.3"), f("-0.7"), f("2.5"), f("1e-8")],
      [f("-1e8"), f("1"), f("1e8"), f("0.5")], [f("3"), f("-4"), f("5"), f("1")]]
mB = euler(*poses[4])
mC = euler(*poses[5])
print(f"const D3DMATRIX kMatrixA = {matrix_lit(mA)};")
print(f"const D3DMATRIX kMatrixB = {matrix_lit(mB)};")
print(f"const D3DMATRIX kMatrixC = {matrix_lit(mC)};")
print(f"const D3DMATRIX kProductAB = {matrix_lit(multiply(mA, mB))};")
print(f"const D3DMATRIX kProductBA = {matrix_lit(multiply(mB, mA))};")
print(f"const D3DMATRIX kProductBC = {matrix_lit(multiply(mB, mC))};")
print(f"const D3DMATRIX kProductAA = {matrix_lit(multiply(mA, mA))};\n")

vecs = [("1", "1", "1", "0"), ("1", "0", "0", "1"), ("0.1", "-0.2", "0.3", "1"), ("1e8", "-5", "1e8", "2"),
        ("-2.5", "1e-8", "7", "-1")]
vecs = [[f(c) for c in v] for v in vecs]
emit("VectorCase kVec4TimesA", [f"{{{row(*v)}, {row(*vec4_times(v, mA))}}}" for v in vecs])
emit("VectorCase kVec3TimesA",
     [f"{{{row(*v[:3], mpf(0))}, {row(*vec4_times(v[:3] + [mpf(0)], mA))}}}" for v in vecs])
emit("VectorCase kVec4TimesB", [f"{{{row(*v)}, {row(*vec4_times(v, mB))}}}" for v in vecs])

v3 = [("1", "0", "5"), ("0.3", "-0.7", "2"), ("-12.5", "4.25", "0")]
v3 = [tuple(f(c) for c in v) for v in v3]
emit("RotateZCase kRotateZ", [row(*v, str(a), *rotate_z(*v, a)) for v in v3 for a in angles4096])

v3len = [("1", "2", "2", "6"), ("0.1", "0.2", "0.3", "1"), ("0", "0", "0", "5"), ("1e-23", "0", "0", "1"),
         ("1e-20", "1e-20", "1e-20", "2"), ("-3", "1e-4", "4", "-1.5"), ("1e15", "-1e15", "3e14", "0.25"),
         ("-45.341732025146484", "35.84684753417969", "-21.039072036743164", "1")]  # sum kept extended
v3len = [tuple(f(c) for c in v) for v in v3len]
emit("Vector3Case kVector3Length", [row(*v, vector3_length(*v[:3]), *set_vector3_length(*v)) for v in v3len])

rects = [("-1", "1", "0.5", "-0.5", "2"), ("0.3", "1.7", "-2.25", "-4.5", "-0.125"),
         ("2", "-1", "0.5", "-0.5", "0"), ("-1", "1", "-0.5", "0.5", "1"), ("1", "1", "3", "3", "0")]
rects = [tuple(f(c) for c in r) for r in rects]
quad_mats = [("identity", euler(*poses[0][:3], mpf(0), mpf(0), mpf(0))), ("kMatrixB", mB), ("kMatrixC", mC)]


def vertex_lit(v):
    return row(*v)


lines = []
for r in rects:
    for name, m in quad_mats:
        vs = quad_vertices(*r, m)
        lines.append(f"{{{row(*r)}, {matrix_lit(m)}, {{{', '.join(vertex_lit(v) for v in vs)}}}}}")
emit("QuadCase kQuadVertices", lines)

tl_rects = [("10", "20", "74", "52"), ("0.5", "0.25", "100.3", "33.3"), ("100", "50", "36", "-14"),
            ("-3.5", "7", "1e-3", "7.5")]
tl_rects = [tuple(f(c) for c in r) for r in tl_rects]  # left, top, right, bottom
emit("QuadTLCase kQuadTL", [row(*r, *quad_tl_texture(r[0], r[2], r[1], r[3])) for r in tl_rects])
