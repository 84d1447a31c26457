#!/usr/bin/python3
"""Reads a size or strain diagram (.bin) with Python's struct module.

The blocks are taken from both ends of the stream: the title (80 bytes),
the version (5) and the cell (297) from the start; the density (61^3
little-endian reals), the range (two reals), the grid (three integers, two
reals, three pairs, three steps), the variables and the file block from
the end.  Prints one line:
  title | version | n1 n2 n3 | rho_max rho_min | inside voxels | radius
where the radius is the largest distance from the centre (in map units,
the cube spanning -1..1) of a voxel of density 5.

Run: /usr/bin/python3 tools/final_output/read_broadening_diagram.py FILE [OUTPUT]
"""
import math
import struct
import sys


def main(path, out):
    data = open(path, "rb").read()
    title = data[0:80].decode("ascii").rstrip()
    version = data[80:85].decode("ascii")
    n = 61
    density_bytes = n * n * n * 4
    end = len(data)
    rho = struct.unpack("<%df" % (n * n * n), data[end - density_bytes:])
    rho_max, rho_min = struct.unpack("<2f", data[end - density_bytes - 8:end - density_bytes])
    grid = data[end - density_bytes - 8 - 56:end - density_bytes - 8]
    n1, n2, n3 = struct.unpack("<3i", grid[0:12])
    lo, hi = struct.unpack("<2f", grid[12:20])
    steps = struct.unpack("<3f", grid[44:56])
    assert (n1, n2, n3) == (n, n, n) and (lo, hi) == (0.0, 5.0), (n1, n2, n3, lo, hi)
    assert all(abs(s - 1.0 / 60) < 1e-7 for s in steps), steps
    variables = struct.unpack("<2fi3fi", data[end - density_bytes - 8 - 56 - 28:end - density_bytes - 8 - 56])
    assert variables == (0.0, 0.0, 1, 0.0, 1.0, 2.0, 0), variables
    files = data[end - density_bytes - 8 - 56 - 28 - 652:end - density_bytes - 8 - 56 - 28]
    assert files[:600] == b" " * 600
    assert struct.unpack("<10i3f", files[600:]) == (0,) * 10 + (2.0, 2.0, 0.0)
    inside, radius = 0, 0.0
    for i in range(n):
        for j in range(n):
            for k in range(n):
                v = rho[(i * n + j) * n + k]
                if v == 5.0:
                    inside += 1
                    r = math.sqrt(sum((c / 30.0 - 1.0) ** 2 for c in (i, j, k)))
                    radius = max(radius, r)
                else:
                    assert v == 0.0, v
    line = "%s | %s | %d %d %d | %g %g | %d | %.4f" % (title, version, n1, n2, n3, rho_max, rho_min,
                                                     inside, radius)
    if out:
        with open(out, "w") as f:
            f.write(line + "\n")
    else:
        print(line)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
