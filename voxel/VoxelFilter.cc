/*
 * The base filter's apply only prints its own name.
 */
#include "VoxelFilter.h"

#include <iostream>

void VoxelFilter::apply() { std::cout << "VoxelFilter::apply" << std::endl; }
