#!/usr/bin/python3
"""Reading a 5 000-atom P 1 CIF: our reader beside gemmi's, in one run.

Writes the file (5 000 atoms with deviations, U values and an anisotropic
loop for every tenth atom), runs bench_atoms_files_cif on it (ORBX_BENCH_CIF
names the file) and times gemmi.read_small_structure on the same file in
this process, then prints both medians and their ratio.

  /usr/bin/python3 bench/cif_5000_atoms.py build/default/bin/bench_atoms_files_cif
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import gemmi

N_ATOMS = 5000


def write_cif(path):
    lines = ["data_p1_5000", "_cell_length_a 31.2345(4)", "_cell_length_b 32.3456(5)",
             "_cell_length_c 33.4567(6)", "_cell_angle_alpha 89.123(2)",
             "_cell_angle_beta 91.234(3)", "_cell_angle_gamma 92.345(4)",
             "_symmetry_space_group_name_H-M 'P 1'", "_symmetry_space_group_name_Hall 'P 1'",
             "loop_", "_symmetry_equiv_pos_as_xyz", "'x, y, z'",
             "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
             "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
             "_atom_site_adp_type", "_atom_site_occupancy"]
    elements = ["C", "N", "O", "S", "Fe"]
    for i in range(N_ATOMS):
        x = (i * 0.618033988749895) % 1.0
        y = (i * 0.414213562373095) % 1.0
        z = (i * 0.732050807568877) % 1.0
        e = elements[i % len(elements)]
        lines.append("%s%d %s %.5f(%d) %.5f(%d) %.5f(%d) %.4f(%d) %s 1" % (
            e, i + 1, e, x, 1 + i % 9, y, 2 + i % 7, z, 3 + i % 5, 0.01 + (i % 50) * 0.001,
            1 + i % 4, "Uani" if i % 10 == 0 else "Uiso"))
    lines += ["loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
              "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
              "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"]
    for i in range(0, N_ATOMS, 10):
        e = elements[i % len(elements)]
        lines.append("%s%d 0.0210(3) 0.0220(3) 0.0230(4) 0.0010(2) -0.0020(2) 0.0030(2)"
                     % (e, i + 1))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def time_gemmi(path, repeats=30):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        st = gemmi.read_small_structure(path)
        times.append(time.perf_counter() - t0)
        assert len(st.sites) == N_ATOMS
    return statistics.median(times), min(times), max(times)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin/bench_atoms_files_cif"
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "p1_5000.cif")
        write_cif(path)
        out = subprocess.run(
            [bench, "--benchmark_repetitions=10", "--benchmark_report_aggregates_only=true",
             "--benchmark_format=json"],
            env=dict(os.environ, ORBX_BENCH_CIF=path), check=True, capture_output=True,
            text=True).stdout
        ours = {b["name"]: b["real_time"] * {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]
                for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}
        gemmi_median, gemmi_min, gemmi_max = time_gemmi(path)
    print("gemmi %s read_small_structure: median %.2f ms (min %.2f, max %.2f)"
          % (gemmi.__version__, gemmi_median * 1e3, gemmi_min * 1e3, gemmi_max * 1e3))
    for name, t in sorted(ours.items()):
        print("%-40s median %.2f ms   ours/gemmi %.2f" % (name, t * 1e3, t / gemmi_median))


if __name__ == "__main__":
    main()
