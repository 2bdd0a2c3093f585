#pragma once
#include "Top/Above.h"
