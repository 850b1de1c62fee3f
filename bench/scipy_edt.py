#!/usr/bin/env python3
"""Times scipy's distance_transform_edt on a grid of voxel bytes.

Usage: scipy_edt.py GRID.raw WIDTH HEIGHT DEPTH OUT.raw

GRID.raw holds one byte per voxel, y fastest, then z, then x. Prints the best
of three wall times in seconds; OUT.raw receives the squared distances,
rounded, as 16-bit values in the same order (at most 65534). Exits with 2 and
a message when scipy is not installed.
"""
import sys
import time

try:
    import numpy as np
    from scipy import ndimage
except ImportError:
    print("scipy is not installed (Debian: apt-get install python3-scipy)")
    sys.exit(2)


def main():
    path, width, height, depth, out = sys.argv[1:6]
    shape = (int(depth), int(height), int(width))
    grid = np.fromfile(path, dtype=np.uint8).reshape(shape)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        distances = ndimage.distance_transform_edt(grid)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    squared = np.minimum(np.rint(distances * distances), 65534).astype("<u2")
    squared.tofile(out)
    print(f"{best:.6f}")


if __name__ == "__main__":
    main()
