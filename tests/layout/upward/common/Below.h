#pragma once
#include "upward/Top/Above.h"
