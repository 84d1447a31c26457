#!/usr/bin/env python3
"""The layer check on a small tree holding one breach of each rule, and on
the same tree without them."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers")

# path -> included headers
TREE = {
    "platform/os/os.h": [],
    "platform/window_kit/window_kit.h": ["os/os.h"],
    "library/text_math/format_io.h": [],
    "library/text_math/kit_text.h": [],
    "library/text_math/format_io.cpp": ["format_io.h", "text_math/kit_text.h", "os/os.h"],
    "library/symmetry/orbx_a.h": ["text_math/format_io.h"],
    "library/symmetry/orbx_a_internal.h": ["symmetry/orbx_a.h"],
    "library/symmetry/orbx_a_tables.inc": [],
    "library/symmetry/orbx_a.cpp": ["orbx_a_internal.h", "orbx_a_tables.inc"],
    "library/symmetry/orbx_a_part.cpp": ["orbx_a_internal.h"],
    "library/symmetry/tests/support/op.h": ["symmetry/orbx_a.h"],
    "library/symmetry/tests/test_a.cpp": ["symmetry/orbx_a_internal.h", "symmetry/tests/support/op.h",
                                          "plotter/p.h"],
    "library/scattering_tables/orbx_b.h": [],
    "library/reflections_patterns/r.h": ["symmetry/orbx_a.h", "scattering_tables/orbx_b.h"],
    "library/atoms_files/a.h": ["reflections_patterns/r.h"],
    "library/geometry_maps/g.h": ["atoms_files/a.h"],
    # A module whose sources the folder's CMakeLists.txt names.
    "library/geometry_maps/orbx_geometry_internal.h": ["geometry_maps/g.h"],
    "library/geometry_maps/distances.cpp": ["orbx_geometry_internal.h"],
    "library/new_area/n.cpp": ["geometry_maps/g.h", "atoms_files/a.h"],
    "library/new_area/n.h": [],
    "library/new_area/sub/s.h": ["new_area/n.h"],
    "refinement/engine/e.h": ["new_area/n.cpp"],
    # Two engine modules in one order: the high one includes the low one.
    "refinement/engine/low/low.h": ["text_math/format_io.h"],
    "refinement/engine/low/low.cpp": ["engine/low/low.h"],
    "refinement/engine/low/low_parts.h": [],
    "refinement/engine/high/high.h": ["engine/low/low.h"],
    "refinement/engine/high/high.cpp": ["engine/high/high.h", "engine/low/low_parts.h"],
    "refinement/engine/high/top_part.h": [],
    # An engine module's internal header, named after the module without
    # "engine_", in a folder of two modules: a source its CMakeLists.txt
    # lists for the module includes it.
    "refinement/engine/high/high_internal.h": [],
    "refinement/engine/high/peaks.cpp": ["high_internal.h"],
    # A module between the two of high/: its folder includes high/.
    "refinement/engine/mid/mid.h": ["engine/high/high.h"],
    "refinement/engine/mid/mid.cpp": ["engine/mid/mid.h"],
    "plotter/p.h": ["engine/e.h", "window_kit/window_kit.h"],
    "fourier/f.cpp": ["engine/e.h"],
    "bench/b.cpp": ["symmetry/orbx_a.h", "plotter/p.h"],
}
# Each breach: the file, what it includes, and the words of the fault.
BREACHES = [
    ("platform/os/os_extra.cpp", "text_math/format_io.h", "platform/os may not include library/text_math"),
    ("library/scattering_tables/orbx_b.cpp", "symmetry/orbx_a.h",
     "library/scattering_tables may not include library/symmetry"),
    ("library/reflections_patterns/r.cpp", "atoms_files/a.h",
     "library/reflections_patterns may not include library/atoms_files"),
    ("library/text_math/orbx_t.cpp", "symmetry/orbx_a_internal.h", "private to its module"),
    ("library/symmetry/orbx_c.cpp", "orbx_a_internal.h", "private to its module"),
    ("library/symmetry/orbx_a_more.cpp", "symmetry/orbx_a_internal.h", "named without a directory"),
    ("bench/b2.cpp", "symmetry/orbx_a_tables.inc", "private to its module"),
    ("library/symmetry/orbx_d.cpp", "symmetry/tests/support/op.h", "test support is for tests"),
    ("library/symmetry/orbx_e.cpp", "format_io.h", "name it from its area root"),
    ("library/symmetry/tests/test_b.cpp", "op.h", "name it from its area root"),
    ("library/geometry_maps/maps.cpp", "orbx_geometry_internal.h", "private to its module"),
    ("plotter/q.cpp", "fourier/f.cpp", "plotter may not include fourier"),
    ("refinement/engine/e.cpp", "plotter/p.h", "refinement/engine may not include plotter"),
    ("library/new_area/m.cpp", "engine/e.h", "library/new_area may not include refinement/engine"),
    # The same breaches written with angle brackets.
    ("library/scattering_tables/orbx_b2.cpp", "<symmetry/orbx_a.h>",
     "library/scattering_tables may not include library/symmetry"),
    ("library/text_math/orbx_t2.cpp", "<symmetry/orbx_a_internal.h>", "private to its module"),
    ("refinement/engine/low/low_more.cpp", "<engine/high/high.h>",
     "engine_low may not include engine_high"),
    # An engine source or header including a module after its own, also one
    # that shares its folder with a module before it.
    ("refinement/engine/low/low_more.cpp", "engine/high/high.h",
     "engine_low may not include engine_high (after it in the engine's module order)"),
    ("refinement/engine/low/low_parts.h", "engine/high/high.h",
     "engine_low may not include engine_high"),
    ("refinement/engine/high/top.cpp", "engine/high/top_part.h",
     "engine_high may not include engine_top"),
    ("refinement/engine/high/top_more.cpp", "high_internal.h", "private to its module"),
    # Folders that include each other, each include in the module order: the
    # top module of high/ includes the module between high/'s two, also from
    # a subfolder; and a library area's folder includes its subfolder, which
    # includes it.
    ("refinement/engine/high/top_more.cpp", "engine/mid/mid.h",
     "folders include each other: refinement/engine/high -> refinement/engine/mid -> "
     "refinement/engine/high"),
    ("refinement/engine/high/top_more.cpp", "<engine/mid/mid.h>",
     "folders include each other: refinement/engine/high -> refinement/engine/mid"),
    ("refinement/engine/high/sub/top_sub.cpp", "engine/mid/mid.h",
     "folders include each other: refinement/engine/high -> refinement/engine/mid -> "
     "refinement/engine/high"),
    ("library/new_area/n2.cpp", "new_area/sub/s.h",
     "folders include each other: library/new_area -> library/new_area/sub -> library/new_area"),
]


CMAKE = {
    "refinement/engine/CMakeLists.txt":
        "# the order\n"
        "orbx_area(refinement_engine MODULES engine_low engine_high engine_mid engine_top)\n",
    "refinement/engine/low/CMakeLists.txt":
        "orbx_module(engine_low SOURCES low.cpp low_more.cpp DEPENDS text_math)\n",
    "refinement/engine/high/CMakeLists.txt":
        "orbx_module(engine_high SOURCES high.cpp top.cpp peaks.cpp)\n"
        "orbx_module(engine_top SOURCES top_part.cpp top_more.cpp)\n",
    "refinement/engine/mid/CMakeLists.txt": "orbx_module(engine_mid SOURCES mid.cpp)\n",
    "library/geometry_maps/CMakeLists.txt":
        "orbx_module(orbx_geometry SOURCES distances.cpp DEPENDS atoms_files)\n"
        "orbx_module(orbx_maps SOURCES maps.cpp)\n",
}


def write(root, files):
    for path, text in CMAKE.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            for inc in includes:
                f.write(f'#include {inc}\n' if inc.startswith("<") else f'#include "{inc}"\n')
            f.write("#include <vector>\n")


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return r.returncode, r.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        write(root, TREE)
        code, out = run(root)
        if code != 0:
            failures.append("the clean tree fails:\n" + out)
        for path, inc, words in BREACHES:
            write(root, {path: [inc]})
            code, out = run(root)
            shown = inc if inc.startswith("<") else f'"{inc}"'
            if code != 1 or f"{path}:1: {shown}: " not in out or words not in out:
                failures.append(f"{path} including {inc}: expected '{words}', got:\n{out}")
            os.remove(os.path.join(root, path))
    for f in failures:
        print(f)
    print(f"check-layers: {len(BREACHES)} breaches, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
