#!/usr/bin/env python3
"""Writes the fixtures of the observed-data reader tests, one data file per
INSTR value and extension, into refinement/engine/observed_data/tests/data/.

Each layout is written from the column tables of its format (Fortran-style
fixed fields, free-format lines); the values follow simple rules so that
the tests can state what a reading must give.  Regenerate with
    python3 tools/observed_data/make_observed_fixtures.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "engine", "observed_data", "tests", "data")


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def chunks(values, n):
    return [values[i:i + n] for i in range(0, len(values), n)]


def free_format():
    # INSTR 0: comments, a title, the range with TSAMP, 2201 counts.
    counts = [100 + i for i in range(1, 2202)]
    lines = ["! a comment line", "# another comment", "Nickel powder, 2 K",
             "10.0 0.05 120.0 TSAMP 295.5"]
    lines += [" ".join(str(c) for c in row) for row in chunks(counts, 10)]
    write("instr0_free.dat", lines)


def qa7_counters():
    # INSTR 1: range 10, 0.05, 160 (3001 points), ten (I2, F6.0) pairs a line.
    pairs = [(12, "   345"), (0, "     0"), (1, "1.0E-6")]
    pairs += [(10, "%6d" % (1000 + i)) for i in range(4, 3002)]
    lines = ["   10.0   0.05  160.0"]
    lines += ["".join("%2d%s" % p for p in row) for row in chunks(pairs, 10)]
    write("instr1_qa7.dat", lines)


def qb3_cells():
    # INSTR 2: date, title, IO and numor, two text lines, theta and 400 cells.
    counts = [200 + k for k in range(1, 401)]
    lines = ["12-MAR-1994 10:31", "Calibration of the QB3 cells", "  17   12345",
             "monochromator Ge(311)", "sample in a vanadium can"]
    lines.append("%7.3f" % 5.0 + "".join("%6d" % c for c in counts[0:10]))
    for k in range(1, 40):
        row = counts[10 * k:10 * k + 10]
        # The first count of these lines is a 7-column field with 3 implied
        # decimals: written with its point, it reads as written.
        lines.append("%7.1f" % row[0] + "".join("%6d" % c for c in row[1:]))
    write("instr2_qb3.dat", lines)


def psd_counters():
    # INSTR 3: 405 points read from 41 lines of ten (I2, F8.0) pairs.
    values = [1000.0, 20.0, 5.0, 0.25, 0.5, 0.75, 1.0, 1.25, 0.1, 2.5, 3.5, 1.5]
    line4 = "%13.0f%9.0f" % (values[0], values[1]) + "".join(" %8.3f" % v for v in values[2:])
    pairs = [(-1, 0)] + [(1 + j % 3, 50 + j) for j in range(2, 411)]
    lines = ["    2", " QB3 position 18 ch detector 10 Silicon calibration, TSAMP line",
             "   7  4321", line4, " 405 Silicon standard at 1.5 K"]
    lines += ["".join("%2d%8d" % p for p in row) for row in chunks(pairs, 10)]
    lines.append("%10d" % 3)
    write("instr3_psd.dat", lines)


def bnbl_one_scan():
    # INSTR 4: 2001 points in 201 pairs of lines; counts are squares of their
    # deviations except for the edge points; the nine values after the last
    # point land in rows above NPTS.
    n = 2001
    counts, sds = [], []
    for i in range(1, 2011):
        k = 10 + i % 20
        counts.append(k * k)
        sds.append(float(k))
    counts[0], sds[0] = 100, 10.0   # point 1: ratio 1
    counts[1], sds[1] = 250, 0.0    # a deviation of 0: variance 1
    counts[2], sds[2] = 0, 5.0      # an empty count repeats 250
    counts[3], sds[3] = 9, 3.0      # ratio 1
    for i in range(n, 2010):
        counts[i] = 99999
    lines = ["! synchrotron scan", "   ! indented comment", "10.0 0.02 50.0"]
    for l in range(201):
        lines.append("".join("%8d" % c for c in counts[10 * l:10 * l + 10]))
        lines.append("".join("%8.1f" % s for s in sds[10 * l:10 * l + 10]))
    write("instr4_bnbl.dat", lines)


def bnbl_several_scans():
    # INSTR -4: two scans; the second continues the first, its first line
    # repeats the first scan's last point and is dropped.
    def point(count, monitor):
        return " " * 24 + "%7d" % count + " " + "%7d" % monitor
    lines = ["OCT85Two scans of the same sample", "%8d%8d%10.1f" % (2, 1000, 0.0)]
    lines.append("".join("%8.2f" % v for v in (5.0, 0.01, 6.0, 1.0, 0.0, 0.0)))
    for i in range(101):
        lines.append(point(0 if i == 50 else 1000 + i, 1000))
    lines.append("".join("%8.2f" % v for v in (6.0, 0.01, 6.5, 1.0, 0.0, 0.0)))
    lines.append(point(77777, 1000))
    for i in range(50):
        lines.append(point(3000 + i, 1000))
    write("instr-4_scans.dat", lines)


def general_two_axis():
    # INSTR 5 with deviations, comment lines with leading blanks.
    lines = ["Silicon on the two-axis instrument", "second heading line", "third heading line",
             "   ! comment with leading blanks", "!  Npoints TSample TSetting Variance Norm Mon",
             "      6   10.000    12.000    1     1000.0     1000.0",
             "  20.00000  0.10000  20.50000",
             "  0.0 400.0 100.0 25.0 9.0 16.0",
             "  1.0 20.0 0.0005 5.0 3.0 4.0"]
    write("instr5_general.dat", lines)


def summed_counters():
    # INSTR 6: 320 point records, then the end mark; step 0.05, monitors 2000
    # and 1000.
    lines = ["QA7 sum of 4 runs TSAMP 4.2", "step of the scan%8.3f" % 0.05, "%8.3f" % 10.0,
             "%8.0f%8.0f" % (2000, 1000)]
    for r in range(320):
        pairs = [(4, 400 + r)] * 10
        if r == 0:
            pairs[0] = (0, 0)
        lines.append("".join("%2d%6d" % p for p in pairs))
    lines.append("".join("%2d%6d" % p for p in [(0, -1000)] + [(0, 0)] * 9))
    write("instr6_summed.dat", lines)


def qf_triplets():
    # INSTR 7: 12 triplets (F7.2, F8.1, F5.1) with implied decimals, unequal x.
    x = [1000 + 5 * i + (i % 2) for i in range(12)]
    y = [1234 + 10 * i for i in range(12)]
    s = [40] * 12
    lines = ["%5d %5.1f %-72s" % (12, 1.5, "QF4 triplets")]
    for row in chunks(list(zip(x, y, s)), 5):
        lines.append("".join("%7d%8d%5d" % t for t in row))
    write("instr7_triplets.dat", lines)


def dmc_blocks():
    # INSTR 8: the range 5.0, 0.1, 6.9 gives 20 points; a count of zero.
    counts = [0] + [100 + i for i in range(1, 20)]
    sds = [2.0] * 20
    lines = ["DMC powder TSAMP 1.8", "second heading", " 5.0 0.1 6.9"]
    lines += ["".join("%8d" % c for c in row) for row in chunks(counts, 10)]
    lines += ["".join("%8.1f" % v for v in row) for row in chunks(sds, 10)]
    write("instr8_dmc.dat", lines)


def uxd_files():
    counts = [100 + 3 * i for i in range(25)]
    lines = ["; UXD counts", "_DRIVE='COUPLED'", "_WL1=1.54056", "_START = 10.0", "_STEPSIZE = 0.02",
             "_STEPCOUNT = 25", "_COUNTS"]
    lines += ["  ".join("%8d" % c for c in row) for row in chunks(counts, 5)]
    write("instr9_counts.uxd", lines)
    lines = ["; UXD counts per second with a 2theta column, TSAMP 295.5", "_DRIVE='COUPLED'",
             "_2THETA=20.000", "_STEPSIZE=0.050", "_STEPTIME=2.0", "_2THETACPS"]
    lines += ["%.3f\t%.1f" % (20.0 + 0.05 * i, 10.0 + i) for i in range(8)]
    write("instr9_theta_cps.uxd", lines)


def xy_sigma():
    lines = ["XYDATA", "TITLE Nickel, heading mode", "INTER    1.0    1.0 0 0.0",
             "TEMP 295.5", "! x y sigma", "! fourth", "! the search skips this",
             "10.00 100.0 10.0", "10.05 0.0 1.0", "10.10 0 0", "0 0 0",
             "10.15 144.0", "10.20 -3.0 2.0", "10.25 169.0 0.001"]
    write("instr10_heading.xys", lines)
    lines = ["Nickel, no heading", "TSAMP 4.5", "three", "four", "five", "six",
             "20.0 50.0", "20.1 60.0", "20.3 70.0"]
    write("instr10_plain.xys", lines)


def variable_time():
    # INSTR 11: 501 points, times 2, 3, 1, ... (mean 2), counts 100 per second.
    times = [1 + i % 3 for i in range(1, 502)]
    lines = ["Variable counting time TSAMP 10.0", "two", "three", "four", "10.0 0.02 20.0"]
    for row in chunks(times, 5):
        lines.append("".join("%6d%10d" % (t, 100 * t) for t in row))
    write("instr11_variable_time.dat", lines)


def gsas_files():
    # Bank 1: STD, constant wavelength in centidegrees; bank 2: ESD.
    std = [(3, 300 + i) for i in range(20)]
    std[0] = (2, 0)
    std[1] = (0, 50)
    lines = ["GSAS two banks", "BANK 1 20 2 CONST 1000.0 5.0 0 0 STD"]
    lines += ["".join("%2d%6d" % p for p in row).ljust(80) for row in chunks(std, 10)]
    esd = []
    for i in range(10):
        esd += ["%8d" % (400 + 10 * i), "%8.1f" % 20.0]
    lines.append("BANK 2 10 2 CONST 2000.0 10.0 0 0 ESD")
    lines += ["".join(row).ljust(80) for row in chunks(esd, 10)]
    write("instr12_banks.gsa", lines)
    # ALT/RALF time of flight: 8 triplets, times in 1/32 microseconds.
    times = [32000 + 64 * i * (i + 1) for i in range(8)]
    lines = ["GSAS RALF time of flight", "BANK 1 8 2 RALF 32000.0 64.0 0.0 0.0 ALT"]
    trip = ["%8d%7.2f%5.2f" % (t, 10.0 + i, 1.0) for i, t in enumerate(times)]
    lines += ["".join(row).ljust(80) for row in chunks(trip, 4)]
    write("instr12_ralf.gsa", lines)


def panalytical():
    counts = [200 + 11 * i for i in range(13)]
    lines = ["SampleIdent,Corundum UDF ,/", "Title1,UDF test pattern ,/",
             "LabdaAlpha1,          1.54056,/", "LabdaAlpha2,          1.54439,/",
             "RatioAlpha21,0.50000,/", "DataAngleRange,10.0000,10.2400,/",
             "ScanStepSize,0.020,/", "ScanType,CONTINUOUS,/", "RawScan"]
    fields = ["%8d," % c for c in counts]
    rows = chunks(fields, 8)
    lines += ["".join(row)[:-1] if len(row) == 8 else "".join(row) + "/" for row in rows]
    write("instr13_scan.udf", lines)
    lines = ["[Measurement conditions:]", "File name,corundum.csv", "Title 1,Corundum standard",
             "K-Alpha1 wavelength,1.540598", "K-Alpha2 wavelength,1.544426",
             "Ratio K-Alpha2/K-Alpha1,0.5", "Data angle range,10.0000,10.2200",
             "Scan step size,0.020", "No. of points,12", "[Scan points]", "Angle,Intensity"]
    ys = [100, 112, 124, 121, 133, 0, 142, 154, 166, 163, 175, 187]
    for i, y in enumerate(ys):
        x = "%.4f" % (10.0 + 0.02 * i)
        lines.append(x + "," + str(y))
    write("instr13_scan.csv", lines)
    lines = ["##TITLE= ignored (no blank)", "## TITLE= Corundum JCAMP", "##JCAMP-DX= 4.24",
             "##$WAVELENGTH ALPHA1= 1.54056", "## FIRSTX= 10.0", "## LASTX= 10.18",
             "## LASTX=99.0", "## DELTAX= 0.02", "## NPOINTS= 10", "## XYDATA= X++<Y..Y>"]
    lines.append("%9.3f %11.3f%11.3f%11.3f%11.3f%11.3f" % (10.0, 100, 0, 120, 130, 140))
    lines.append("%9.3f %11d%11.3f%11.3f%11.3f%11.3f" % (10.1, 12345, 160, 170, 180, 190))
    lines.append("## END=")
    write("instr13_scan.jcp", lines)
    counts = " ".join(str(100 + (i % 7) * 12) for i in range(4001))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" status="Completed">',
             '  <xrdMeasurement measurementType="Scan" status="Completed">',
             '    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
             '      <dataPoints>',
             '        <positions axis="2Theta" unit="deg">',
             '          <startPosition>5.0000</startPosition>',
             '          <endPosition>85.0000</endPosition>',
             '        </positions>',
             '        <commonCountingTime unit="seconds">1.00</commonCountingTime>',
             '        <intensities unit="counts">' + counts.replace("100 ", "0 ", 1) +
             '</intensities>',
             '      </dataPoints>', '    </scan>', '  </xrdMeasurement>', '</xrdMeasurements>']
    write("instr13_scan.xrdml", lines)


def multi_bank():
    lines = ["HRPD nickel at T=300.5K", "Instrument: HRPD", "Run number : HRPD12345",
             "TSAMP 77.0", "TEMP2 310.0"]
    lines.append("BANK 1 4 1 SLOG 1000.0 20000.0 0.0005 0 FXYE")
    lines += ["1000.0 0.100 0.005", "1010.0 0.200 0.000", "# comment", "1020.0 0.000 0.020",
              "1040.0 0.300 0.030"]
    lines.append("BANK 2 3 1 SLOG 2000.0 20000.0 0.0005 0 FXYE")
    lines += ["2000.0 0.500 0.050", "2010.0 0.600 0.060", "2030.0 0.700 0.070",
              "0 0 0", "3000.0 9.0 1.0"]
    write("instr14_banks.his", lines)
    lines = ["RALF binned bank", "fac_y 1.0", "BANK 1 3 1 RALF 1000.0 2.0 0 0 ALT",
             "1000.0 40.0 4.0", "1002.0 80.0 8.0", "1006.0 90.0 9.0"]
    write("instr14_ralf.his", lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (free_format, qa7_counters, qb3_cells, psd_counters, bnbl_one_scan,
                 bnbl_several_scans, general_two_axis, summed_counters, qf_triplets,
                 dmc_blocks, uxd_files, xy_sigma, variable_time, gsas_files, panalytical,
                 multi_bank):
        make()


if __name__ == "__main__":
    main()
