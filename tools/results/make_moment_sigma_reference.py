#!/usr/bin/python3
"""The modulus of a magnetic moment given by its components along the cell
axes and its standard deviation propagated from their covariance, by
numpy: M = |A (m / |a_i|)| with A the Cartesian matrix of the cell (columns
a, b, c), sigma^2 = J C J^T with J the numerical gradient of M by the
three components (central differences).  Also the components along the
axes of a spherical moment (modulus, phi, theta in degrees) in an
orthorhombic cell, and their deviations.  Prints the values the
magnetic results test holds (refinement/engine/results/tests).

Run:  /usr/bin/python3 tools/results/make_moment_sigma_reference.py
"""
import math

import numpy as np

CELL = (5.1, 6.3, 7.4, 90.0, 101.5, 90.0)
M = np.array([1.5, -0.7, 2.2])
C = np.array([[4e-4, 1e-4, -2e-4], [1e-4, 9e-4, 3e-4], [-2e-4, 3e-4, 1.6e-3]])
SPH = np.array([2.5, 30.0, 65.0])   # modulus, phi, theta
CS = np.array([[9e-4, 2e-4, 0.0], [2e-4, 0.25, 0.05], [0.0, 0.05, 0.36]])


def cell_matrix(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - (c * math.cos(be)) ** 2 - cy * cy)
    return np.array([[a, 0, 0], [b * math.cos(ga), b * math.sin(ga), 0], [c * math.cos(be), cy, cz]]).T


A = cell_matrix(*CELL)
L = np.array(CELL[:3])


def modulus(m):
    return np.linalg.norm(A @ (m / L))


def grad(f, x, h=1e-6):
    g = []
    for i in range(len(x)):
        e = np.zeros(len(x)); e[i] = h
        g.append((f(x + e) - f(x - e)) / (2 * h))
    return np.array(g)


J = grad(modulus, M)
print(f"modulus {modulus(M):.6f} sigma {math.sqrt(J @ C @ J):.6f}")


ORTHO = (5.1, 6.3, 7.4, 90.0, 90.0, 90.0)


def components(p):
    A, L = cell_matrix(*ORTHO), np.array(ORTHO[:3])
    mod, phi, theta = p[0], math.radians(p[1]), math.radians(p[2])
    u = mod * np.array([math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta)])
    return L * (np.linalg.inv(A) @ u)


for i in range(3):
    Ji = grad(lambda p: components(p)[i], SPH)
    print(f"component {i + 1} {components(SPH)[i]:.6f} sigma {math.sqrt(Ji @ CS @ Ji):.6f}")
