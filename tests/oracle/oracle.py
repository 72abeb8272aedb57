#!/usr/bin/python3
# A second, independent implementation of the succession model, written apart from the
# C++ program: every stored value and every arithmetic step in single precision (numpy
# float32), exp, log, pow, sqrt and cos from the C library, so that its five result files
# must equal the program's byte for byte for the same parameter file and seed.
#
# Usage: oracle.py FOLDER [SEED]   (FOLDER holds PARA.DAT and CORRECT.dat; the result files
# are written there)
import sys, os, ctypes, re
import numpy as np

F = np.float32
_m = ctypes.CDLL('libm.so.6')
for _n in ('expf', 'logf', 'sqrtf', 'cosf'):
    getattr(_m, _n).restype = ctypes.c_float
    getattr(_m, _n).argtypes = [ctypes.c_float]
_m.powf.restype = ctypes.c_float
_m.powf.argtypes = [ctypes.c_float, ctypes.c_float]
def expf(x): return F(_m.expf(float(x)))
def logf(x): return F(_m.logf(float(x)))
def sqrtf(x): return F(_m.sqrtf(float(x)))
def cosf(x): return F(_m.cosf(float(x)))
def powf(x, y): return F(_m.powf(float(x), float(y)))

def itrunc(x):
    x = float(x)
    return int(x)  # python int() truncates toward zero

# ---------------- records ----------------
def fint(v, w):
    s = str(int(v))
    return (s.rjust(w) if len(s) <= w else '*' * w).encode()

def ffix(v, w, d):
    x = float(v)
    if x != x:
        return b'*' * w  # NaN: unknown; mark
    if x in (float('inf'), float('-inf')):
        return b'*' * w
    s = format(x, '.%df' % d)
    neg = s.startswith('-')
    if neg:
        s = s[1:]
        if set(s.replace('.', '')) <= {'0'}:
            neg = False
    if d == 0:
        s = s + '.'
    if neg:
        s = '-' + s
    if len(s) > w:
        # drop the leading zero before the point
        if s.startswith('0.'):
            s = s[1:]
        elif s.startswith('-0.'):
            s = '-' + s[2:]
    if len(s) > w:
        return b'*' * w
    return s.rjust(w).encode()

def ftext(b, w):
    if len(b) >= w:
        return b[:w]
    return b.rjust(w)

def ff_ints(*vals):
    return b''.join(fint(v, 12) for v in vals)

class Out:
    def __init__(self, path):
        self.path = path
        self.lines = []
    def w(self, b):
        self.lines.append(b)
    def close(self):
        with open(self.path, 'wb') as f:
            for l in self.lines:
                f.write(l + b'\r\n')

def read_lines(path):
    with open(path, 'rb') as f:
        data = f.read()
    lines = data.split(b'\n')
    if lines and lines[-1] == b'':
        lines.pop()
    return [l[:-1] if l.endswith(b'\r') else l for l in lines]

def read_fixed_real(line, w, d):
    fld = line[:w].decode('latin-1')
    fld = fld.replace(' ', '')
    if fld == '':
        return F(0.0)
    m = re.fullmatch(r'([+-]?)(\d*)(\.?)(\d*)(([EeDd][+-]?\d+)|([+-]\d+))?', fld)
    if not m:
        raise ValueError('input conversion error')
    sign, a, pt, b, ex = m.group(1), m.group(2), m.group(3), m.group(4), m.group(5)
    if pt:
        mant = a + '.' + b
    else:
        digs = a + b
        mant = digs + 'e-%d' % d
    e = 0
    if ex:
        ex2 = ex.lstrip('EeDd')
        e = int(ex2)
    s = sign + mant
    val = float(s) * (10.0 ** e) if e else float(s)
    return F(val)

def read_fixed_int(line, w):
    fld = line[:w].decode('latin-1').replace(' ', '')
    if fld == '':
        return 0
    return int(fld)

class FreeReader:
    def __init__(self, lines):
        self.lines = lines
        self.pos = 0
    @staticmethod
    def items(line):
        # returns (list of values (str or None), slash_seen)
        out = []
        i = 0; n = len(line)
        expect_value = True  # at start: a comma gives a null
        last_was_comma = True
        while i < n:
            c = line[i]
            if c in ' \t':
                i += 1; continue
            if c == ',':
                if last_was_comma:
                    out.append(None)
                last_was_comma = True
                i += 1; continue
            if c == '/':
                return out, True
            if c in '\'"':
                q = c; i += 1; buf = ''
                while i < n:
                    if line[i] == q:
                        if i + 1 < n and line[i + 1] == q:
                            buf += q; i += 2; continue
                        i += 1; break
                    buf += line[i]; i += 1
                out.append(('Q', buf))
            else:
                j = i
                while j < n and line[j] not in ' \t,/':
                    j += 1
                tok = line[i:j]; i = j
                m = re.fullmatch(r'(\d+)\*(.*)', tok)
                if m:
                    r = int(m.group(1)); v = m.group(2)
                    out.extend([v if v != '' else None] * r)
                else:
                    out.append(tok)
            last_was_comma = False
        return out, False
    def read(self, n):
        vals = []
        while len(vals) < n:
            line = self.lines[self.pos].decode('latin-1')
            self.pos += 1
            it, slash = self.items(line)
            vals += it
            if slash:
                break
        vals = vals[:n]
        vals += [None] * (n - len(vals))
        return [v[1] if isinstance(v, tuple) else v for v in vals]

def to_int(t, prev=0):
    if t is None: return prev
    try:
        return int(t)
    except ValueError:
        return int(float(t.replace('D', 'E').replace('d', 'e')))
def to_real(t, prev=F(0.0)):
    if t is None: return prev
    return F(float(t.replace('D', 'E').replace('d', 'e')))

# ---------------- random ----------------
class RNG:
    def __init__(self):
        self.state = 1
        self.gset_flag = 0
        self.gset = F(0)
    def seed(self, s):
        self.state = s
    def uniform(self):
        s = self.state
        if s == 0:
            s = -1
        hi = int(s / 44488) if s >= 0 else -int(-s / 44488)
        hi = abs(s) // 44488 * (1 if s >= 0 else -1)
        lo = s - hi * 44488
        t = 48271 * lo - 3399 * hi
        if t <= 0:
            t += 2147483647
        self.state = t
        return F(t * (2.0 ** -31))
    def gauss(self):
        if self.gset_flag:
            v = self.gset
            self.gset_flag = 0
        else:
            while True:
                u1 = self.uniform()
                u2 = self.uniform()
                v1 = F(2.0) * u1 - F(1.0)
                v2 = F(2.0) * u2 - F(1.0)
                s = v1 * v1 + v2 * v2
                if F(0) < s < F(1):
                    break
            f = sqrtf(F(-2.0) * logf(s) / s)
            self.gset = v1 * f
            v = v2 * f
            self.gset_flag = 1
        if v < F(-2.0): v = F(-2.0)
        if v > F(2.0): v = F(2.0)
        return F(0.5) * v

# ---------------- allometry / responses ----------------
ALFC1 = [F(x) for x in (1.0, 1.04, 1.11, 1.24, 1.49)]
ALFC2 = [F(x) for x in (4.62, 3.44, 2.52, 1.78, 1.23)]
ALFC3 = [F(x) for x in (0.01, 0.04, 0.07, 0.09, 0.11)]
ALMIN = [F(x) for x in (0.01, 0.04, 0.07, 0.09, 0.11)]
FERTC0 = [F(x) for x in (-0.6274, -0.2352, 0.2133)]
FERTC1 = [F(x) for x in (3.6, 2.771, 1.789)]
FERTC2 = [F(x) for x in (-1.994, -1.55, -1.014)]

def HEIGHT(D, B2, B3):
    return (F(130.0) + B2 * D - B3 * D * D) / F(100.0)
def ALEAF(D, ALC, ALE):
    Dc = D if D <= F(80.0) else F(80.0)
    return ALC * powf(Dc, ALE)
def WOOD(D, WC, WE):
    return WC * powf(D, WE)
def OPTINC(D, G, B2, B3):
    DM = F(0.5) * B2 / B3
    S = (F(0.25) * (B2 * B2) / B3 + F(130.0)) * DM
    Q = F(1.0) - (F(130.0) * D + B2 * D * D - B3 * D * D * D) / S
    r = G * D * Q / (F(260.0) + F(3.0) * B2 * D - F(4.0) * B3 * D * D)
    return r if r > F(0) else F(0.0)
def ALF(c, light):
    v = ALFC1[c - 1] * (F(1.0) - expf(-ALFC2[c - 1] * (light - ALFC3[c - 1])))
    if v < F(0): v = F(0.0)
    if v > F(1): v = F(1.0)
    return v
def DRTF(DRTOL, DI):
    if DRTOL == F(0):
        return F(0.0)
    m = DRTOL if DRTOL < DI else DI
    return sqrtf((DRTOL - m) / DRTOL)
def FERTF(c, NR):
    v = FERTC1[c - 1] * NR + FERTC0[c - 1] + FERTC2[c - 1] * NR * NR
    if v < F(0): v = F(0.0)
    if v > F(1): v = F(1.0)
    return v
def DEGDF(DDMIN, DDMAX, DD):
    v = F(4.0) * (DD - DDMIN) * (DDMAX - DD) / ((DDMAX - DDMIN) * (DDMAX - DDMIN))
    if v < F(0): v = F(0.0)
    return v
def SDF(D, SD):
    v = (SD - D) / F(30.0)
    if v < F(0): v = F(0.0)
    if v > F(1): v = F(1.0)
    return v

MDAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
MIDDAY = [15, 46, 74, 105, 135, 166, 196, 227, 258, 288, 319, 349]

def TLINE(M1, M2, Y1, Y2, Z):
    A = (Y2 - Y1) / F(MIDDAY[M2 - 1] - MIDDAY[M1 - 1])
    B = Y1 - A * F(MIDDAY[M1 - 1])
    return (Z - B) / A

def CMNPP(T, P, PET):
    F1 = F(30.0) / (F(1.0) + expf(F(1.315) - F(0.119) * T))
    F2 = F(30.0) * (F(1.0) - expf(F(-0.664) * P / F(100.0)))
    F3 = F(30.0) * (F(1.0) - expf(F(-0.009695) * (PET - F(2.0))))
    m = F1 if F1 < F2 else F2
    return m if m < F3 else F3


class Model:
    def __init__(self, folder, seed):
        self.dir = folder
        self.rng = RNG()
        self.rng.seed(seed)

    def p(self, name):
        return os.path.join(self.dir, name)

    # ---------- input ----------
    def inpsub(self):
        L = read_lines(self.p('PARA.DAT'))
        self.PROC = Out(self.p('PROCESS.dat'))
        self.FEAT = Out(self.p('FEATURE.dat'))
        self.STR = Out(self.p('STRUCT.dat'))
        self.SOILF = Out(self.p('SOIL.dat'))
        self.GRADE = Out(self.p('GradeSites.csv'))
        self.TITLE = [ftext(L[i][:72].ljust(72), 72) for i in range(4)]
        self.INITFLAG = read_fixed_int(L[4], 4)
        self.NPLOT = read_fixed_int(L[5], 4)
        self.NSPEC = read_fixed_int(L[6], 4)
        self.NYEARS = read_fixed_int(L[7], 4)
        self.NOUT = read_fixed_int(L[8], 4)
        read_fixed_int(L[9], 4)
        self.AREA = read_fixed_real(L[10], 7, 2)
        self.MAXTREE = itrunc(self.AREA * F(0.5))
        self.LAT = read_fixed_real(L[11], 7, 2)
        read_fixed_real(L[12], 7, 2)
        fr = FreeReader(L)
        fr.pos = 13
        t = fr.read(3)
        self.ELEV0, self.ELEVEND, self.ELEVSTEP = [to_real(x) for x in t]
        self.ELEVFIRST = self.ELEV0
        self.NELEV = itrunc((self.ELEVEND - self.ELEV0) / self.ELEVSTEP) if self.ELEVSTEP > F(0) else 0
        self.SLOPE = read_fixed_real(L[14], 7, 2)
        self.CSLOPE = cosf(self.SLOPE * F(3.1415925) / F(180.0))
        self.SITEF = read_fixed_real(L[15], 7, 2)
        self.FCPCT = read_fixed_real(L[16], 7, 2)
        self.SOIL0 = read_fixed_real(L[17], 7, 2)
        self.FCMULT = read_fixed_real(L[18], 7, 2)
        self.PFIRE = read_fixed_real(L[19], 7, 2)
        self.PWIND = read_fixed_real(L[20], 7, 2)
        self.ELEVREF = read_fixed_real(L[21], 7, 2)
        self.PFIRE = self.PFIRE / F(1000.0)
        self.PWIND = self.PWIND / F(1000.0)
        self.FCPCT = self.FCPCT * self.FCMULT
        fr.pos = 22
        t = fr.read(4)
        self.ICCSTART = to_int(t[0]); self.ICCDUR = to_int(t[1])
        self.DTMAX = to_real(t[2]); self.DPMAX = to_real(t[3])
        def mrow(line):
            return [read_fixed_real(line[6 * i:6 * i + 6], 6, 2) for i in range(12)]
        self.T0 = mrow(L[23]); self.TSD = mrow(L[24]); self.P0 = mrow(L[25])
        self.PSD = mrow(L[26]); self.TLAPSE = mrow(L[27]); self.PGRAD = mrow(L[28])
        s = F(0.0)
        for m in range(12):
            if self.T0[m] > F(5.0):
                s = s + (self.T0[m] - F(5.0)) * F(30.5)
        self.SITEDD = s
        self.LATROW = itrunc(self.LAT + F(0.5)) - 30
        if self.LATROW <= 0:
            self.LATROW = 1
        fr.pos = 31
        sp = []
        for k in range(self.NSPEC):
            t = fr.read(18)
            d = {}
            d['SPNAME'] = (t[0] if t[0] is not None else '').encode('latin-1')[:10].ljust(10)
            (d['AGEMAX'], d['DBHMAX'], d['HMAX'], d['G'], d['DDMIN'], d['DDMAX']) = [to_real(x) for x in t[1:7]]
            d['LCLASS'], d['DRCLASS'], d['NCLASS'] = [to_int(x) for x in t[7:10]]
            d['SEEDIN'], d['SEEDLOC'], d['SPROUTR'] = [to_real(x) for x in t[10:13]]
            d['LWT'] = to_int(t[13])
            d['WC'], d['WE'], d['ALC'], d['ALE'] = [to_real(x) for x in t[14:18]]
            d['SEEDLOC'] = powf(F(10.0), d['SEEDLOC'])
            d['SEEDIN'] = powf(F(10.0), d['SEEDIN'])
            d['SPROUTR'] = powf(F(10.0), d['SPROUTR'])
            d['DRTOL'] = F(15 - d['DRCLASS']) / F(15.0)
            d['B2'] = (d['HMAX'] - F(130.0)) / d['DBHMAX'] * F(2.0)
            d['B3'] = (d['HMAX'] - F(130.0)) / (d['DBHMAX'] * d['DBHMAX'])
            d['FDRT'] = F(1.0); d['FDEG'] = F(1.0)
            sp.append(d)
        self.SP = sp
        ns = self.NSPEC
        # headers
        self.GRADE.w(fint(ns, 12) + b',' + fint(self.NELEV + 1, 12))
        lab = bytes([0x20, 0xD1, 0xF9, 0xB5, 0xD8, 0xB8, 0xDF, 0xB3, 0xCC])
        self.GRADE.w(ftext(lab, 10) + b',' + b''.join(d['SPNAME'] + b',' for d in sp))
        NY, NO = self.NYEARS, self.NOUT
        if NO >= 2:
            nrec = (NY - 1) // NO + 1 if NY >= 1 else 0
            kmax = (NY - 1) // NO
            nstep = (NY // NO) // 10
            if nstep == 0: nstep = 1
            nstruct = kmax // nstep + 1 if NY >= 1 else 0
        else:
            nrec = 0; nstruct = 0
        self.PROC.w(ff_ints(ns, self.NPLOT, nrec))
        self.FEAT.w(self.TITLE[0][:20] + b' ' + ffix(self.LAT, 6, 1))
        self.FEAT.w(self.TITLE[1][:20] + b' ' + ffix(self.ELEVFIRST, 6, 1))
        self.FEAT.w(self.TITLE[2][:20] + b' ' + ffix(self.SITEDD, 6, 1))
        self.FEAT.w(ff_ints(ns, self.NPLOT, NY))
        self.STR.w(ff_ints(ns, NY, nstruct))
        self.SOILF.w(ff_ints(ns, self.NPLOT, nrec))
        base = 32 + ns
        for k in range(ns):
            self.FEAT.w(L[base + k][:40].ljust(40))
        # CORRECT.dat
        CL = read_lines(self.p('CORRECT.dat'))
        cr = FreeReader(CL)
        self.CORR = []
        for r in range(28):
            self.CORR.append([to_real(x) for x in cr.read(12)])

    # ---------- state ----------
    def alloc(self):
        self.NTREE = [0] * 50
        self.ISPEC = [[0] * 600 for _ in range(50)]
        self.DBH = [[F(0)] * 600 for _ in range(50)]
        self.ICB = [[1] * 600 for _ in range(50)]
        self.GF = [[F(0)] * 600 for _ in range(50)]
        self.NDEAD = [0] * 50
        self.DEADSP = [[0] * 600 for _ in range(50)]
        self.DEADD = [[F(0)] * 600 for _ in range(50)]
        z = lambda: [F(0)] * 50
        self.SOILD = z(); self.SOILOM = z(); self.SOILN = z(); self.NPOOL = z()
        self.LEAFLIT = z(); self.BRANCHLIT = z(); self.WOODLIT = z(); self.ROOTLIT = z()
        self.HUMUS = z(); self.LITTERC = z(); self.BINC = z(); self.DBINC = z()
        self.AL = [[F(0)] * 50 for _ in range(50)]
        self.AL2 = [[F(0)] * 50 for _ in range(50)]
        self.FN = [[F(0)] * 3 for _ in range(50)]
        self.DISTURB = [0] * 50
        self.SEEDTR = [[F(0)] * 50 for _ in range(50)]
        self.SPROUT = [[F(0)] * 50 for _ in range(50)]
        self.SW = F(0); self.DDSUM = F(0)
        self.DCL = [[F(0)] * 7 for _ in range(50)]
        self.IYEAR = 0

    def initial(self):
        for j in range(50):
            self.DISTURB[j] = 0; self.NTREE[j] = 0; self.BINC[j] = F(0.0)
            self.FN[j] = [F(1.0)] * 3
            self.SOILD[j] = self.SOIL0
            self.SOILOM[j] = self.SOILD[j] * F(0.02)
            self.SOILN[j] = self.SOILD[j] * F(0.002)
            self.NPOOL[j] = self.SOILD[j] * F(0.003)
            self.LEAFLIT[j] = self.BRANCHLIT[j] = self.WOODLIT[j] = self.ROOTLIT[j] = F(0.0)
            self.AL[j] = [F(1.0)] * 50
            self.AL2[j] = [F(1.0)] * 50
            for k in range(self.NSPEC):
                self.SEEDTR[j][k] = F(0.0); self.SPROUT[j][k] = F(0.0)
            self.DBH[j] = [F(0.0)] * 600
            self.ICB[j] = [1] * 600
            self.ISPEC[j] = [0] * 600

    # ---------- canopy ----------
    def laisub(self):
        SP = self.SP
        for j in range(self.NPLOT):
            self.DBINC[j] = self.BINC[j]
            if self.NTREE[j] == 0:
                continue
            self.BINC[j] = F(0.0)
            LA = [F(0.0)] * 51
            LW = [F(0.0)] * 51
            AL = self.AL[j]
            for i in range(self.NTREE[j]):
                d = SP[self.ISPEC[j][i] - 1]
                D = abs(self.DBH[j][i])
                D1 = OPTINC(D, d['G'], d['B2'], d['B3']) + D
                self.BINC[j] = self.BINC[j] + (WOOD(D1, d['WC'], d['WE']) - WOOD(D, d['WC'], d['WE']))
                IH = itrunc(HEIGHT(D, d['B2'], d['B3']))
                if IH > 50: IH = 50
                if IH < 1: IH = 1
                s = ALEAF(D, d['ALC'], d['ALE']) / F(IH)
                lwt = F(d['LWT'])
                icb = self.ICB[j][i]
                if self.IYEAR < 2:
                    for Lz in range(IH, 0, -1):
                        if Lz >= icb:
                            LW[Lz] = lwt * s / F(10.0) + LW[Lz]
                            LA[Lz] = s + LA[Lz]
                else:
                    amin = ALMIN[d['LCLASS'] - 1]
                    Lz = IH
                    while Lz >= 1:
                        if Lz < icb or AL[Lz - 1] < amin:
                            break
                        LW[Lz] = lwt * s / F(10.0) + LW[Lz]
                        LA[Lz] = s + LA[Lz]
                        Lz -= 1
                    self.ICB[j][i] = max(Lz + 1, icb)
            CLA = [F(0.0)] * 51
            CLW = [F(0.0)] * 51
            CLA[50] = LA[50]; CLW[50] = LW[50]
            AL[49] = F(1.0); self.AL2[j][49] = F(1.0)
            for Lz in range(49, 0, -1):
                CLA[Lz] = LA[Lz] + CLA[Lz + 1]
                CLW[Lz] = LW[Lz] + CLW[Lz + 1]
                AL[Lz - 1] = expf(-(F(0.4) * CLA[Lz + 1] / self.AREA))
                self.AL2[j][Lz - 1] = expf(-(F(0.4) * CLW[Lz + 1] / self.AREA))
        for j in range(self.NPLOT):
            self.DBINC[j] = self.BINC[j] - self.DBINC[j]

    # ---------- weather ----------
    def climsub(self):
        g = self.rng.gauss
        s = F(0.0)
        for j in range(self.NPLOT):
            s = s + self.SOILD[j]
        SOILDAVG = s / F(self.NPLOT)
        FC = SOILDAVG * self.FCPCT / F(100.0)
        WP = SOILDAVG * F(15.0) / F(100.0)
        if self.IYEAR == 1:
            self.SW = (FC + WP) * F(0.5)
        DDSUM = F(0); TANN = F(0); PANN = F(0); PETANN = F(0); HEATI = F(0)
        DRYSUM = F(0); DDSTART = F(0); DDEND = F(0)
        GSSTART = F(1.0); GSEND = F(365.0)
        TM = [F(0)] * 12; PM = [F(0)] * 12
        for m in range(12):
            TM[m] = self.TMEAN[m] + g() * self.TSD[m]
            TANN = TANN + TM[m]
            if TM[m] > F(5.0):
                DDSUM = DDSUM + (TM[m] - F(5.0)) * F(MDAYS[m])
            if TM[m] <= F(0.0):
                TM[m] = F(0.0)
            HEATI = HEATI + powf(F(0.2) * TM[m], F(1.514))
            PM[m] = self.PMEAN[m] + g() * self.PSD[m]
            if PM[m] < F(0): PM[m] = F(0.0)
            PANN = PANN + PM[m]
            if TM[m] == F(0.0):
                PM[m] = F(0.0)
        TANN = TANN / F(12.0)
        spring = False
        for m in range(2, 13):
            a = TM[m - 2]; b = TM[m - 1]
            tavg = (a + b) * F(0.5)
            if (not spring) and a < F(5.0) and F(5.0) <= b:
                spring = True
                GSSTART = TLINE(m - 1, m, a, b, F(5.0))
                if tavg > F(5.0):
                    DDSTART = (tavg - F(5.0)) * (F(15.0) - (F(5.0) - a) / (b - a) * F(30.0)) * F(0.5)
                else:
                    DDSTART = F(0.0)
            if a >= F(5.0) and F(5.0) > b:
                GSEND = TLINE(m - 1, m, a, b, F(5.0))
                if tavg > F(5.0):
                    DDEND = (tavg - F(5.0)) * (F(15.0) - (F(5.0) - b) / (a - b) * F(30.0)) * F(0.5)
                else:
                    DDEND = F(0.0)
        GSLEN = GSEND - GSSTART + F(1.0)
        THEXP = ((F(0.675) * HEATI * HEATI * HEATI - F(77.1) * HEATI * HEATI) + F(17920.0) * HEATI + F(492390.0)) * F(1e-6)
        d1 = 15
        SW = self.SW
        corr = self.CORR[self.LATROW - 1]
        for m in range(12):
            S0 = SW
            if TM[m] == F(0.0):
                PETM = F(0.0)
            else:
                PETM = F(1.6) * powf(F(10.0) * TM[m] / HEATI, THEXP) * corr[m]
            PETANN = PETANN + PETM
            SW = SW + self.CSLOPE * PM[m] - PETM
            if SW > FC: SW = FC
            d0 = d1; d1 = d1 + MDAYS[m]
            fd0 = F(d0); fd1 = F(d1); md = F(MDAYS[m])
            if fd1 <= GSSTART or fd0 >= GSEND:
                DRY = F(0.0)
            elif S0 > WP and SW > WP:
                DRY = F(0.0)
            elif S0 <= WP and SW <= WP:
                DRY = md
                if fd0 < GSSTART < fd1:
                    DRY = fd1 - GSSTART
                if fd0 < GSEND < fd1:
                    DRY = GSEND - fd0
            elif S0 > WP and WP >= SW:
                DRY = (WP - SW) * md / (S0 - SW)
                if fd0 < GSSTART < fd1:
                    x = fd1 - GSSTART
                    DRY = x if x < DRY else DRY
                if fd0 < GSEND < fd1:
                    DRY = DRY - (fd1 - GSEND)
                if DRY < F(0): DRY = F(0.0)
            else:
                DRY = (WP - S0) * md / (SW - S0)
                if fd0 < GSSTART < fd1:
                    DRY = DRY - (GSSTART - fd0)
                if DRY < F(0): DRY = F(0.0)
                if fd0 < GSEND < fd1:
                    x = GSEND - fd0
                    DRY = x if x < DRY else DRY
            DRYSUM = DRYSUM + DRY
            if SW < WP: SW = WP
            if SW > FC: SW = FC
        self.SW = SW
        DRYI = DRYSUM / GSLEN if GSLEN != F(0) else F(0.0)
        DDTOT = DDSTART + DDSUM + DDEND
        self.DDSUM = DDSUM
        for d in self.SP:
            d['FDRT'] = DRTF(d['DRTOL'], DRYI)
            d['FDEG'] = DEGDF(d['DDMIN'], d['DDMAX'], DDTOT)
        NPP = CMNPP(TANN, PANN, PETANN)
        self.dbg_climate = (TANN, PANN, PETANN, NPP, DRYI, DDTOT)
        for j in range(self.NPLOT):
            if self.SOILN[j] == F(0) and NPP == F(0):
                NR = F(0.0)
            else:
                NR = self.SOILN[j] / (F(0.01) * NPP)
            if NR > F(1.0): NR = F(1.0)
            for n in range(3):
                self.FN[j][n] = FERTF(n + 1, NR)

    # ---------- soil ----------
    def soilsub(self):
        SP = self.SP
        A = self.AREA
        def SLEAF(D, ALC, ALE): return ALEAF(D, ALC, ALE) * F(2.0) * F(0.001)
        def SBRANCH(D):
            h = D / F(2.0)
            return F(3.14) * (h * h) * F(0.92) * F(0.0025)
        def EIND(k): return F(1.0) if k == 8 else (F(0.25) if k == 10 else F(0.5))
        def RBK(n, SW, DD):
            R = (SW / F(60.0)) * (DD / F(4000.0)) / F(n)
            if R < F(0.1): R = F(0.1)
            if R > F(0.8): R = F(0.8)
            return R
        R = [RBK(n, self.SW, self.DDSUM) for n in (1, 2, 3, 4)]
        for j in range(self.NPLOT):
            sd = self.SOILD[j] + F(0.01)
            if sd >= F(10.0): sd = sd + F(0.08)
            elif sd >= F(5.0): sd = sd + F(0.05)
            else: sd = sd + F(0.02)
            self.SOILD[j] = sd
            if sd >= F(10.0): self.HUMUS[j] = self.HUMUS[j] + F(0.03)
            elif sd >= F(5.0): self.HUMUS[j] = self.HUMUS[j] + F(0.02)
            else: self.HUMUS[j] = self.HUMUS[j] + F(0.01)
            IL = IB = IW = IR = F(0.0)
            for i in range(self.NTREE[j]):
                k = self.ISPEC[j][i]; d = SP[k - 1]; D = self.DBH[j][i]
                IL = IL + SLEAF(D, d['ALC'], d['ALE']) * EIND(k)
                sb = SBRANCH(D)
                IB = IB + sb
                IR = IR + F(0.2) * sb
            for n in range(self.NDEAD[j]):
                k = self.DEADSP[j][n]; d = SP[k - 1]; D = self.DEADD[j][n]
                WB = WOOD(D, d['WC'], d['WE'])
                IL = IL + SLEAF(D, d['ALC'], d['ALE'])
                IB = IB + F(0.19) * WB
                IW = IW + F(0.64) * WB
                IR = IR + F(0.14) * WB
            DH = R[0] * self.HUMUS[j]; DL = R[0] * self.LEAFLIT[j]
            DB = R[1] * self.BRANCHLIT[j]; DW = R[2] * self.WOODLIT[j]; DR = R[3] * self.ROOTLIT[j]
            self.HUMUS[j] = self.HUMUS[j] - DH
            self.LEAFLIT[j] = self.LEAFLIT[j] - DL + IL
            self.BRANCHLIT[j] = self.BRANCHLIT[j] - DB + IB
            self.WOODLIT[j] = self.WOODLIT[j] - DW + IW
            self.ROOTLIT[j] = self.ROOTLIT[j] - DR + IR
            NMIN = F(0.5) * (F(0.014) * DL + F(0.01) * DH + F(0.01) * DB + F(0.003) * DW + F(0.003) * DR)
            if self.DBINC[j] < F(0): self.DBINC[j] = F(0.0)
            NUP = self.DBINC[j] * F(10.0) / A / F(self.NPLOT) * F(0.01)
            self.NPOOL[j] = F(0.95) * self.NPOOL[j] + NMIN * F(10.0) / A - NUP
            self.SOILN[j] = self.NPOOL[j] + F(0.005)
            self.SOILD[j] = self.SOILD[j] + F(0.03) * (DH + DL + DB + DW + DR) / A
            TOT = self.LEAFLIT[j] + self.BRANCHLIT[j] + self.WOODLIT[j] + self.ROOTLIT[j]
            self.SOILOM[j] = F(0.1) * TOT / A + self.HUMUS[j]
            self.LITTERC[j] = F(0.5) * F(0.1) * TOT

    # ---------- growth ----------
    def growsub(self):
        SP = self.SP
        for j in range(self.NPLOT):
            for k in range(self.NSPEC):
                self.SEEDTR[j][k] = F(0.0)
            for i in range(self.NTREE[j]):
                k = self.ISPEC[j][i]; d = SP[k - 1]
                D = abs(self.DBH[j][i])
                IH = itrunc(HEIGHT(D, d['B2'], d['B3']))
                if IH <= 0: IH = 1
                if IH > 50: IH = 50
                icb = self.ICB[j][i]
                if icb > IH:
                    FL = F(0.0)
                else:
                    light = self.AL2[j][IH - 1] if d['LWT'] == 10 else self.AL[j][IH - 1]
                    FL = F(IH - icb + 1) * ALF(d['LCLASS'], light) / F(IH)
                gf = sqrtf(d['FDRT'] * self.FN[j][d['NCLASS'] - 1] * d['FDEG'])
                gf = SDF(D, self.SOILD[j]) * (FL * gf)
                FSITE = abs(self.SITEF - F(0.5) + F(d['LCLASS'] - 3) / F(5.0)) * F(0.5) + F(0.9)
                gf = FSITE * gf
                self.GF[j][i] = gf
                self.DBH[j][i] = D + OPTINC(D, d['G'], d['B2'], d['B3']) * gf
                if abs(self.DBH[j][i] / d['DBHMAX']) >= F(0.05):
                    self.SEEDTR[j][k - 1] = F(1.0)

    # ---------- mortality ----------
    def killsub(self):
        SP = self.SP; u = self.rng.uniform
        for j in range(self.NPLOT):
            for k in range(self.NSPEC):
                self.SPROUT[j][k] = F(0.0)
            self.NDEAD[j] = 0
            if self.NTREE[j] == 0:
                continue
            for i in range(self.NTREE[j]):
                k = self.ISPEC[j][i]; d = SP[k - 1]
                D = self.DBH[j][i]
                RD = D / d['DBHMAX']
                THR = d['DBHMAX'] / d['AGEMAX'] * F(0.1)
                AINC = OPTINC(D, d['G'], d['B2'], d['B3']) * self.GF[j][i]
                dead = False
                def kill(mark):
                    self.NDEAD[j] += 1
                    n = self.NDEAD[j] - 1
                    self.DEADSP[j][n] = k; self.DEADD[j][n] = D
                    if RD >= F(0.05):
                        self.SPROUT[j][k - 1] = F(1.0)
                    self.DBH[j][i] = F(mark)
                if AINC < THR or self.GF[j][i] < F(0.1):
                    if u() < F(0.9):
                        if not dead:
                            kill(-2.0); dead = True
                if RD <= F(0.1):
                    if D * F(0.5) * u() < F(0.369):
                        if not dead:
                            kill(-2.0); dead = True
                if u() < F(4.605) / d['AGEMAX']:
                    if not dead:
                        kill(-1.0); dead = True
            if self.NDEAD[j] == 0:
                continue
            n = 0
            for i in range(self.NTREE[j]):
                if self.DBH[j][i] > F(0):
                    self.DBH[j][n] = self.DBH[j][i]; self.ISPEC[j][n] = self.ISPEC[j][i]
                    self.ICB[j][n] = self.ICB[j][i]
                    n += 1
            self.NTREE[j] = n
            for i in range(n, self.MAXTREE):
                self.DBH[j][i] = F(0.0); self.ISPEC[j][i] = 0; self.ICB[j][i] = 1
            if u() < self.PFIRE and self.DISTURB[j] == 0:
                self.DISTURB[j] = 3; self.NTREE[j] = 0
                self.DBH[j] = [F(0.0)] * 600; self.ICB[j] = [1] * 600; self.ISPEC[j] = [0] * 600
                continue
            if u() < self.PWIND and self.DISTURB[j] == 0:
                self.DISTURB[j] = -3; self.NTREE[j] = 0
                self.DBH[j] = [F(0.0)] * 600; self.ICB[j] = [1] * 600; self.ISPEC[j] = [0] * 600

    # ---------- establishment ----------
    def newsub(self):
        SP = self.SP; ns = self.NSPEC
        for j in range(self.NPLOT):
            if self.NTREE[j] >= self.MAXTREE:
                continue
            SUMW = F(0.0); MAXP = F(0.0)
            EWT = [F(0)] * ns; NSAP = [0] * ns
            for k in range(ns):
                d = SP[k]
                light = self.AL2[j][2] if d['LWT'] == 10 else self.AL[j][2]
                fn = self.FN[j][d['NCLASS'] - 1]
                mn = d['FDRT'] if d['FDRT'] < fn else fn
                EPOT = mn * ALF(d['LCLASS'], light) * d['FDEG']
                if EPOT < F(0.001): EPOT = F(0.0)
                if EPOT > MAXP: MAXP = EPOT
                if self.DISTURB[j] > 0:
                    EWT[k] = (d['SEEDIN'] * self.SEEDTR[j][k] + d['SPROUTR'] * self.SPROUT[j][k]) * EPOT
                elif self.DISTURB[j] == 0:
                    EWT[k] = (d['SEEDLOC'] * self.SEEDTR[j][k] + d['SEEDIN'] + d['SPROUTR'] * self.SPROUT[j][k]) * EPOT
                else:
                    EWT[k] = d['SEEDIN'] * EPOT
                SUMW = SUMW + EWT[k]
            if SUMW <= F(0.001):
                continue
            a = itrunc(self.AREA / F(6.0) * MAXP)
            b = itrunc(F(self.MAXTREE - self.NTREE[j]) * MAXP)
            NNEW = min(a, b)
            if NNEW != 0:
                CUM = [F(0)] * ns
                CUM[0] = EWT[0] / SUMW
                for k in range(1, ns):
                    CUM[k] = EWT[k] / SUMW + CUM[k - 1]
                for _ in range(NNEW):
                    uu = self.rng.uniform()
                    for k in range(ns):
                        if uu < CUM[k]:
                            NSAP[k] += 1
                            break
                nt = self.NTREE[j]
                for k in range(ns):
                    for _ in range(NSAP[k]):
                        dbh = F(2.0) + self.rng.gauss()
                        if dbh < F(1.0): dbh = F(1.0)
                        self.DBH[j][nt] = dbh; self.ISPEC[j][nt] = k + 1; self.ICB[j][nt] = 1
                        nt += 1
                self.NTREE[j] = nt
            if self.DISTURB[j] < 0: self.DISTURB[j] += 1
            if self.DISTURB[j] > 0: self.DISTURB[j] -= 1

    # ---------- output ----------
    def outsub1(self):
        NY, NO = self.NYEARS, self.NOUT
        NSTEP = (NY // NO) // 10
        if NSTEP == 0: NSTEP = 1
        IOUT = self.IYEAR // NO
        HA = self.AREA / F(10000.0)
        sums = [F(0)] * 4
        for j in range(self.NPLOT):
            sums[0] = sums[0] + self.SOILD[j]; sums[1] = sums[1] + self.SOILOM[j]
            sums[2] = sums[2] + self.NPOOL[j]; sums[3] = sums[3] + self.LITTERC[j]
        R = F(1.0) / F(self.NPLOT)
        means = [s * R for s in sums]
        self.SOILF.w(b' ' + fint(self.IYEAR, 6) + b'  ' + b''.join(ffix(x, 10, 3) for x in means))
        self.PROC.w(fint(self.IYEAR, 12))
        struct = (IOUT % NSTEP == 0)
        if struct:
            self.STR.w(fint(self.IYEAR, 12))
        ns1 = self.NSPEC + 1
        DENS = [F(0)] * ns1; MDBH = [F(0)] * ns1; BAH = [F(0)] * ns1; BIO = [F(0)] * ns1; LAI = [F(0)] * ns1
        for r in range(ns1):
            self.DCL[r] = [F(0)] * 7
        XN = F(self.NPLOT)
        for j in range(self.NPLOT):
            cnt = [F(0)] * ns1; ds = [F(0)] * ns1; bs = [F(0)] * ns1; ws = [F(0)] * ns1; ls = [F(0)] * ns1
            CNT = [[F(0)] * 7 for _ in range(ns1)]
            for i in range(self.NTREE[j]):
                IS = self.ISPEC[j][i]; D = abs(self.DBH[j][i])
                if D < F(5.0):
                    continue
                d = self.SP[IS - 1]
                r = IS - 1; t = ns1 - 1
                cnt[r] = cnt[r] + F(1.0); cnt[t] = cnt[t] + F(1.0)
                ds[r] = ds[r] + D
                BA = (D * D) * F(7.8539E-05)
                bs[r] = bs[r] + BA
                W = WOOD(D, d['WC'], d['WE'])
                ws[r] = ws[r] + W
                La = ALEAF(D, d['ALC'], d['ALE'])
                ls[r] = ls[r] + La
                ds[t] = ds[t] + D; bs[t] = bs[t] + BA; ws[t] = ws[t] + W; ls[t] = ls[t] + La
                K = itrunc(D / F(10.0)) + 1
                if K > 7: K = 7
                CNT[r][K - 1] = CNT[r][K - 1] + F(1.0)
                CNT[t][K - 1] = CNT[t][K - 1] + F(1.0)
            for r in range(ns1):
                DENS[r] = DENS[r] + cnt[r] / XN / HA
                m = F(0.0) if cnt[r] == F(0) else ds[r] / cnt[r]
                MDBH[r] = MDBH[r] + m / XN
                BAH[r] = BAH[r] + bs[r] / HA / XN
                BIO[r] = BIO[r] + ws[r] / HA / F(1000.0) / XN
                LAI[r] = LAI[r] + ls[r] / self.AREA / XN
                for K in range(7):
                    self.DCL[r][K] = self.DCL[r][K] + CNT[r][K] / HA / XN
        for r in range(ns1):
            self.PROC.w(b' ' + fint(r + 1, 3) + b'    ' + b''.join(ffix(x, 8, 1) for x in (DENS[r], MDBH[r], BAH[r], BIO[r], LAI[r])))
            if struct:
                self.STR.w(b' ' + fint(r + 1, 3) + b'    ' + b''.join(ffix(x, 8, 1) for x in self.DCL[r]))

    def out3(self, ELEV):
        vals = [ELEV]
        for r in range(self.NSPEC):
            t = F(0.0)
            for K in range(7):
                t = t + self.DCL[r][K]
            vals.append(t)
        self.GRADE.w(b''.join(ffix(v, 6, 0) + b',' for v in vals))

    def out2(self):
        for IS in range(self.NSPEC):
            d = self.SP[IS]
            H = d['AGEMAX'] / F(100.0)
            if not (H > F(0.0)): H = F(0.1)
            self.FEAT.w(ff_ints(IS + 1, 50))
            D = F(0.1)
            prev = F(0.0)
            for I in range(2, 101, 2):
                CX = F(I) * F(0.01)
                cl = ALF(d['LCLASS'], CX); cd = DRTF(d['DRTOL'], CX); cn = FERTF(d['NCLASS'], CX)
                AGE = F(I) * H
                NG = itrunc(AGE) - itrunc(prev)
                prev = AGE
                for _ in range(NG):
                    D = D + OPTINC(D, d['G'], d['B2'], d['B3'])
                ch = DEGDF(d['DDMIN'], d['DDMAX'], F(I) * F(40.0))
                hh = HEIGHT(D, d['B2'], d['B3'])
                vals = (CX, cl, cd, cn, ch, D, hh)
                self.FEAT.w(b' ' + b' '.join(ffix(v, 8, 3) for v in vals))

    def run(self):
        self.alloc()
        self.inpsub()
        if self.ICCDUR != 0:
            DTRATE = self.DTMAX / F(self.ICCDUR); DPRATE = self.DPMAX / F(self.ICCDUR)
        for i in range(0, self.NELEV + 1):
            ELEV = F(i) * self.ELEVSTEP + self.ELEV0
            IELEV = itrunc(ELEV)
            for o in (self.PROC, self.STR, self.SOILF):
                o.w(fint(IELEV, 12))
            TE = [self.T0[m] - (ELEV - self.ELEVREF) * self.TLAPSE[m] * F(0.01) for m in range(12)]
            PE = [(ELEV - self.ELEVREF) * self.PGRAD[m] * F(0.001) + self.P0[m] for m in range(12)]
            self.initial()
            self.laisub()
            for iy in range(1, self.NYEARS + 1):
                self.IYEAR = iy
                if iy > self.ICCSTART:
                    if self.ICCDUR == 0:
                        DT = self.DTMAX; DP = self.DPMAX
                    else:
                        DT = F(iy - self.ICCSTART) * DTRATE
                        DP = F(iy - self.ICCSTART) * DPRATE
                        if self.DTMAX >= F(0):
                            if DT > self.DTMAX: DT = self.DTMAX
                        else:
                            if DT < self.DTMAX: DT = self.DTMAX
                        if self.DPMAX >= F(0):
                            if DP > self.DPMAX: DP = self.DPMAX
                        else:
                            if DP < self.DPMAX: DP = self.DPMAX
                    self.TMEAN = [DT + TE[m] for m in range(12)]
                    self.PMEAN = [(DP + F(1.0)) * PE[m] for m in range(12)]
                else:
                    self.TMEAN = list(TE); self.PMEAN = list(PE)
                self.climsub()
                self.soilsub()
                self.growsub()
                self.killsub()
                self.newsub()
                self.laisub()
                if self.NOUT != 0 and iy % self.NOUT == 1:
                    self.outsub1()
            self.out3(ELEV)
        self.out2()
        for o in (self.PROC, self.FEAT, self.STR, self.SOILF, self.GRADE):
            o.close()

if __name__ == '__main__':
    folder = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 37
    Model(folder, seed).run()
