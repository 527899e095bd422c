#include "processor/BrasslingGuitar.h"

#include <gtest/gtest.h>
