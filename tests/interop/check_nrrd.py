"""Has teem's unu parse an NRRD file and compares its header and every voxel."""
import re
import subprocess
import sys

from expected import Grid, compare, fail

unu, path, expected_path = sys.argv[1:4]
grid = Grid(expected_path)


def run(*args):
    result = subprocess.run([unu, *args], capture_output=True)
    if result.returncode != 0:
        fail(f"unu {' '.join(args)}: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


# unu reads the file and writes it again with ASCII data, every field as teem
# understood it.
text = run("save", "-f", "nrrd", "-e", "ascii", "-i", path, "-o", "-").decode()
header, _, data = text.partition("\n\n")
fields = {}
for line in header.splitlines()[1:]:
    if line.startswith("#") or ": " not in line:
        continue
    name, value = line.split(": ", 1)
    fields[name] = value.strip()

d, w, h = grid.depth, grid.width, grid.height
compare("type", fields.get("type"), "unsigned char")
compare("dimension", fields.get("dimension"), "3")
compare("sizes", fields.get("sizes"), f"{d} {w} {h}")
compare("space", fields.get("space"), "right-anterior-superior")


def vectors(value):
    return [tuple(float(c) for c in v.split(","))
            for v in re.findall(r"\(([^)]*)\)", value or "")]


def close(found, wanted):
    return len(found) == len(wanted) and all(
        abs(a - b) <= 1e-5 * max(1.0, abs(b)) for a, b in zip(found, wanted))


step = grid.scale / max(d, w, h)
directions = [c for v in vectors(fields.get("space directions")) for c in v]
if not close(directions, [-step, 0, 0, 0, -step, 0, 0, 0, step]):
    fail(f"space directions {fields.get('space directions')}, step {step}")
tx, ty, tz = grid.translate
origin = [c for v in vectors(fields.get("space origin")) for c in v]
if not close(origin, [-tx, -ty, tz]):
    fail(f"space origin {fields.get('space origin')}, translate {grid.translate}")

values = [int(v) for v in data.split()]
compare("number of values", len(values), d * w * h)
found, wanted = [], []
for x, y, z in grid.coords():
    found.append(values[x + d * (y + w * z)])
    wanted.append(grid.values[grid.index(x, y, z)])
compare("voxels in grid index order", found, wanted)
print(f"nrrd: {sum(1 for v in wanted if v)} set voxels of {len(wanted)} read by unu")
