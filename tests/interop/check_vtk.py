"""Reads a VTK file with VTK's own legacy reader and compares every voxel."""
import sys

import vtk

from expected import Grid, compare, fail

path, expected_path = sys.argv[1:3]
grid = Grid(expected_path)

reader = vtk.vtkStructuredPointsReader()
reader.SetFileName(path)
if not reader.IsFileStructuredPoints():
    fail("VTK does not see structured points in " + path)
reader.Update()
compare("reader error code", reader.GetErrorCode(), 0)
points = reader.GetOutput()
d, w, h = grid.depth, grid.width, grid.height
compare("dimensions (x, y, z)", tuple(points.GetDimensions()), (d, w, h))
compare("origin", tuple(points.GetOrigin()), (0.0, 0.0, 0.0))
compare("spacing", tuple(points.GetSpacing()), (1.0, 1.0, 1.0))
scalars = points.GetPointData().GetScalars()
if scalars is None:
    fail("no scalars read")
compare("scalar name", scalars.GetName(), "voxel_data")
compare("scalar type", scalars.GetDataTypeAsString(), "unsigned char")
compare("number of values", scalars.GetNumberOfTuples(), d * w * h)

found, wanted = [], []
for x, y, z in grid.coords():
    # VTK's point id: x fastest, then y, then z.
    found.append(int(scalars.GetValue(x + d * (y + w * z))))
    wanted.append(128 if grid.values[grid.index(x, y, z)] else 0)
compare("voxels in grid index order", found, wanted)
print(f"vtk: {sum(1 for v in wanted if v)} set voxels of {len(wanted)} read by VTK "
      f"{vtk.vtkVersion.GetVTKVersion()}")
