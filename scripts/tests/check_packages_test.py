#!/usr/bin/python3
"""The package check on small trees: one whose install-deps names what its
scripts and tests use, and one fault of each kind."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-packages")

GOOD_DEPS = 'PACKAGES="\npython3-numpy libxy-bin\n"\nif [ "$1" = fuzz ]; then\n  PACKAGES="$PACKAGES clang"\nfi\n'
BASE = {
    "scripts/install-deps": GOOD_DEPS,
    "tools/a/make_ref.py": "import os, sys\nimport numpy as np\nfrom helper import f\n",
    "tools/a/helper.py": "def f():\n    return 1\n",
    "lib/tests/test_a.cpp": 'int main() { return OS::Run_Program({"xyconv", "-h"}, true); }\n',
    "prog/CMakeLists.txt": "add_executable(tool_main main.cpp)\nset_target_properties(tool_main PROPERTIES OUTPUT_NAME \"Tool\")\n",
    "prog/tests/test_p.cpp": 'void f() { OS::Run_Program({"Tool", "x"}, true); }\n',
}
# Each fault: files changed, the words the check must print.
CASES = [
    ("a module whose package is not named",
     {"scripts/install-deps": GOOD_DEPS.replace("python3-numpy ", "")},
     ["module numpy", "python3-numpy", "does not name"]),
    ("a module of no package",
     {"tools/a/make_ref.py": "import orbx_pip_only\n"},
     ["module orbx_pip_only", "no Debian package holds"]),
    ("a module that is not installed",
     {"tools/a/make_ref.py": "import orbx_nowhere_at_all\n"},
     ["module orbx_nowhere_at_all", "is not installed"]),
    ("a program whose package is not named",
     {"scripts/install-deps": GOOD_DEPS.replace(" libxy-bin", "")},
     ["program xyconv", "libxy-bin", "does not name"]),
    ("a program that is not installed",
     {"lib/tests/test_a.cpp": 'void f() { OS::Run_Program_To_File({"orbx-nowhere-prog"}, "o"); }\n'},
     ["program orbx-nowhere-prog", "lib/tests/test_a.cpp", "is not installed"]),
    ("a program a Python script starts",
     {"tools/a/run.py": 'import subprocess\nsubprocess.run(["orbx-nowhere-prog", "-q"])\n'},
     ["program orbx-nowhere-prog", "tools/a/run.py"]),
]


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run(files, env):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, env=env)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as outside:
        # A module on the path that no package holds, as pip would leave it.
        with open(os.path.join(outside, "orbx_pip_only.py"), "w") as f:
            f.write("X = 1\n")
        env = dict(os.environ, PYTHONPATH=outside)
        good = run(BASE, env)
        if good.returncode != 0:
            failures.append(f"the good tree fails:\n{good.stdout}{good.stderr}")
        for what, changes, words in CASES:
            r = run({**BASE, **changes}, env)
            if r.returncode == 0:
                failures.append(f"{what}: passes")
            for w in words:
                if w not in r.stdout:
                    failures.append(f"{what}: no '{w}' in:\n{r.stdout}{r.stderr}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
