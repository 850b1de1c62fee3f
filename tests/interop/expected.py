"""The grid an interop test wrote (expected.txt), and a shared verdict."""
import sys


class Grid:
    def __init__(self, path):
        with open(path) as f:
            head = f.readline().split()
            self.width, self.height, self.depth = (int(v) for v in head[:3])
            self.scale = float(head[3])
            self.translate = tuple(float(v) for v in head[4:7])
            self.values = [int(v) for v in f.read().split()]
        if len(self.values) != self.width * self.height * self.depth:
            fail(f"expected.txt holds {len(self.values)} voxels")

    def index(self, x, y, z):
        return x * self.width * self.height + z * self.width + y

    def coords(self):
        """(x, y, z) of every voxel, in index order."""
        for x in range(self.depth):
            for z in range(self.height):
                for y in range(self.width):
                    yield x, y, z


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def compare(what, found, wanted):
    """Fails with the first differences when found and wanted differ."""
    if found == wanted:
        return
    if isinstance(found, list) and isinstance(wanted, list) and len(found) == len(wanted):
        diffs = [f"[{i}] found {a!r}, wanted {b!r}"
                 for i, (a, b) in enumerate(zip(found, wanted)) if a != b]
        fail(f"{what}: {len(diffs)} differ: " + "; ".join(diffs[:8]))
    fail(f"{what}: found {found!r}, wanted {wanted!r}")
