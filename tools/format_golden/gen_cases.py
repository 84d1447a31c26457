#!/usr/bin/python3
"""Builds the Fortran programs that print the golden cases of the formatted
I/O layer.  Each case is one write (or read) statement of gfortran's
run-time; the programs print the format, the items and the records that the
run-time produced, and the C++ tests check every case exactly.

Output: write_golden.f90 and read_golden.f90 in the directory given."""
import sys, os

out_dir = sys.argv[1] if len(sys.argv) > 1 else "."

def fq(s):
    """Fortran character literal."""
    return "'" + s.replace("'", "''") + "'"

# ---------------------------------------------------------------- writing
# An item: (kind, fortran expression); kinds r4 r8 i4 i8 l a
W = []  # (format, [items])

def r(kind, vals):
    suf = "_4" if kind == "r4" else "_8"
    items = []
    for v in vals:
        if isinstance(v, str) and (v.startswith("@")):
            items.append((kind, v[1:].replace("KIND", suf[1:])))
        else:
            items.append((kind, str(v) + suf if "_" not in str(v) else str(v)))
    return items

def lit(kind, v):
    return r(kind, [v])[0]

special = ["@ieee_value(1.0_KIND, ieee_positive_inf)", "@ieee_value(1.0_KIND, ieee_negative_inf)",
           "@ieee_value(1.0_KIND, ieee_quiet_nan)"]

# F editing
f_formats = ["f4.0", "f5.2", "f6.3", "f8.3", "f10.4", "f3.1", "f4.2", "f5.1", "f1.0", "f2.0",
             "f12.5", "f20.15", "f0.3", "f0.0", "f7.0", "f25.20"]
f_values = ["0.125", "2.5", "0.5", "1.5", "3.5", "0.375", "-0.125", "9.9995", "9.9999", "99.95",
            "0.0", "-0.0", "-0.01", "1.0e-10", "1.0e10", "123.456", "-123.456", "0.05",
            "1.0e30", "3.14159265358979", "0.999999", "-0.5", "0.4", "1234.5", "0.0625"]
for f in f_formats:
    for kind in ("r8", "r4"):
        vals = f_values if kind == "r8" else f_values[::3]
        for v in vals:
            W.append(("(" + f + ")", [lit(kind, v)]))
for f in ["f5.1", "f8.1", "f9.1", "f3.0", "f2.0", "f0.1"]:
    for v in special:
        W.append(("(" + f + ")", [lit("r8", v)]))
for v in ["@huge(1.0_KIND)", "@tiny(1.0_KIND)", "@-huge(1.0_KIND)"]:
    for f in ["f12.3", "f0.3"]:
        W.append(("(" + f + ")", [lit("r4", v)]))
W.append(("(f0.3)", [lit("r8", "@huge(1.0_KIND)")]))
W.append(("(f400.3)", [lit("r8", "@huge(1.0_KIND)")]))

# E, D, ES, EN editing
e_formats = ["e10.3", "e12.4", "e9.2", "e15.7", "e12.4e3", "e10.3e1", "e8.1", "es12.4",
             "en12.4", "d12.4", "e14.6e4", "1pe12.4", "2pe12.4", "-1pe12.4", "es10.2", "en10.1",
             "e7.3", "e9.3", "3pe12.4", "-3pe12.4", "e12.4e2"]
e_values = ["0.125", "2.5e-5", "9.9995", "99999.5", "1e100", "1e-100", "1e300", "-1.5e-300",
            "0.0", "-0.0", "123456.789", "0.00099996", "1.0", "-2.5", "0.5", "999.96",
            "1.0e-5", "9.99999e9", "0.15"]
for f in e_formats:
    for kind in ("r8", "r4"):
        vals = e_values if kind == "r8" else [v for v in e_values if "e100" not in v and "e300" not in v and "e-300" not in v and "e-100" not in v][::2]
        for v in vals:
            W.append(("(" + f + ")", [lit(kind, v)]))
for f in ["e12.4", "es12.4", "en12.4", "d10.2"]:
    for v in special + ["@huge(1.0_KIND)", "@tiny(1.0_KIND)", "@-tiny(1.0_KIND)"]:
        W.append(("(" + f + ")", [lit("r8", v)]))
W.append(("(e12.4)", [lit("r8", "@4.9406564584124654d-324")]))
W.append(("(es25.16e3)", [lit("r8", "@4.9406564584124654d-324")]))

# G editing
g_formats = ["g10.3", "g12.4", "g14.6", "g12.4e3", "g8.2", "g15.7", "g0", "g0.5", "1pg12.4",
             "g6.1", "g11.4e1", "g25.17"]
g_values = ["0.0", "0.099995", "0.1", "0.09999", "1.0", "9.9995", "99.995", "999.95", "9999.5",
            "12345.0", "1e10", "1e-10", "-2.5", "0.5", "1e100", "-0.0", "0.0999", "100.0",
            "1234.5678"]
for f in g_formats:
    for kind in ("r8", "r4"):
        vals = g_values if kind == "r8" else [v for v in g_values if "e100" not in v][::2]
        for v in vals:
            W.append(("(" + f + ")", [lit(kind, v)]))
for f in ["g12.4", "g0"]:
    for v in special:
        W.append(("(" + f + ")", [lit("r8", v)]))
W.append(("(f20.15)", [lit("r4", "0.1")]))
W.append(("(f30.25)", [lit("r4", "0.1")]))
W.append(("(g0)", [lit("r4", "@1.0_4/3.0_4")]))
W.append(("(g0)", [lit("r8", "@1.0_8/3.0_8")]))
W.append(("(e16.9)", [lit("r4", "@1.0_4/3.0_4")]))
W.append(("(es25.17)", [lit("r4", "@1.0_4/3.0_4")]))

# I editing
i_formats = ["i5", "i1", "i3", "i5.3", "i3.3", "i0", "i5.0", "i10", "sp,i5", "i2", "i0.4",
             "i12.11", "g5.0", "g0", "g8.3"]
i_values = ["0", "1", "-1", "42", "-42", "999", "-99", "12345", "123456", "2147483647",
            "-huge(1)-1"]
for f in i_formats:
    for v in i_values:
        W.append(("(" + f + ")", [("i4", v)]))
for f in ["i20", "i0", "i19"]:
    for v in ["9223372036854775807_8", "@-huge(1_8)-1_8", "1234567890123_8"]:
        W.append(("(" + f + ")", [("i8", v[1:] if v.startswith("@") else v)]))
for f in ["b8", "o6", "z4", "z8.6", "b0", "o0", "z0"]:
    for v in ["0", "5", "255", "4660"]:
        W.append(("(" + f + ")", [("i4", v)]))

# A, L and G of text and logicals
for f in ["a", "a1", "a3", "a5", "a10", "g8.0", "g0"]:
    for v in ["", "x", "abc", "hello", "it's", "hello world"]:
        W.append(("(" + f + ")", [("a", v)]))
for f in ["l1", "l3", "l5", "g4.0", "g0"]:
    for v in [".true.", ".false."]:
        W.append(("(" + f + ")", [("l", v)]))

# Positioning
pos = [
    ("(i3,t10,i2,tl5,i1)", [("i4", "1"), ("i4", "2"), ("i4", "3")]),
    ("(a,5x,a)", [("a", "ab"), ("a", "cd")]),
    ("(a,t2,a)", [("a", "abcdef"), ("a", "XY")]),
    ("(t5,a)", [("a", "ab")]),
    ("(a,tr3,a)", [("a", "ab"), ("a", "cd")]),
    ("(i3,5x)", [("i4", "7")]),
    ("(a,tl2,a)", [("a", "abcdef"), ("a", "XY")]),
    ("(i5,t1,i2)", [("i4", "12345"), ("i4", "99")]),
    ("(a10,tl10,a3)", [("a", "abcdefghij"), ("a", "XYZ")]),
    ("(5x,a)", [("a", "ab")]),
    ("(t20,a,t1,a)", [("a", "end"), ("a", "start")]),
    ("(a,tl20,a)", [("a", "abc"), ("a", "X")]),
    ("(a,t30)", [("a", "abc")]),
    ("(a,t30,a)", [("a", "abc"), ("a", "")]),
    ("(a,10x,'|')", [("a", "abc")]),
    ("(t3,'x',t1,'y',tr5,'z')", []),
    ("(a,tl1,'!')", [("a", "abc ")]),
]
W += pos

# Literals, groups, reversion, colon, slash
I = lambda *v: [("i4", str(x)) for x in v]
grp = [
    ("('x=',i3)", I(5)),
    ('("say ""hi""",i2)', I(5)),
    ("('it''s',i2)", I(5)),
    ("(2(i3,1x))", I(1, 2, 3, 4, 5)),
    ("(i2,2(i3,2x,i2))", I(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)),
    ("(a,(i3))", [("a", "v:")] + I(1, 2, 3)),
    ("(3i4)", I(1, 2, 3, 4, 5, 6, 7)),
    ("(i3,:,' end')", I(1)),
    ("(i3,' end')", I(1)),
    ("(i3,' end',i3,' more')", I(1)),
    ("(2(i2,:,','))", I(1, 2, 3)),
    ("(1x,2(i2,3(i3)))", I(*range(1, 9))),
    ("(i3/i3)", I(1, 2)),
    ("(i3//i3)", I(1, 2)),
    ("(i3,3/,i3)", I(1, 2)),
    ("('head'/)", []),
    ("('head')", []),
    ("(i2,/)", I(1)),
    ("(i5)", []),
    ("(5(1x,i1),/,(1x,i2))", I(*range(1, 10))),
    ("(i5,2(i3,i4))", I(*range(1, 12))),
    ("('a',2(i2,'b'),'c')", I(1, 2, 3, 4, 5)),
    ("(2('[',i1,']'),'|')", I(1, 2, 3)),
    ("(i1,2(1x,2(i1,'.')))", I(*range(1, 11))),
    ("((i2))", I(1, 2, 3)),
    ("(2x,'=',(2i3))", I(1, 2, 3, 4, 5)),
    ("(I3, 2 X, F 6 . 2)", [("i4", "3"), ("r8", "1.25_8")]),
    ("(3(i1,:),'x')", I(1, 2, 3)),
    ("(3(i1,:),'x')", I(1, 2)),
    ("(4hab c,i2)", I(9)),
    ("(a5,f6.0,f4.0,i2,f4.0)", [("a", "INTER"), ("r4", "0.05_4"), ("r4", "0.2_4"), ("i4", "2"), ("r4", "1.5_4")]),
    ("(3x,'Cycle:',i4,2(1x,f10.4))", [("i4", "12"), ("r8", "1.23456_8"), ("r8", "-0.00005_8"), ("r8", "2.0_8"), ("r8", "3.5_8"), ("r8", "4.25_8")]),
    ("(a,i0,a,f0.2)", [("a", "n="), ("i4", "42"), ("a", " x="), ("r8", "3.14159_8")]),
]
W += grp

# Reversion into nested groups; groups of positioning only, whose repeats
# the layer applies at once (with the modes and colons inside them).  Left
# tabbing past the start of the record in more than one step is left out:
# gfortran 12 then stops short of the left tab limit ("(a,tl1,tl1,tl1,tl1,
# '|')" of "abc" gives "abc|"), where the standard (and the layer) go to it.
A = lambda v: [("a", v)]
fold = [
    ("(i1,2((i1)))", I(1, 2, 3, 4, 5)),
    ("(i1,2(1x,(i1)),'|')", I(1, 2, 3, 4, 5, 6)),
    ("(a,3(tl1,2x),'|')", A("ab")),
    ("(a,2(t3,1x),'|')", A("abcdef")),
    ("(a,3(2x,2(tl3,x)),'|')", A("abcdefgh")),
    ("(a,100(tl1,x),'|')", A("abc")),
    ("(2(tl5),a)", A("x")),
    ("(3(2x),a)", A("ab")),
    ("(a,3(2x))", A("ab")),
    ("(a,2(3(x),tl1),'|')", A("a")),
    ("(a,5(t2,3x),'|',2(tr2),'|')", A("abcdefgh")),
    ("(2(sp,1x),i3)", I(5)),
    ("(i2,2(1p,2x),f8.3,2(0p),f8.3)", [("i4", "1"), ("r8", "1.5_8"), ("r8", "1.5_8")]),
    ("(i1,3(:,2x),'|')", I(1)),
    ("(i1,3(:,2x),i1)", I(1, 2)),
    ("(2(i1,3(2x)))", I(1, 2, 3)),
]
W += fold

# Scale factor and sign control
sc = [
    ("(2pf10.3)", [("r8", "1.23456_8")]),
    ("(2pf10.3)", [("r8", "0.0123456_8")]),
    ("(-1pf10.3)", [("r8", "1.23456_8")]),
    ("(-2pf10.3)", [("r8", "123.456_8")]),
    ("(1pf10.3)", [("r8", "-0.00049_8")]),
    ("(1pe12.4,e12.4)", [("r8", "1.5_8"), ("r8", "1.5_8")]),
    ("(1p,2e12.4)", [("r8", "1.5_8"), ("r8", "-0.000123_8")]),
    ("(1pe12.4,0pe12.4)", [("r8", "1.5_8"), ("r8", "1.5_8")]),
    ("(1p,f8.3,g12.4,e12.4)", [("r8", "1.5_8"), ("r8", "1.5_8"), ("r8", "1.5_8")]),
    ("(1pg12.4)", [("r8", "1.5e10_8")]),
    ("(1p,2(e11.3))", [("r8", "1.0_8"), ("r8", "2.0_8"), ("r8", "3.0_8")]),
    ("(sp,i4,ss,i4,s,i4)", I(5, 5, 5)),
    ("(sp,f8.3,e12.4,g12.4)", [("r8", "1.5_8"), ("r8", "1.5_8"), ("r8", "1.5_8")]),
    ("(sp,f8.3)", [("r8", "0.0_8")]),
    ("(sp,f4.2)", [("r8", "0.5_8")]),
    ("(sp,i0)", I(7)),
    ("(sp,2i3)", I(1, -1, 2, -2)),
    ("(ss,f6.2)", [("r8", "-1.5_8")]),
    ("(-3pf8.1)", [("r8", "1234.5_8")]),
    ("(-3pf8.1)", [("r8", "1250.0_8")]),
    ("(-1pf5.0)", [("r8", "25.0_8")]),
    ("(-2pf6.0)", [("r8", "150.0_8")]),
    ("(sp,g0,1x,g0)", [("r8", "2.5_8"), ("i4", "3")]),
    ("(g0,1x,g0,1x,g0)", [("i4", "-3"), ("l", ".true."), ("a", "txt")]),
    ("(sp,es12.4,en12.4)", [("r8", "1234.5_8"), ("r8", "-0.0012345_8")]),
    ("(2pes12.4,2pen12.4)", [("r8", "1234.5_8"), ("r8", "1234.5_8")]),
]
W += sc

# ---------------------------------------------------------------- reading
# (records, format, [item kinds])  kinds: r4 r8 i4 i8 l aN
R = []
real_recs = ["  1.5", "12345", "  -12", "1.5e3", "1.5d3", "1.5+3", "1.5-3", " 1 2 ", "     ",
             "  .5 ", "-0.0 ", "1e400", "1e-50", " inf ", " nan ", "0.1", "1.0E 3", "abc",
             "1.2.3", "+", ".", "3.4028236e38", "1.00000005960464477539", "-infinity",
             "0.3", "2.5E-3", "  1e5", "123456789012", "1.0q2", "7e", "1.5 e2", "-.25",
             "9.999999999999999999999", "1.401298464324817e-45", "2.2250738585072011e-308"]
for rec in real_recs:
    w = len(rec)
    for d in (0, 2):
        for kind in ("r4", "r8"):
            R.append(([rec], "(f%d.%d)" % (w, d), [kind]))
for rec in ["  1.5", "12345", "1.5e3", " 1 2 ", "  -12"]:
    w = len(rec)
    for f in ["e%d.3", "d%d.3", "g%d.3", "bz,f%d.1", "2pf%d.1", "-1pf%d.3", "2pe%d.2"]:
        R.append(([rec], "(" + (f % w) + ")", ["r8"]))
int_recs = ["   12", "  -12", " 1 2 ", "     ", "12.5 ", " +7  ", "x", "2147483647",
            "2147483648", "-2147483648", "  -  ", "1e3", "  0012"]
for rec in int_recs:
    w = len(rec)
    R.append(([rec], "(i%d)" % w, ["i4"]))
    R.append(([rec], "(bz,i%d)" % w, ["i4"]))
R.append((["99999999999"], "(i11)", ["i8"]))
R.append((["9223372036854775808"], "(i19)", ["i8"]))
R.append((["-9223372036854775808"], "(i20)", ["i8"]))
for rec in ["  T  ", ".true", " .F. ", "false", " x   ", "  t", "   ", "tfx", ".T"]:
    R.append(([rec], "(l%d)" % len(rec), ["l"]))
for rec in ["INTER", "ab", "  ab ", "hello world"]:
    R.append(([rec], "(a5)", ["a5"]))
R += [
    (["INTER 0.05 0.2 2 1.5"], "(a5,f6.0,f4.0,i2,f4.0)", ["a5", "r4", "r4", "i4", "r4"]),
    (["123456"], "(t3,i2,tl4,i2)", ["i4", "i4"]),
    (["123456"], "(2x,i2,tr1,i1)", ["i4", "i4"]),
    (["123456"], "(t5,i2,t1,i1)", ["i4", "i4"]),
    (["12", "34"], "(i2,/,i2)", ["i4", "i4"]),
    (["1  2  ", "3  4  "], "(2i3)", ["i4", "i4", "i4", "i4"]),
    (["1 2"], "(3i2)", ["i4", "i4", "i4"]),
    (["123"], "(i3)", ["i4", "i4"]),
    (["12345678"], "(2(i1,1x),i2)", ["i4", "i4", "i4"]),
    (["  1.5  2.5  3.5"], "(3f5.0)", ["r4", "r8", "r4"]),
    (["1.5 2.5"], "(f3.1,1x,l1)", ["r8", "l"]),
    (["12345.6789"], "(f10.0)", ["r4"]),
    (["   12345678"], "(f11.4)", ["r8"]),
    (["1234", "5678", "9012"], "(i2)", ["i4", "i4", "i4"]),
    (["abcdefgh"], "(a3,a3)", ["a3", "a3"]),
    (["abc"], "(a5,i2)", ["a5", "i4"]),
    (["111", "222"], "(i1,2((i1)))", ["i4"] * 11),
    (["111", "222"], "(i1,2((i1)))", ["i4"] * 5),
    (["1234567"], "(i1,2(1x),i1)", ["i4", "i4"]),
    (["123456789"], "(i2,3(tl1,2x),i1)", ["i4", "i4"]),
    (["123456789"], "(2(t4,tl1),i2,2(2(x)),i1)", ["i4", "i4"]),
    (["1 2 3"], "(i1,2(bz,1x),i2)", ["i4", "i4"]),
]
# List-directed
L = [
    (["1 2 3"], ["i4", "i4", "i4"]),
    (["1,2,3"], ["i4", "i4", "i4"]),
    (["1,,3"], ["i4", "i4", "i4"]),
    (["2*5 7"], ["i4", "i4", "i4"]),
    (["2* 7"], ["i4", "i4", "i4"]),
    (["1 /"], ["i4", "i4", "i4"]),
    (["1 2"], ["i4", "i4", "i4"]),
    (["1.5"], ["i4"]),
    (["  1 , 2 ,3  "], ["i4", "i4", "i4"]),
    ([",1"], ["i4", "i4"]),
    (["3*"], ["i4", "i4", "i4"]),
    (["1.5 2e3 -0.25d1"], ["r4", "r8", "r8"]),
    (["0.1 0.1"], ["r4", "r8"]),
    (["'abc' 2"], ["a5", "i4"]),
    (["'it''s' x"], ["a5", "a5"]),
    (["1 'x,y' 3.5"], ["i4", "a5", "r8"]),
    (["T F .true. .f."], ["l", "l", "l", "l"]),
    (["1 abc"], ["i4", "i4"]),
    (["2*1.5 , , 4"], ["r8", "r8", "r8", "r8"]),
    (["1 2 3 4"], ["i4", "i4"]),
    (["   "], ["i4"]),
    (["5,"], ["i4", "i4"]),
    (["1,,"], ["i4", "i4", "i4"]),
    (["1.0e400 inf"], ["r8", "r8"]),
]
for recs, items in L:
    R.append((recs, "*", items))

# ---------------------------------------------------------------- programs
def write_prog():
    o = ["! Generated by gen_cases.py: golden cases of formatted writing.",
         "program write_golden", "use, intrinsic :: ieee_arithmetic", "implicit none",
         "integer :: u, s", "real(4) :: x4(20)", "real(8) :: x8(20)", "integer(4) :: j4(20)",
         "integer(8) :: j8(20)", "logical :: lv(20)",
         "open(newunit=u, file='format_golden.txt', status='replace', action='write')",
         "write(u,'(a)') '# Golden cases of formatted writing, printed by gfortran''s run-time.'",
         "write(u,'(a)') '# CASE <format>; items R4/R8 <hex bits>, I <value>, L T|F, A [text];'",
         "write(u,'(a)') '# OUT [record] for every record written; END.'"]
    for fmt, items in W:
        o.append("write(u,'(a)') " + fq("CASE " + fmt))
        cnt = {"r4": 0, "r8": 0, "i4": 0, "i8": 0, "l": 0}
        args = []
        for kind, v in items:
            if kind == "a":
                o.append("write(u,'(a)') " + fq("A [" + v + "]"))
                args.append(fq(v))
                continue
            cnt[kind] += 1
            k = cnt[kind]
            var = {"r4": "x4", "r8": "x8", "i4": "j4", "i8": "j8", "l": "lv"}[kind] + "(%d)" % k
            o.append("%s = %s" % (var, v))
            if kind == "r4":
                o.append("write(u,'(a,z8.8,a)') 'R4 ', transfer(%s, 0_4), %s" % (var, fq(" ! " + v)))
            elif kind == "r8":
                o.append("write(u,'(a,z16.16,a)') 'R8 ', transfer(%s, 0_8), %s" % (var, fq(" ! " + v)))
            elif kind in ("i4", "i8"):
                o.append("write(u,'(a,i0)') 'I ', %s" % var)
            else:
                o.append("write(u,'(a,l1)') 'L ', %s" % var)
            args.append(var)
        o.append("open(newunit=s, status='scratch', form='formatted')")
        o.append("write(s, %s) %s" % (fq(fmt), ", ".join(args)))
        o.append("call dump(u, s)")
        o.append("write(u,'(a)') 'END'")
    o += ["close(u)", "contains", "subroutine dump(u, s)", "integer, intent(in) :: u, s",
          "character(len=2000) :: line", "integer :: n, ios", "rewind(s)", "do",
          "  read(s, '(a)', advance='no', size=n, iostat=ios) line",
          "  if (is_iostat_end(ios)) exit",
          "  write(u,'(a)') 'OUT [' // line(1:n) // ']'", "end do", "close(s)",
          "end subroutine dump", "end program write_golden"]
    return "\n".join(o) + "\n"

def read_prog():
    o = ["! Generated by gen_cases.py: golden cases of formatted reading.",
         "program read_golden", "implicit none", "integer :: u, ios",
         "real(4) :: x4(20)", "real(8) :: x8(20)", "integer(4) :: j4(20)",
         "integer(8) :: j8(20)", "logical :: lv(20)", "character(len=20) :: c(20)",
         "character(len=40) :: r(5)",
         "open(newunit=u, file='format_golden_read.txt', status='replace', action='write')",
         "write(u,'(a)') '# Golden cases of formatted reading, read by gfortran''s run-time.'",
         "write(u,'(a)') '# READ <format or *>; REC [record]...; items before: R4 -999, R8 -999, I -999, L F, A ?;'",
         "write(u,'(a)') '# IOS <status>; the items after the read (R4/R8 hex bits), END.'"]
    for recs, fmt, items in R:
        o.append("write(u,'(a)') " + fq("READ " + fmt))
        for rec in recs:
            o.append("write(u,'(a)') " + fq("REC [" + rec + "]"))
        o.append("x4 = -999; x8 = -999; j4 = -999; j8 = -999; lv = .false.; c = '?'")
        cnt = {"r4": 0, "r8": 0, "i4": 0, "i8": 0, "l": 0, "a": 0}
        args = []
        outs = []
        for kind in items:
            base = "a" if kind.startswith("a") else kind
            cnt[base] += 1
            k = cnt[base]
            if base == "a":
                n = int(kind[1:])
                var = "c(%d)(1:%d)" % (k, n)
                outs.append("write(u,'(a)') 'A [' // %s // ']'" % var)
            else:
                var = {"r4": "x4", "r8": "x8", "i4": "j4", "i8": "j8", "l": "lv"}[base] + "(%d)" % k
                if base == "r4":
                    outs.append("write(u,'(a,z8.8,a,g0)') 'R4 ', transfer(%s, 0_4), ' ! ', %s" % (var, var))
                elif base == "r8":
                    outs.append("write(u,'(a,z16.16,a,g0)') 'R8 ', transfer(%s, 0_8), ' ! ', %s" % (var, var))
                elif base in ("i4", "i8"):
                    outs.append("write(u,'(a,a,a,i0)') 'I', %s, ' ', %s" % (fq(base[1]), var))
                else:
                    outs.append("write(u,'(a,l1)') 'L ', %s" % var)
            args.append(var)
        width = max(len(x) for x in recs)
        width = max(width, 1)
        o.append("r = ''")
        for i, rec in enumerate(recs):
            o.append("r(%d) = %s" % (i + 1, fq(rec)))
        target = "r(1)(1:%d)" % width if len(recs) == 1 else "r(1:%d)(1:%d)" % (len(recs), width)
        format_arg = "*" if fmt == "*" else fq(fmt)
        o.append("read(%s, %s, iostat=ios) %s" % (target, format_arg, ", ".join(args)))
        o.append("write(u,'(a,i0)') 'IOS ', ios")
        o += outs
        o.append("write(u,'(a)') 'END'")
    o += ["close(u)", "end program read_golden"]
    return "\n".join(o) + "\n"

with open(os.path.join(out_dir, "write_golden.f90"), "w") as f:
    f.write(write_prog())
with open(os.path.join(out_dir, "read_golden.f90"), "w") as f:
    f.write(read_prog())
print("%d write cases, %d read cases" % (len(W), len(R)))
