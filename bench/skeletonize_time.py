"""Times scikit-image's 3-D skeletonize on a model of raw voxel bytes.

usage: skeletonize_time.py FILE DEPTH HEIGHT WIDTH

FILE holds one byte per voxel (0 empty, anything else set) in the grid's
index order, x slowest and y fastest. Prints the seconds of the skeletonize
call alone and the voxels it left, or a line starting with "missing" when
scikit-image cannot be imported.
"""
import sys
import time

try:
    import numpy
    from skimage.morphology import skeletonize
except ImportError as error:
    print("missing", error)
    sys.exit(3)


def main():
    path, depth, height, width = sys.argv[1], *map(int, sys.argv[2:5])
    grid = numpy.fromfile(path, dtype=numpy.uint8).reshape(depth, height, width) != 0
    start = time.perf_counter()
    try:
        skeleton = skeletonize(grid, method="lee")
    except TypeError:
        from skimage.morphology import skeletonize_3d
        skeleton = skeletonize_3d(grid)
    seconds = time.perf_counter() - start
    print(seconds, int(numpy.count_nonzero(skeleton)))


main()
