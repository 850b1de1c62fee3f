"""Opens a mesh with Gmsh and compares its hexahedra with the set voxels."""
import struct
import sys

import gmsh

from expected import Grid, compare, fail

path, expected_path = sys.argv[1:3]
grid = Grid(expected_path)
d, w, h = grid.depth, grid.width, grid.height
# The writer takes the scale in single precision.
s = struct.unpack("f", struct.pack("f", grid.scale))[0]
tx, ty, tz = grid.translate
voxel_size = (s / d, s / w, s / h)

set_voxels = [c for c in grid.coords() if grid.values[grid.index(*c)]]
corners = {(x + dx, y + dy, z + dz) for x, y, z in set_voxels
           for dx in (0, 1) for dy in (0, 1) for dz in (0, 1)}

gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
try:
    gmsh.open(path)
    node_tags, coords, _ = gmsh.model.mesh.getNodes()
    compare("node count", len(node_tags), len(corners))
    position = {int(t): tuple(coords[3 * k:3 * k + 3]) for k, t in enumerate(node_tags)}

    types, element_tags, element_nodes = gmsh.model.mesh.getElements()
    compare("element types", [int(t) for t in types], [5])
    compare("element count", len(element_tags[0]), len(set_voxels))
    compare("elementary entities", gmsh.model.getEntities(3), [(3, 200)])
    compare("physical groups", gmsh.model.getPhysicalGroups(3), [(3, 100)])
    compare("physical group entities",
            [int(e) for e in gmsh.model.getEntitiesForPhysicalGroup(3, 100)], [200])

    # Gmsh's Jacobian at the centre: its determinant times the volume of the
    # reference cube (8) is the element's volume, positive for a sound corner order.
    _, determinants, _ = gmsh.model.mesh.getJacobians(5, [0.0, 0.0, 0.0])
    volume = voxel_size[0] * voxel_size[1] * voxel_size[2]
    bad = [k for k, det in enumerate(determinants)
           if not det > 0 or abs(8 * det - volume) > 1e-4 * volume]
    if bad:
        fail(f"{len(bad)} elements without the voxel's positive volume {volume}, "
             f"first {bad[0] + 1}: {8 * determinants[bad[0]]}")

    order = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
             (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    nodes = [int(n) for n in element_nodes[0]]
    found = []
    for k in range(len(element_tags[0])):
        lattice = []
        for n in nodes[8 * k:8 * k + 8]:
            X, Y, Z = position[n]
            point = ((X - tx) / voxel_size[0], (Y - ty) / voxel_size[1], (Z - tz) / voxel_size[2])
            rounded = tuple(round(c) for c in point)
            if max(abs(a - b) for a, b in zip(point, rounded)) > 1e-3:
                fail(f"node {n} at {position[n]} is off the voxel lattice")
            lattice.append(rounded)
        base = lattice[0]
        wanted_corners = [(base[0] + a, base[1] + b, base[2] + c) for a, b, c in order]
        if lattice != wanted_corners:
            fail(f"element {k + 1}: corners {lattice}, wanted {wanted_corners}")
        found.append(base)
    compare("voxels of the elements", sorted(found), sorted(set_voxels))
    print(f"msh: {len(found)} hexahedra on {len(node_tags)} nodes read by Gmsh "
          f"{gmsh.__version__}")
finally:
    gmsh.finalize()
