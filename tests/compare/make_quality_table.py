#!/usr/bin/python3
"""Writes quality_table.h: PSNR and SSIM of fixture pairs, computed by scikit-image.

The C++ test builds the same pixels from the same recipes (quality_fixtures.cpp) and
compares its own figures with these. Run it with Debian's Python and packages
(apt-get install python3-skimage python3-numpy python3-scipy):

    /usr/bin/python3 tests/compare/make_quality_table.py > tests/compare/quality_table.h

Picture recipes, for a w x h picture, (x, y) from the top-left corner, integer maths:
  gradient  R = x*255 // max(w-1, 1), G = y*255 // max(h-1, 1), B = (x+y)*255 // max(w+h-2, 1)
  checker   3-pixel squares: ((x//3 + y//3) % 2) ? (230, 200, 40) : (20, 60, 120)
  texture   R = (x*x + y*y) % 256, G = (x*y*3) % 256, B = (x*13 + y*7) % 256
  flat      (100, 100, 100)
The second picture is the first with one change:
  same      unchanged
  noise     samples in row order, R, G, B per pixel: state = (state*1103515245 + 12345)
            mod 2^31 starting from the seed, then v += (state >> 16) % (2*amount + 1) - amount,
            clamped to 0..255
  shift     pixel (x, y) takes the first picture's (min(x+1, w-1), y)
  invert    v -> 255 - v
  darken    v -> max(v - amount, 0)

Figures: PSNR from skimage.metrics.peak_signal_noise_ratio(data_range=255) on the RGB
samples. SSIM on the luma Y' = 0.299 R + 0.587 G + 0.114 B (float64) with
skimage.metrics.structural_similarity(data_range=255, gaussian_weights=True, sigma=1.5,
use_sample_covariance=False). scikit-image refuses pictures below 11 pixels on a side; for
those rows the figure comes from this script's own scipy filter with the rule Velmora uses
(each short side gets the largest odd window that fits, the same Gaussian truncated and
renormalised, the window radius cropped). That filter is first checked against
scikit-image on every row where both apply.
"""
import math
import sys

import numpy as np
import scipy
import scipy.ndimage
import skimage
from skimage.metrics import peak_signal_noise_ratio, structural_similarity

CASES = [
    # name, width, height, picture, change, amount, seed
    ("IdenticalGradient", 40, 30, "gradient", "same", 0, 0),
    ("GradientLightNoise", 40, 30, "gradient", "noise", 10, 1),
    ("TextureHeavyNoise", 40, 30, "texture", "noise", 40, 7),
    ("CheckerShifted", 40, 30, "checker", "shift", 0, 0),
    ("TextureShifted12", 12, 12, "texture", "shift", 0, 0),
    ("GradientInverted12", 12, 12, "gradient", "invert", 0, 0),
    ("CheckerNoiseSmallestWindow", 11, 11, "checker", "noise", 25, 3),
    ("FlatDarkened", 16, 16, "flat", "darken", 10, 0),
    ("TextureDarkenedClamped", 64, 48, "texture", "darken", 30, 0),
    ("CheckerInverted12", 12, 12, "checker", "invert", 0, 0),
    ("ThumbnailSizeNoise", 220, 165, "texture", "noise", 6, 11),
    # Below the 11 x 11 window: the truncated-window rule.
    ("Row200x1", 200, 1, "gradient", "noise", 20, 5),
    ("Column1x200", 1, 200, "texture", "noise", 30, 9),
    ("Small10x7", 10, 7, "checker", "noise", 15, 2),
    ("SinglePixel", 1, 1, "checker", "darken", 40, 0),
    ("Gradient5x5Inverted", 5, 5, "gradient", "invert", 0, 0),
    ("Strip30x4Shifted", 30, 4, "texture", "shift", 0, 0),
]


def picture(kind, w, h):
    img = np.zeros((h, w, 3), dtype=np.int64)
    for y in range(h):
        for x in range(w):
            if kind == "gradient":
                px = (x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), (x + y) * 255 // max(w + h - 2, 1))
            elif kind == "checker":
                px = (230, 200, 40) if (x // 3 + y // 3) % 2 else (20, 60, 120)
            elif kind == "texture":
                px = ((x * x + y * y) % 256, (x * y * 3) % 256, (x * 13 + y * 7) % 256)
            elif kind == "flat":
                px = (100, 100, 100)
            else:
                raise ValueError(kind)
            img[y, x] = px
    return img


def changed(img, change, amount, seed):
    h, w, _ = img.shape
    out = img.copy()
    if change == "same":
        pass
    elif change == "noise":
        state = seed
        for y in range(h):
            for x in range(w):
                for c in range(3):
                    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                    d = (state >> 16) % (2 * amount + 1) - amount
                    out[y, x, c] = min(max(out[y, x, c] + d, 0), 255)
    elif change == "shift":
        for x in range(w):
            out[:, x] = img[:, min(x + 1, w - 1)]
    elif change == "invert":
        out = 255 - img
    elif change == "darken":
        out = np.maximum(img - amount, 0)
    else:
        raise ValueError(change)
    return out


def luma(img):
    f = img.astype(np.float64)
    return 0.299 * f[:, :, 0] + 0.587 * f[:, :, 1] + 0.114 * f[:, :, 2]


def truncated_window_ssim(a, b):
    sigma, full_radius = 1.5, 5
    radii = [min(full_radius, (n - 1) // 2) for n in a.shape]

    def kernel(r):
        x = np.arange(-r, r + 1, dtype=np.float64)
        k = np.exp(-0.5 / sigma**2 * x**2)
        return k / k.sum()

    def smooth(v):
        for axis, r in enumerate(radii):
            v = scipy.ndimage.correlate1d(v, kernel(r), axis=axis, mode="reflect")
        return v

    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    ux, uy = smooth(a), smooth(b)
    vx = smooth(a * a) - ux * ux
    vy = smooth(b * b) - uy * uy
    vxy = smooth(a * b) - ux * uy
    s = ((2 * ux * uy + c1) * (2 * vxy + c2)) / ((ux**2 + uy**2 + c1) * (vx + vy + c2))
    ry, rx = radii
    return s[ry:s.shape[0] - ry, rx:s.shape[1] - rx].mean(dtype=np.float64)


def literal(v):
    return "kInfinity" if math.isinf(v) else repr(float(v))


def main():
    rows = []
    for name, w, h, kind, change, amount, seed in CASES:
        a = picture(kind, w, h)
        b = changed(a, change, amount, seed)
        with np.errstate(divide="ignore"):  # identical pictures: infinity, as wanted
            psnr = peak_signal_noise_ratio(a.astype(np.uint8), b.astype(np.uint8), data_range=255)
        la, lb = luma(a), luma(b)
        own = truncated_window_ssim(la, lb)
        if min(w, h) >= 11:
            ssim = structural_similarity(la, lb, data_range=255, gaussian_weights=True, sigma=1.5,
                                         use_sample_covariance=False)
            assert abs(ssim - own) < 1e-12, (name, ssim, own)
            oracle = "skimage"
        else:
            ssim = own
            oracle = "truncated window"
        rows.append((name, w, h, kind, change, amount, seed, psnr, ssim, oracle))

    enum = {"gradient": "Gradient", "checker": "Checker", "texture": "Texture", "flat": "Flat",
            "same": "Same", "noise": "Noise", "shift": "Shift", "invert": "Invert", "darken": "Darken"}
    out = sys.stdout
    out.write("// Generated by tests/compare/make_quality_table.py; do not edit by hand.\n")
    out.write(f"// scikit-image {skimage.__version__}, scipy {scipy.__version__}, numpy {np.__version__}.\n")
    out.write("// The script's docstring gives the picture recipes and how each figure was computed.\n")
    out.write("#pragma once\n\n#include \"quality_fixtures.h\"\n\n")
    out.write("namespace velmora::compare::testing {\n\n")
    out.write("inline constexpr QualityCase kQualityTable[] = {\n")
    for name, w, h, kind, change, amount, seed, psnr, ssim, oracle in rows:
        out.write(f"    {{\"{name}\", {w}, {h}, Picture::{enum[kind]}, Change::{enum[change]}, {amount}, {seed}, "
                  f"{literal(psnr)}, {literal(ssim)}}},  // SSIM: {oracle}\n")
    out.write("};\n\n}  // namespace velmora::compare::testing\n")


if __name__ == "__main__":
    main()
