#pragma once
#include "common/Below.h"
