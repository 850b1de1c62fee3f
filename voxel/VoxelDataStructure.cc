/*
 * Binds a grid-wide data structure to its grid through VoxelRef and names its class.
 */
#include "VoxelDataStructure.h"

VoxelDataStructure::VoxelDataStructure(Voxels* voxels) : VoxelRef(voxels) {}

VoxelDataStructure::~VoxelDataStructure() = default;

std::string VoxelDataStructure::class_name() { return "VoxelDataStructure"; }
