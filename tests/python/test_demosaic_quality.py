"""Our demosaicing against the colour-demosaicing package on the same scene.

The library's test tool demosaics a 16-bit mosaic; PSNR against the known
scene must be within reach of the reference implementations of the same
algorithms.
"""

import os
import subprocess
import warnings

import numpy as np
import pytest
from conftest import BUILD_DIR

TOOL = os.path.join(BUILD_DIR, "bin", "corvex_demosaic_tool")
SIZE = 256
BORDER = 8


def scene(n=SIZE):
    """Smooth colour field modulated by an edge, a disc, stripes and a zone plate (as the C++ test)."""
    y, x = np.mgrid[0:n, 0:n] / n
    lum = np.ones((n, n))
    lum = np.where(x + 0.3 * y > 0.9, 0.45, lum)
    lum = np.where((x - 0.3) ** 2 + (y - 0.3) ** 2 < 0.03, 0.3, lum)
    stripes = (y > 0.65) & (x < 0.5) & (((x + y) * n / 5).astype(int) % 2 == 0)
    lum = np.where(stripes, lum * 0.5, lum)
    r2 = (x - 0.75) ** 2 + (y - 0.82) ** 2
    lum = np.where((y > 0.65) & (x >= 0.5), 0.6 + 0.35 * np.cos(2 * np.pi * r2 * n / 3), lum)
    base = np.stack([0.25 + 0.5 * x, 0.3 + 0.45 * y, 0.75 - 0.5 * x * y], -1)
    return base * lum[..., None]


PHASES = {"RGGB": (0, 0), "GRBG": (1, 0), "GBRG": (0, 1), "BGGR": (1, 1)}
FORMATS = {"RGGB": "BayerRG16", "GRBG": "BayerGR16", "GBRG": "BayerGB16", "BGGR": "BayerBG16"}


def mosaic(rgb, pattern):
    rx, ry = PHASES[pattern]
    channel = np.ones(rgb.shape[:2], dtype=int)
    channel[ry::2, rx::2] = 0
    channel[1 - ry :: 2, 1 - rx :: 2] = 2
    return np.take_along_axis(rgb, channel[..., None], axis=2)[..., 0]


def ours(cfa, pattern, algorithm, tmp_path):
    source = tmp_path / "mosaic.raw"
    result = tmp_path / "rgb.raw"
    np.round(cfa * 65535).astype("<u2").tofile(source)
    subprocess.run(
        [
            TOOL,
            str(source),
            str(SIZE),
            str(SIZE),
            FORMATS[pattern],
            "RGB16",
            algorithm,
            str(result),
        ],
        check=True,
        timeout=120,
    )
    return np.fromfile(result, "<u2").reshape(SIZE, SIZE, 3) / 65535.0


def psnr(estimate, truth):
    d = (np.clip(estimate, 0, 1) - truth)[BORDER:-BORDER, BORDER:-BORDER]
    return 10 * np.log10(1.0 / np.mean(d * d))


@pytest.fixture(scope="module")
def reference():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        demosaicing = pytest.importorskip("colour_demosaicing")
    return {
        "BILINEAR": demosaicing.demosaicing_CFA_Bayer_bilinear,
        "HQ_LINEAR": demosaicing.demosaicing_CFA_Bayer_Malvar2004,
        "DIRECTIONAL_FILTER": demosaicing.demosaicing_CFA_Bayer_Menon2007,
    }


@pytest.mark.parametrize("pattern", sorted(PHASES))
@pytest.mark.parametrize("algorithm", ["BILINEAR", "HQ_LINEAR", "DIRECTIONAL_FILTER"])
def test_within_reach_of_the_reference(reference, algorithm, pattern, tmp_path):
    truth = scene()
    cfa = mosaic(truth, pattern)
    theirs = psnr(reference[algorithm](cfa, pattern), truth)
    mine = psnr(ours(cfa, pattern, algorithm, tmp_path), truth)
    print(f"{algorithm:20s} {pattern}: ours {mine:6.2f} dB, reference {theirs:6.2f} dB")
    assert mine > theirs - 1.0


def test_better_algorithms_beat_bilinear(tmp_path):
    truth = scene()
    cfa = mosaic(truth, "RGGB")
    figures = {
        a: psnr(ours(cfa, "RGGB", a, tmp_path), truth)
        for a in [
            "NEAREST_NEIGHBOR",
            "BILINEAR",
            "EDGE_SENSING",
            "HQ_LINEAR",
            "RIGOROUS",
            "WEIGHTED_DIRECTIONAL_FILTER",
        ]
    }
    assert figures["NEAREST_NEIGHBOR"] < figures["BILINEAR"] < figures["EDGE_SENSING"]
    for better in ["HQ_LINEAR", "RIGOROUS", "WEIGHTED_DIRECTIONAL_FILTER"]:
        assert figures[better] > figures["BILINEAR"] + 2.0, figures
