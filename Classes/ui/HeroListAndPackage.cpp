/*
 * Defines the destructor; layout and selection code is inherited from HeroListView.
 */
#include "ui/HeroListAndPackage.h"

HeroListAndPackage::~HeroListAndPackage() = default;
