"""What the plotter's fit reference scripts share: scipy's weighted
curve_fit from the starting values and the lines of the parameter table."""
import numpy as np
from scipy.optimize import curve_fit


def weighted_fit(f, x, y, var, start):
    """curve_fit with weights 1/var (absolute sigma): values, their
    standard deviations and chi2."""
    popt, pcov = curve_fit(f, x, y, p0=start, sigma=np.sqrt(var), absolute_sigma=True, maxfev=20000)
    chi2 = float(np.sum((y - f(x, *popt)) ** 2 / var))
    return popt, np.sqrt(np.diag(pcov)), chi2


def param_row(name, start, value, sigma):
    return "PARAM %-14s %.8g %.8g %.8g\n" % (name, start, value, sigma)
