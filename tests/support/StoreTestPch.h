// Precompiled for the store's tests: nearly all of them build a store in a temporary folder.
#pragma once

#include "support/ServicesTestPch.h"
#include "support/TestStore.h"
