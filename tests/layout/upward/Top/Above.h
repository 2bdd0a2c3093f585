#pragma once
#include "upward/common/Below.h"
